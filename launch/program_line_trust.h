#pragma once

#include "platform/file_system.h"

#include <optional>
#include <string>

// Line 1 names a program that starts as the user running Tarnwell, so it is
// started only from a catalogue that no one else could have written: a file
// owned by the user (or the system's own account) that neither every user
// nor a group with members other than its owner may write. Anything else in
// a folder others share may be a command another user left there.
class ProgramLineTrust {
public:
    // writers are those of the file line 1 was read from; none for the
    // default line 1, which no file gave.
    explicit ProgramLineTrust(const std::optional<FileWriters>& writers);

    bool IsTrusted() const { return !whoElse_; }

    // Why line 1 is not started, naming whose file it is and who else may
    // change it: the first time the archive is opened without it.
    std::string WhyNotStarted() const;

private:
    std::optional<std::string> whoElse_; // in plain words
};
