#include "launch/program_line_trust.h"

#include "catalogue/zip_log.h"
#include "catalogue/zip_log_messages.h"

#include <vector>

namespace {

// "a", "a and b", "a, b and c".
std::string Listed(const std::vector<std::string>& parts) {
    std::string text;
    for (std::size_t at = 0; at < parts.size(); ++at) {
        // The first part is tested for first, so a single part, which is also the last, gets no "
        // and ".
        text += (at == 0 ? "" : at + 1 == parts.size() ? " and " : ", ") + parts[at];
    }
    return text;
}

} // namespace

ProgramLineTrust::ProgramLineTrust(const std::optional<FileWriters>& writers) {
    if (!writers) {
        return;
    }
    std::vector<std::string> others;
    if (writers->everyone) {
        others.push_back("every user");
    }
    if (!writers->sharedGroup.empty()) {
        others.push_back("the members of the group " +
                         ZipLogMessages::Quoted(writers->sharedGroup));
    }
    // Owning the file is not enough: a user's own file that every user can write still gets a
    // text.
    if (writers->ownerIsThisUser && others.empty()) {
        return;
    }
    std::string whoElse = "the file belongs to " + writers->owner;
    if (!others.empty()) {
        whoElse += ", and " + Listed(others) + " can change it";
    }
    whoElse_ = whoElse;
}

std::string ProgramLineTrust::WhyNotStarted() const {
    return "The program on line 1 of " + ZipLogMessages::Quoted(ZipLog::FileName) +
           " is not started, since someone other than you could have put it there: " +
           whoElse_.value_or("") +
           ".\nLine 1 is started only from a catalogue that no one but you can change.";
}
