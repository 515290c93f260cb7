#pragma once

#include "platform/desktop_runtime.h"

#include <optional>
#include <string>

// The user's records in "$XDG_STATE_HOME/tarnwell" (an absolute path only),
// else "~/.local/state/tarnwell": a folder made 0700 and used only while it
// is the user's and no one else may write it, each record a file of the
// user's that no one else may write.
UserRecord ReadUserRecord(const std::string& name);

// Written to a new file beside the record, flushed, then renamed over it.
std::optional<std::string> WriteUserRecord(const std::string& name, const std::string& bytes);
