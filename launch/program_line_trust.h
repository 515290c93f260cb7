#pragma once

#include "launch/line_one_record.h"
#include "platform/file_system.h"

#include <optional>
#include <string>

// Line 1 names a program that starts as the user running Tarnwell, so a
// value starts without a question only when the user agreed to it for this
// catalogue, or when it was read from a file no one else could have written
// (the user's own, or the system's, that no one else may change or replace)
// and was never read by this user from one that someone else could have,
// as far as the record can tell: one that forgot such values asks.
class ProgramLineTrust {
public:
    enum class Verdict {
        Start,        // agreed to for this catalogue
        StartIfNoted, // the user's own: started once noted as agreed
        Ask,          // anything else, a record that cannot be read included
    };

    // writers are those of the file line 1 was read from.
    explicit ProgramLineTrust(const FileWriters& writers);

    // Whether the file passes: its owner is the user, and no one else may
    // write it or put another in its place.
    bool IsUsersOwn() const { return !whoElse_; }

    // What the user's record says of the value, none when it could not be
    // read or is damaged.
    Verdict Judge(const std::optional<LineOneRecord::Findings>& record) const;

    // Why the file is not the user's own, in plain words ("the file belongs
    // to bob, and every user can change it"); empty when it is.
    std::string WhoElse() const { return whoElse_.value_or(""); }

private:
    std::optional<std::string> whoElse_;
};
