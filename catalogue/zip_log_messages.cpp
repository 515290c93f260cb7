/*
 * Turns the outcome of reading, saving or reloading the zip log into the English text a user is
 * shown. Told takes a notice and picks the Words overload for its type; CloseAnyway does the same
 * for a refused close and adds a question. Words first has Reason or BackupProblem reduce the
 * failure to a clause, then sets that clause into a sentence built by one of the small text
 * functions, and AlsoTold and SeriesTold add lines about backups at the end. Nothing here keeps
 * state or touches a file, so a text depends on its arguments alone.
 */
#include "catalogue/zip_log_messages.h"

#include "catalogue/catalogue.h"
#include "catalogue/zip_log_format.h"
#include "platform/shared/visible_text.h"

#include <cctype>
#include <cstdio>
#include <optional>
#include <variant>
#include <vector>

namespace ZipLogMessages {

// A text of up to ShownWhole bytes is shown in full; a longer one is cut and followed by its full
// length in bytes, so that two long names with the same start can still differ on screen. The
// closing quote stands after the dots, and the length outside the quotes.
std::string Quoted(const std::string& text) {
    std::string quoted = "\"";
    if (text.size() <= ShownWhole) {
        quoted += VisibleText(text);
        quoted += '"';
        return quoted;
    }
    std::size_t cut = ShownWhole;
    // text[cut] is the first byte left out. While it is a UTF-8 continuation byte (binary
    // 10xxxxxx) the cut would split a character, so it moves back to that character's lead byte.
    // With a three-byte character starting one byte before the limit, the cut goes back by one and
    // the whole character is left out. The index is in range, since the text is longer than
    // ShownWhole here.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    quoted += VisibleText(text.substr(0, cut));
    quoted += "...\" (";
    quoted += std::to_string(text.size());
    quoted += " bytes)";
    return quoted;
}

namespace {

std::string Log() {
    return Quoted(Catalogue::FileName);
}

// A full sentence for the texts that end in a start with an empty list. "That file" points back to
// the file named just before it, so it has to follow a sentence that names the file.
const char* const NothingSavedFromNow =
    "Tarnwell starts with an empty list and leaves that file as it is: changes made now cannot "
    "be saved.";

// What the start-up read met that the rewrite changes, in plain words.
std::string Findings(const ZipLogReading& reading) {
    // Each finding is a clause without a capital or a full stop, because the caller puts them
    // after a colon and ends the sentence itself. Several can hold for one file, so the checks are
    // independent of each other.
    std::vector<std::string> found;
    if (reading.isUtf16) {
        found.push_back("it is saved as Unicode (UTF-16), which Tarnwell reads and writes "
                        "back as UTF-8");
    }
    if (reading.entriesLeftOut) {
        found.push_back("it holds more than " + std::to_string(ZipEntryTable::Capacity) +
                        " entries, and Tarnwell keeps only the first " +
                        std::to_string(ZipEntryTable::Capacity));
    }
    if (reading.programMissing) {
        found.push_back("its first line, the archive program, is empty, so the default is used");
    }
    if (reading.emptyNames == 1) {
        found.push_back("line " + std::to_string(reading.firstEmptyNameLine) +
                        ", where a name belongs, is empty (a blank line, perhaps, which moves "
                        "every later line into the place of the one before it), and an entry "
                        "without a name is not shown");
    } else if (reading.emptyNames > 1) {
        const int later = reading.emptyNames - 1;
        found.push_back("line " + std::to_string(reading.firstEmptyNameLine) + " and " +
                        std::to_string(later) + (later == 1 ? " later line" : " later lines") +
                        " where a name belongs are empty (blank lines, perhaps, "
                        "which move the lines after them), and an entry without a name is not "
                        "shown");
    }
    if (reading.unpairedNameLine > 0) {
        found.push_back("its last line, line " + std::to_string(reading.unpairedNameLine) +
                        ", is a name with no path after it");
    }
    // The file can differ from its rewrite in a way that none of the checks above names; without
    // this the sentence would break off after its colon.
    if (found.empty()) {
        found.push_back("some of its lines are not as Tarnwell writes them");
    }
    // Joined with semicolons, since the findings have commas of their own.
    std::string text;
    for (const std::string& finding : found) {
        text += (text.empty() ? "" : "; ") + finding;
    }
    return text;
}

// A reason told as a sentence of its own ("It is a folder"), as it reads
// inside another: a capital before a small letter is made small, a name
// ("ZIP") or a quoted one is kept.
std::string InSentence(std::string reason) {
    // Looking at the second letter tells a word from an abbreviation: "It is" becomes "it is",
    // while "ZIP" stays. A reason that starts with a quote mark fails the first test. The casts
    // are needed because the character functions are undefined for a negative char, which a byte
    // of 0x80 or more can be.
    if (reason.size() > 1 && std::isupper(static_cast<unsigned char>(reason[0])) != 0 &&
        std::islower(static_cast<unsigned char>(reason[1])) != 0) {
        reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
    }
    return reason;
}

// What a failed change leaves in the file, when there is one.
std::string WhatTheFileHolds(FileLeft left) {
    // Gives a clause that NotSaved puts after a semicolon and closes with a full stop. PartWritten
    // leaves the switch for the return below, so that the function returns a text on every path,
    // and the least certain wording is the fallback.
    switch (left) {
    case FileLeft::AsItWas:
        return "the file keeps its earlier content";
    case FileLeft::Absent:
        return "no file holds the list";
    case FileLeft::NotAFile:
        return "something that is not a file has its name now, and no file holds the list";
    case FileLeft::PartWritten:
        break;
    }
    return "the file may hold part of it and part of its earlier content";
}

// The two texts on a kept outside change begin alike.
std::string OutsideChangeKept(const std::string& backupName) {
    // Left without a full stop: one caller goes on with a comma, the other ends the sentence.
    return Log() + " was changed outside Tarnwell. That version is kept as " + Quoted(backupName);
}

std::string NotReadAtStart(const std::string& problem) {
    return Log() + " could not be read (" + InSentence(problem) + ").\n" + NothingSavedFromNow;
}

std::string EmptyFileOfAnother(const std::string& owner) {
    return Log() + " is an empty file of " + Quoted(owner) +
           " that Tarnwell cannot delete, so what you add would go into that file.\n" +
           NothingSavedFromNow;
}

std::string EmptyFileOfAnotherReason() {
    // The texts whose names end in Reason are clauses without a full stop. They are set after a
    // colon in ChangeNotSaved and ChangeNotSavedAtClose, which supply the rest of the sentence.
    return Log() + " is an empty file of another user's";
}

std::string AnotherUsersFile(const std::string& owner) {
    return Log() + " belongs to " + Quoted(owner) +
           ": what you add, change or delete here is saved in that file, which its owner can "
           "change too.";
}

std::string NotReadAtStartReason() {
    return Log() + " could not be read when Tarnwell started";
}

std::string OverlongLine() {
    // LongestValue is 64 * 1024 bytes, so this says 64 KiB. The division drops a remainder: a
    // limit that is no multiple of 1024 would be told too low.
    return Log() + " has a line of more than " + std::to_string(LongestValue / 1024) +
           " KiB, longer than any name or path, so it is not read as a catalogue.\n" +
           NothingSavedFromNow;
}

std::string NotACatalogueReason() {
    return Log() + " is not a catalogue Tarnwell can read";
}

std::string ReadOnly() {
    return Log() + " is read-only, so Tarnwell leaves it as it is: changes made now cannot be "
                   "saved while it stays so.";
}

std::string ReadOnlyReason() {
    return Log() + " is read-only";
}

std::string NotAsTarnwellWrites(const ZipLogReading& reading) {
    // Ends in a line break because the text on the backup, kept or not, follows it on a line of
    // its own.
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

std::string ChangeNotSavedAtClose(const std::string& whyNotSaved) {
    return "The list shows a change that " + Log() + " does not hold: " + whyNotSaved + ".";
}

std::string CatalogueNotWritable() {
    // The two cases in which WriteZipLog gives no text. It doesn't say which value was at fault,
    // so neither can this clause.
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

std::string BackupSeriesFull(const std::string& firstName, const std::string& lastName) {
    return "\nEvery backup name from " + Quoted(firstName) + " to " + Quoted(lastName) +
           " is taken, so this backup has a name of its own. Remove the backups you no longer "
           "need.";
}

std::string UnfinishedWritePutBack(const std::string& copyName, const std::string& currentName) {
    // Two backups are named here and must not be swapped: copyName holds the list from before the
    // save that was cut short, currentName what the file held until it was put back.
    return "A save of " + Log() + " was cut short while it wrote over the file, so the file " +
           "could have held part of two lists. It holds the whole list again as it was before " +
           "that save, from the copy kept as " + Quoted(copyName) + ". What it held until now " +
           "(a save made since, perhaps) is kept as " + Quoted(currentName) + ".";
}

std::string UnfinishedWriteNotKept(const std::string& copyName, const std::string& problem) {
    return "A save of " + Log() + " was cut short while it wrote over the file, and what the " +
           "file holds now (part of two lists, or a save made since) could not be kept as a " +
           "backup (" + InSentence(problem) + "), so it is left as it is. The whole list as it " +
           "was before that save is kept as " + Quoted(copyName) + ".";
}

std::string UnfinishedWriteEnded(const std::string& copyName) {
    return "An earlier save of " + Log() + " was cut short while it wrote over the file. The " +
           "whole list as it was before that save is kept as " + Quoted(copyName) + ".";
}

std::string UnfinishedWriteNotPutBack(const std::string& copyName, const std::string& problem) {
    return "A save of " + Log() + " was cut short while it wrote over the file, and the file " +
           "could not be put back as it was (" + InSentence(problem) + "): it may hold part " +
           "of two lists. The whole list as it was before that save is kept as " +
           Quoted(copyName) + ".";
}

std::string NotRewrittenAtStart(const std::string& reason, const std::string& alsoTold,
                                FileLeft left) {
    // Starts a new line, hence the capitals, unlike the clauses of WhatTheFileHolds. The last
    // branch stands for NotAFile, the one value not tested before it, so a value added to FileLeft
    // would get that text too.
    const std::string holds =
        left == FileLeft::PartWritten ? "The file may hold part of the list as rewritten"
        : left == FileLeft::AsItWas   ? "The file keeps its content"
        : left == FileLeft::Absent    ? "No file holds the list"
                                      : "Something that is not a file has its name now";
    return Log() + " could not be rewritten at start (" + reason + ").\n" + holds +
           "; the next change tries to save again." + alsoTold;
}

std::string NoCopyBeforeWritingOver(const std::string& problem) {
    // "It" is the zip log, which the sentence around this reason has already named.
    return "no copy of it could be kept before writing over it: " + InSentence(problem);
}

std::string SavingElsewhere(int waitedSeconds) {
    return "another program held its writers' lock for longer than " +
           std::to_string(waitedSeconds) + " seconds, the longest Tarnwell waits";
}

std::string KeptAppearing() {
    return "a file of that name kept appearing and going while it was saved";
}

std::string NotLocked(const std::string& problem) {
    return InSentence(problem);
}

std::string NotSaved(const std::string& reason, const std::string& alsoTold, FileLeft left) {
    return Log() + " could not be saved (" + reason + ").\nThe list shows the change; " +
           WhatTheFileHolds(left) + "." + alsoTold;
}

std::string NotSavedAtClose(const std::string& reason, const std::string& alsoTold, FileLeft left) {
    // Completes "a change that ...". Absent and NotAFile share the last wording, as in both cases
    // no file has the list. The texts are literals, so the pointer stays valid.
    const char* unsaved = left == FileLeft::AsItWas       ? "the file does not hold"
                          : left == FileLeft::PartWritten ? "the file may hold in part only"
                                                          : "no file holds";
    return Log() + " could not be saved (" + reason + "), so the list shows a change that " +
           unsaved + "." + alsoTold;
}

std::string SavedThoughTold(const std::string& problem) {
    return Log() +
           " holds the list as shown, though the system reported a problem as the save "
           "ended (" +
           InSentence(problem) + ").";
}

std::string SavedWithNextChange(const std::string& reason) {
    // The reason must be able to open a sentence, since nothing is put before it; the one passed
    // in starts with the quoted file name.
    return reason + ".\nThe list shows the change; the next change tries to save again.";
}

std::string OutsideChangeKeptAndReplaced(const std::string& backupName) {
    return OutsideChangeKept(backupName) + ", and the file now holds the list as shown.";
}

std::string ListKeptBeforeReload(std::size_t droppedEntries, const std::string& backupName) {
    const std::string entries =
        droppedEntries == 1 ? "1 entry" : std::to_string(droppedEntries) + " entries";
    return Log() + " was saved outside Tarnwell without " + entries +
           " added or changed in this window. The list now shows the file as saved; the list as "
           "it was is kept as " +
           Quoted(backupName) + ".";
}

std::string OutsideChangeAlsoKept(const std::string& backupName) {
    // Built by appending: GCC 12 at -O3 takes a literal put before a temporary string for an
    // overlapping copy (-Wrestrict) and stops the release build.
    std::string text = "\n";
    // The line break in front lets this follow a finished message, so a caller with nothing to add
    // can append an empty string and leave no blank line.
    text += OutsideChangeKept(backupName);
    text += ".";
    return text;
}

std::string EarlierContentKept(const std::string& copyName) {
    std::string text = "\nA copy of it as it was before this save is kept as ";
    text += Quoted(copyName);
    text += ".";
    return text;
}

// The reason a backup could not be made.
std::string BackupProblem(const Backup& backup) {
    // Meant for a backup that got no name. seriesLast is also set when the numbered names ran out
    // but the backup was kept under another name, so callers check name first where either can
    // happen. When it is set, it takes precedence over problem.
    return backup.seriesLast ? EveryBackupNameTaken(*backup.seriesLast) : backup.problem;
}

// After a backup's name: every numbered name was taken, when it was.
std::string SeriesTold(const Backup& backup) {
    // The counterpart of BackupProblem: a backup that does have a name, though the whole series
    // was taken. Without a name the same fact is told as the reason for the failure instead.
    return backup.name && backup.seriesFirst && backup.seriesLast
               ? BackupSeriesFull(*backup.seriesFirst, *backup.seriesLast)
               : "";
}

std::string AlsoTold(const AlsoKept& also) {
    std::string told;
    // A backup that was tried but has no name adds nothing here, as this tells only what was kept.
    // With both present, the outside change comes first, each on its own line.
    if (also.outsideChange && also.outsideChange->name) {
        told += OutsideChangeAlsoKept(*also.outsideChange->name) + SeriesTold(*also.outsideChange);
    }
    if (also.earlierContent && also.earlierContent->name) {
        told += EarlierContentKept(*also.earlierContent->name) + SeriesTold(*also.earlierContent);
    }
    return told;
}

std::string Reason(LeftAlone why) {
    switch (why) {
    case LeftAlone::NotReadAtStart:
        return NotReadAtStartReason();
    case LeftAlone::NotACatalogue:
        return NotACatalogueReason();
    case LeftAlone::EmptyFileOfAnother:
        return EmptyFileOfAnotherReason();
    case LeftAlone::NoBackupBeforeRewrite:
        return NoBackupBeforeRewriteReason();
    case LeftAlone::ReadOnly:
        break;
    }
    return ReadOnlyReason();
}

std::string Reason(const SaveProblem& problem) {
    // The kind decides which field is read: waitedSeconds for LockBusy, backup for
    // OutsideChangeNotKept and NoCopyBeforeWritingOver, problem for LockFailed, NotReadBeforeSave
    // and WriteFailed. Whoever makes a SaveProblem has to fill the one that goes with its kind, or
    // the reason comes out blank or misleading.
    switch (problem.kind) {
    case SaveProblem::Kind::LockBusy:
        return SavingElsewhere(problem.waitedSeconds);
    case SaveProblem::Kind::LockFailed:
        return NotLocked(problem.problem);
    case SaveProblem::Kind::NotWritable:
        return CatalogueNotWritable();
    case SaveProblem::Kind::NotReadBeforeSave:
        return NotReadBeforeSave(problem.problem);
    case SaveProblem::Kind::OutsideChangeNotKept:
        return OutsideChangeNotKept(BackupProblem(problem.backup));
    case SaveProblem::Kind::KeptAppearing:
        return KeptAppearing();
    case SaveProblem::Kind::NoCopyBeforeWritingOver:
        return NoCopyBeforeWritingOver(BackupProblem(problem.backup));
    case SaveProblem::Kind::WriteFailed:
        break;
    }
    return problem.problem;
}

std::string Words(const ZipLogNotice::UnfinishedWriteFound& notice) {
    const UnfinishedWrite& found = notice.found;
    // Tested before problem, so when both are set the user reads that the current content could
    // not be kept. The reason comes from the backup when one was tried and got no name, since it
    // can tell that the names ran out; otherwise from currentNotKept.
    if (found.currentNotKept) {
        return UnfinishedWriteNotKept(found.copy, notice.current && !notice.current->name
                                                      ? BackupProblem(*notice.current)
                                                      : *found.currentNotKept);
    }
    if (found.problem) {
        return UnfinishedWriteNotPutBack(found.copy, *found.problem);
    }
    // Reached only when neither failure is set. value_or covers a missing name, as dereferencing
    // an empty optional is undefined.
    return UnfinishedWritePutBack(found.copy, found.currentKeptAs.value_or(""));
}

std::string Words(const ZipLogNotice::NotReadAtStart& notice) {
    return NotReadAtStart(notice.problem);
}

std::string Words(const ZipLogNotice::OverlongLine&) {
    return OverlongLine();
}

std::string Words(const ZipLogNotice::ReadOnly&) {
    return ReadOnly();
}

std::string Words(const ZipLogNotice::EmptyFileOfAnother& notice) {
    return EmptyFileOfAnother(notice.owner);
}

std::string Words(const ZipLogNotice::AnotherUsersFile& notice) {
    return AnotherUsersFile(notice.owner);
}

std::string Words(const ZipLogNotice::NotAsTarnwellWrites& notice) {
    const Backup& backup = notice.backup;
    return NotAsTarnwellWrites(notice.reading) +
           (backup.name ? KeptBeforeRewrite(*backup.name) + SeriesTold(backup)
                        : NoBackupBeforeRewrite(BackupProblem(backup)));
}

std::string Words(const ZipLogNotice::ListKeptBeforeReload& notice) {
    return ListKeptBeforeReload(notice.droppedEntries, notice.backup.name.value_or("")) +
           SeriesTold(notice.backup);
}

std::string Words(const ZipLogNotice::SavedThoughReported& notice) {
    return SavedThoughTold(Reason(notice.problem)) + AlsoTold(notice.alsoKept);
}

std::string Words(const ZipLogNotice::OutsideChangeKeptAndReplaced& notice) {
    return OutsideChangeKeptAndReplaced(notice.backup.name.value_or("")) +
           SeriesTold(notice.backup);
}

std::string Words(const ZipLogNotice::ChangeNotSaved& notice) {
    return ChangeNotSaved(Reason(notice.why));
}

std::string Words(const ZipLogNotice::SavedWithNextChange& notice) {
    // OutsideChangeNotKept serves here as the start of a message, and in Reason as a clause in
    // brackets, which is why it has no full stop of its own.
    return SavedWithNextChange(OutsideChangeNotKept(BackupProblem(notice.failed)));
}

std::string Words(const ZipLogNotice::UnfinishedWriteEnded& notice) {
    return UnfinishedWriteEnded(notice.copy);
}

std::string Words(const ZipLogNotice::NotSaved& notice) {
    // Worked out once for all three occasions, which differ only in the sentence around them: at
    // start there is no change of the user's to speak of, and at close no later change that could
    // try again.
    const std::string reason = Reason(notice.problem);
    const std::string also = AlsoTold(notice.alsoKept);
    switch (notice.occasion) {
    case SaveOccasion::StartUp:
        return NotRewrittenAtStart(reason, also, notice.left);
    case SaveOccasion::Close:
        return NotSavedAtClose(reason, also, notice.left);
    case SaveOccasion::Change:
        break;
    }
    return NotSaved(reason, also, notice.left);
}

} // namespace

std::string Told(const ZipLogNotice::Any& notice) {
    // Overloads are chosen at compile time, so a notice type added to Any needs a Words of its
    // own, returning std::string like the rest. It must be declared above this function: the
    // notices belong to another namespace, so a later one here would not be found.
    return std::visit([](const auto& each) { return Words(each); }, notice);
}

std::string CloseAnyway(const CloseRefusal& refusal) {
    // A LeftAlone means that no save was tried, a NotSaved that one failed. The wording of the
    // second follows the occasion stored in the notice, so it speaks of closing only if that is
    // SaveOccasion::Close. std::get throws on the wrong alternative, so a third kind of refusal
    // would need a branch here.
    const std::string notSavedAtClose =
        std::holds_alternative<LeftAlone>(refusal)
            ? ChangeNotSavedAtClose(Reason(std::get<LeftAlone>(refusal)))
            : Words(std::get<ZipLogNotice::NotSaved>(refusal));
    return notSavedAtClose + "\nClose Tarnwell anyway, and lose that change?";
}

} // namespace ZipLogMessages
