#include "launch/archive_opener.h"

#include "catalogue/catalogue.h"
#include "catalogue/zip_log.h"
#include "platform/desktop_runtime.h"
#include "platform/file_system.h"

namespace {

// At most this much of a value from the file goes into a message: a box
// shows no more to any use, and a huge one would freeze the window.
constexpr std::size_t MessageValueLimit = 300;

// Cut, if it must be, where no UTF-8 character is split, so that the rest
// of the message still reads in its encoding.
std::string ForMessage(const std::string& value) {
    if (value.size() <= MessageValueLimit) {
        return value;
    }
    std::size_t cut = MessageValueLimit;
    while (cut > 0 && (static_cast<unsigned char>(value[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    return value.substr(0, cut) + "...";
}

// No file name can hold a double quote, so a line 1 in quotes, as Explorer's
// "Copy as path" gives it, names the program between them.
std::string ProgramNamedBy(const std::string& line) {
    if (line.size() >= 2 && line.front() == '"' && line.back() == '"') {
        return line.substr(1, line.size() - 2);
    }
    return line;
}

} // namespace

ArchiveOpener::ArchiveOpener(Catalogue& catalogue, DesktopRuntime& runtime, const FileSystem& files)
    : catalogue_(catalogue), runtime_(runtime), files_(files) {}

void ArchiveOpener::OpenSelected() {
    const std::optional<int> slot = catalogue_.ZipEntries.SlotForRow(runtime_.SelectedListRow());
    if (!slot) {
        return;
    }
    // The trimmed path is kept whatever follows; it reaches the file with the
    // next refresh.
    std::string& path = catalogue_.ZipEntries[*slot].ZipPath;
    path.erase(0, path.find_first_not_of(' '));

    if (!IsPresent(path)) {
        runtime_.ShowMessage("File doesn't exist!");
        return;
    }
    if (runtime_.LaunchProgram(ProgramNamedBy(catalogue_.ZipProgram), path) ||
        runtime_.OpenWithDefaultApplication(path)) {
        return;
    }
    runtime_.ShowMessage("The archive program could not be started:\n" +
                         ForMessage(catalogue_.ZipProgram) +
                         "\n\nPut the path of your archive program on the first line of \"" +
                         ZipLog::FileName + "\" while Tarnwell is closed.");
}

// Only a file with something in it that can be read counts: a folder, an
// empty file or a path that leads nowhere does not.
bool ArchiveOpener::IsPresent(const std::string& path) const {
    const FileCheck check = files_.Check(path);
    return check.kind == FileCheck::Kind::File && check.length > 0 && check.readable;
}
