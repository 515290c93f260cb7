#include "catalogue/zip_log_messages.h"

#include "catalogue/zip_log.h"
#include "catalogue/zip_log_format.h"

#include <vector>

namespace ZipLogMessages {

namespace {

std::string Quoted(const std::string& name) {
    return "\"" + name + "\"";
}

std::string Log() {
    return Quoted(ZipLog::FileName);
}

const char* const NothingSavedFromNow =
    "Tarnwell starts with an empty list and leaves that file as it is: changes made now cannot "
    "be saved.";

// What the start-up read met that the rewrite changes, in plain words.
std::string Findings(const ZipLogReading& reading) {
    std::vector<std::string> found;
    if (reading.unicodeMark) {
        found.push_back("it is saved as Unicode (UTF-16), which Tarnwell reads as plain text, "
                        "so its names may show garbled");
    }
    if (reading.entriesLeftOut) {
        found.push_back("it holds more than " + std::to_string(ZipEntryTable::Capacity) +
                        " entries, and Tarnwell keeps only the first " +
                        std::to_string(ZipEntryTable::Capacity));
    }
    if (reading.programMissing) {
        found.push_back("its first line, the archive program, is empty, so the default is used");
    }
    if (reading.emptyNames > 0) {
        found.push_back(std::to_string(reading.emptyNames) +
                        (reading.emptyNames == 1 ? " entry has" : " entries have") +
                        " an empty name line (a blank line, perhaps), and an entry without a "
                        "name is not shown");
    }
    if (reading.lastPathMissing) {
        found.push_back("its last name has no path line after it");
    }
    if (found.empty()) {
        found.push_back("some of its lines are not as Tarnwell writes them");
    }
    std::string text;
    for (const std::string& finding : found) {
        text += (text.empty() ? "" : "; ") + finding;
    }
    return text;
}

// The two texts on a kept outside change begin alike.
std::string OutsideChangeKept(const std::string& backupName) {
    return Log() + " was changed outside Tarnwell. That version is kept as " + Quoted(backupName);
}

} // namespace

std::string NotReadAtStart(const std::string& problem) {
    return Log() + " could not be read (" + problem + ").\n" + NothingSavedFromNow;
}

std::string NotReadAtStartReason() {
    return Log() + " could not be read when Tarnwell started";
}

std::string OverlongLine() {
    return Log() + " has a line of more than " + std::to_string(LongestValue / 1024) +
           " KiB, longer than any name or path, so it is not read as a catalogue.\n" +
           NothingSavedFromNow;
}

std::string NotACatalogueReason() {
    return Log() + " is not a catalogue Tarnwell can read";
}

std::string ReadOnly() {
    return Log() + " is read-only, so Tarnwell leaves it as it is: changes made now cannot be "
                   "saved.";
}

std::string ReadOnlyReason() {
    return Log() + " is read-only";
}

std::string NotAsTarnwellWrites(const ZipLogReading& reading) {
    return Log() + " is not as Tarnwell writes it: " + Findings(reading) + ".\n";
}

std::string KeptBeforeRewrite(const std::string& backupName) {
    return "The list shows the entries as read, and the file as it was is kept as " +
           Quoted(backupName) + ".";
}

std::string NoBackupBeforeRewrite(const std::string& problem) {
    return "A copy could not be kept as a backup (" + problem + "), so " + Log() +
           " is left as it is and changes made now cannot be saved.";
}

std::string NoBackupBeforeRewriteReason() {
    return "no copy of " + Log() + " as it was could be kept";
}

std::string ChangeNotSaved(const std::string& whyNotSaved) {
    return "This change cannot be saved: " + whyNotSaved + ", so " + Log() + " is left as it is.";
}

std::string CatalogueNotWritable() {
    return "a name or path holds a line break or is too long";
}

std::string NotReadBeforeSave(const std::string& problem) {
    return "it could not be read to see whether it was changed: " + problem;
}

std::string OutsideChangeNotKept(const std::string& problem) {
    return Log() + " was changed outside Tarnwell, and that version could not be kept as a " +
           "backup (" + problem + "), so the file is left as it is";
}

std::string EveryBackupNameTaken(const std::string& lastName) {
    return "every name up to " + Quoted(lastName) + " is taken";
}

std::string NotRewrittenAtStart(const std::string& reason, const std::string& alsoTold) {
    return Log() + " could not be rewritten at start (" + reason +
           ").\nThe file keeps its content; the next change tries to save again." + alsoTold;
}

std::string NotSaved(const std::string& reason, const std::string& alsoTold) {
    return Log() + " could not be saved (" + reason +
           ").\nThe list shows the change; the file keeps its earlier content." + alsoTold;
}

std::string NotSavedAtClose(const std::string& reason, const std::string& alsoTold) {
    return Log() + " could not be saved (" + reason +
           "), so the list shows a change that the file does not hold." + alsoTold;
}

std::string CloseAnyway(const std::string& notSavedAtClose) {
    return notSavedAtClose + "\nClose Tarnwell anyway, and lose that change?";
}

std::string SavedWithNextChange(const std::string& reason) {
    return reason + ".\nThe list shows the change; the next change tries to save again.";
}

std::string OutsideChangeKeptAndReplaced(const std::string& backupName) {
    return OutsideChangeKept(backupName) + ", and the file now holds the list as shown.";
}

std::string OutsideChangeAlsoKept(const std::string& backupName) {
    // Built by appending: GCC 12 at -O3 takes a literal put before a temporary string for an
    // overlapping copy (-Wrestrict) and stops the release build.
    std::string text = "\n";
    text += OutsideChangeKept(backupName);
    text += ".";
    return text;
}

} // namespace ZipLogMessages
