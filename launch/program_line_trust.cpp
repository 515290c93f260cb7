#include "launch/program_line_trust.h"

#include <vector>

namespace {

// "a", "a and b", "a, b and c".
std::string Listed(const std::vector<std::string>& parts) {
    std::string text;
    for (std::size_t at = 0; at < parts.size(); ++at) {
        // The first position is tested before the last, so a lone part gets no " and ".
        text += (at == 0 ? "" : at + 1 == parts.size() ? " and " : ", ") + parts[at];
    }
    return text;
}

} // namespace

ProgramLineTrust::ProgramLineTrust(const FileWriters& writers) {
    if (writers.ownerIsThisUser && writers.others.empty()) {
        return;
    }
    std::string whoElse = "the file belongs to " + writers.owner;
    if (!writers.others.empty()) {
        whoElse += ", and " + Listed(writers.others) + " can change it";
    }
    whoElse_ = whoElse;
}

ProgramLineTrust::Verdict
ProgramLineTrust::Judge(const std::optional<LineOneRecord::Findings>& record) const {
    if (!record) {
        return Verdict::Ask;
    }
    // Tested before the file's writers, so agreement outweighs both a foreign note and a file
    // others can change.
    if (record->agreed) {
        return Verdict::Start;
    }
    // Once foreign values were forgotten, any value may have been one.
    if (IsUsersOwn() && !record->foreign && !record->foreignForgotten) {
        return Verdict::StartIfNoted;
    }
    return Verdict::Ask;
}
