#include "launch/archive_opener.h"

#include "catalogue/catalogue.h"
#include "catalogue/zip_log.h"
#include "catalogue/zip_log_messages.h"
#include "launch/program_line_trust.h"
#include "platform/desktop_runtime.h"
#include "platform/file_system.h"

#include <utility>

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

// The line as it stands in the file, as far as a message shows it.
std::string Quoted(const std::string& line) {
    return ZipLogMessages::Quoted(ForMessage(line));
}

// A value from the file may hold any byte, but no file name a zero.
bool HoldsNul(const std::string& value) {
    return value.find('\0') != std::string::npos;
}

std::string WhatToDo() {
    return "Put the path of your archive program on the first line of " +
           ZipLogMessages::Quoted(ZipLog::FileName) + " while Tarnwell is closed.";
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
    const ProgramLineTrust trust(catalogue_.ZipProgramWriters);
    if (!trust.IsTrusted()) {
        OpenWithoutProgramLine(path, trust);
        return;
    }
    const ProgramStart program = HoldsNul(catalogue_.ZipProgram)
                                     ? ProgramStart{ProgramStart::Outcome::NotStarted,
                                                    "It holds a zero byte (NUL), which no "
                                                    "program's name can hold"}
                                     : runtime_.LaunchProgram(catalogue_.ZipProgram, path);
    if (program.outcome == ProgramStart::Outcome::Started) {
        return;
    }
    // Line 1 names no program that can start: the desktop's own ZIP program
    // serves, without a word when line 1 names nothing at all, which is how a
    // new catalogue begins away from old Windows.
    const ProgramStart zipProgram = runtime_.OpenAsZipArchive(path);
    if (zipProgram.outcome == ProgramStart::Outcome::Started) {
        if (program.outcome == ProgramStart::Outcome::NotStarted) {
            runtime_.ShowMessage("The archive program was not started:\n" +
                                 Quoted(catalogue_.ZipProgram) + "\n" + program.problem +
                                 ".\nThe archive was opened with the desktop's program for ZIP "
                                 "files instead.\n\n" +
                                 WhatToDo());
        }
        return;
    }
    runtime_.ShowMessage("The archive program could not be started:\n" +
                         Quoted(catalogue_.ZipProgram) + "\n" + program.problem + ".\n" +
                         zipProgram.problem + ".\n\n" + WhatToDo());
}

// The archive goes to the desktop's program for ZIP files, as when line 1
// names nothing; why line 1 is passed over is told once.
void ArchiveOpener::OpenWithoutProgramLine(const std::string& path, const ProgramLineTrust& trust) {
    const ProgramStart zipProgram = runtime_.OpenAsZipArchive(path);
    const std::string why =
        std::exchange(toldProgramLineDistrusted_, true) ? std::string() : trust.WhyNotStarted();
    if (zipProgram.outcome != ProgramStart::Outcome::Started) {
        runtime_.ShowMessage("The archive could not be opened: " + zipProgram.problem + "." +
                             (why.empty() ? "" : "\n\n" + why));
    } else if (!why.empty()) {
        runtime_.ShowMessage(why + "\nThe archive was opened with the desktop's program for ZIP "
                                   "files instead.");
    }
}

// Only a file with something in it that can be read counts: a folder, an
// empty file or a path that leads nowhere does not, nor a path holding a
// zero byte, which the system would read as the shorter name before it.
bool ArchiveOpener::IsPresent(const std::string& path) const {
    if (HoldsNul(path)) {
        return false;
    }
    const FileCheck check = files_.Check(path);
    return check.kind == FileCheck::Kind::File && check.length > 0 && check.readable;
}
