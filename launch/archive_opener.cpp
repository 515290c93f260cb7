#include "launch/archive_opener.h"

#include "catalogue/catalogue.h"
#include "catalogue/zip_log_messages.h"
#include "launch/line_one_record.h"
#include "launch/program_line_trust.h"
#include "platform/desktop_runtime.h"
#include "platform/file_system.h"

namespace {

using ZipLogMessages::Quoted;

// A value from the file may hold any byte, but no file name a zero.
bool HoldsNul(const std::string& value) {
    return value.find('\0') != std::string::npos;
}

std::string WhatToDo() {
    return "Put the path of your archive program on the first line of " +
           Quoted(Catalogue::FileName) + " while Tarnwell is closed.";
}

constexpr const char* OpenedInstead =
    "The archive was opened with the desktop's program for ZIP files instead.";

} // namespace

ArchiveOpener::ArchiveOpener(Catalogue& catalogue, DesktopRuntime& runtime, const FileSystem& files)
    : catalogue_(catalogue), runtime_(runtime), files_(files) {}

ArchiveOpener::~ArchiveOpener() = default;

void ArchiveOpener::NoteProgramLine() {
    if (!catalogue_.ZipProgramWriters ||
        ProgramLineTrust(*catalogue_.ZipProgramWriters).IsUsersOwn()) {
        return;
    }
    const std::string& value = catalogue_.ZipProgram;
    if (foreignThisRun_.count(value) != 0) {
        return;
    }
    std::string problem;
    const std::optional<std::string> bytes = ReadRecord(problem);
    // A record that cannot be read asks about every value already.
    const std::optional<LineOneRecord::Findings> found =
        bytes ? LineOneRecord::Find(*bytes, {}, value) : std::nullopt;
    if (!found || found->foreign) {
        return;
    }
    if (const std::optional<std::string> unwritten = ChangeRecord(
            *bytes, [&](LineOneRecord& record) { return record.NoteForeign(value); })) {
        foreignThisRun_.insert(value);
        runtime_.ShowMessage("Line 1 of " + Quoted(files_.FullName(Catalogue::FileName)) +
                             " could not be noted in " + Quoted(LineOneRecord::Name) + " (" +
                             *unwritten + "):\n" + Quoted(value) +
                             "\nUntil Tarnwell closes it asks before it starts from any "
                             "catalogue; after that, a catalogue of your own that names it may "
                             "start it without a question.");
    }
}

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
    if (!MayStartProgramLine()) {
        OpenWithoutProgramLine(path);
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
                                 Quoted(catalogue_.ZipProgram) + "\n" + program.problem + ".\n" +
                                 OpenedInstead + "\n\n" + WhatToDo());
        }
        return;
    }
    runtime_.ShowMessage("The archive program could not be started:\n" +
                         Quoted(catalogue_.ZipProgram) + "\n" + program.problem + ".\n" +
                         zipProgram.problem + ".\n\n" + WhatToDo());
}

// The default line 1, which no file gave, names what the user never wrote
// either: it starts as it always did, from no one's file.
bool ArchiveOpener::MayStartProgramLine() {
    if (!catalogue_.ZipProgramWriters) {
        return true;
    }
    const std::string& value = catalogue_.ZipProgram;
    if (agreedThisRun_.count(value) != 0) {
        return true;
    }
    if (declinedThisRun_.count(value) != 0) {
        return false;
    }
    const ProgramLineTrust trust(*catalogue_.ZipProgramWriters);
    const std::string catalogue = files_.FullName(Catalogue::FileName);
    std::string problem;
    const std::optional<std::string> bytes = ReadRecord(problem);
    std::optional<LineOneRecord::Findings> found =
        bytes ? LineOneRecord::Find(*bytes, catalogue, value) : std::nullopt;
    if (bytes && !found) {
        problem = "it is damaged";
    }
    if (found && foreignThisRun_.count(value) != 0) {
        found->foreign = true;
    }
    switch (trust.Judge(found)) {
    case ProgramLineTrust::Verdict::Start:
        return true;
    case ProgramLineTrust::Verdict::StartIfNoted:
        if (const std::optional<std::string> unwritten = ChangeRecord(
                *bytes, [&](LineOneRecord& record) { return record.Agree(catalogue, value); })) {
            problem = *unwritten;
            break;
        }
        return true;
    case ProgramLineTrust::Verdict::Ask:
        break;
    }
    return AskToStart(trust, catalogue, problem, found && !found->foreign);
}

// Yes is kept in the record, so that it is asked once; when the record
// cannot keep it, it holds while the program runs.
bool ArchiveOpener::AskToStart(const ProgramLineTrust& trust, const std::string& catalogue,
                               const std::string& recordProblem, bool mayBeForgotten) {
    const std::string& value = catalogue_.ZipProgram;
    std::string why;
    if (!trust.IsUsersOwn()) {
        std::string whoElse = trust.WhoElse();
        whoElse[0] = 'T';
        why = whoElse + ", so someone other than you could have put it there.";
    } else if (recordProblem.empty() && mayBeForgotten) {
        why = "You read more values from files that someone other than you could change than " +
              Quoted(LineOneRecord::Name) +
              " keeps, so this may have been one of them, put there by someone else.";
    } else if (recordProblem.empty()) {
        why = "You read it before from a file that someone other than you could change, so it "
              "may have been put there by someone else.";
    } else {
        why = "Your earlier answers, kept in " + Quoted(LineOneRecord::Name) +
              ", could not be used (" + recordProblem + "), so none of them counts.";
    }
    const bool yes = runtime_.AskYesOrNo(
        "Line 1 of " + Quoted(catalogue) + " names this program, which would start as you:\n" +
        Quoted(value) + "\n" + why +
        "\n\nStart it? Yes starts it now and whenever this catalogue names it; No opens the "
        "archive with the desktop's program for ZIP files.");
    if (!yes) {
        declinedThisRun_.insert(value);
        return false;
    }
    std::string problem;
    const std::optional<std::string> bytes = ReadRecord(problem);
    if (!bytes || ChangeRecord(*bytes, [&](LineOneRecord& record) {
            return record.Agree(catalogue, value);
        })) {
        agreedThisRun_.insert(value);
    }
    return true;
}

std::optional<std::string> ArchiveOpener::ReadRecord(std::string& problem) const {
    UserRecord kept = runtime_.ReadUserRecord(LineOneRecord::Name);
    switch (kept.state) {
    case UserRecord::State::Absent:
        return std::string();
    case UserRecord::State::Read:
        return std::move(kept.bytes);
    case UserRecord::State::Unusable:
        problem = kept.problem;
        return std::nullopt;
    }
    return std::nullopt;
}

// A damaged record is never written over: what it held would be lost.
std::optional<std::string>
ArchiveOpener::ChangeRecord(const std::string& bytes,
                            const std::function<bool(LineOneRecord&)>& change) {
    std::optional<LineOneRecord> record = LineOneRecord::Parse(bytes);
    if (!record) {
        return "it is damaged";
    }
    if (!change(*record)) {
        return std::nullopt;
    }
    return runtime_.WriteUserRecord(LineOneRecord::Name, record->Text());
}

void ArchiveOpener::OpenWithoutProgramLine(const std::string& path) {
    const ProgramStart zipProgram = runtime_.OpenAsZipArchive(path);
    if (zipProgram.outcome != ProgramStart::Outcome::Started) {
        runtime_.ShowMessage("The archive could not be opened: " + zipProgram.problem + ".");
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
