#pragma once

#include "platform/desktop_runtime.h"

#include <optional>
#include <string>

// The user's records in "%LOCALAPPDATA%\Tarnwell", used only while that
// folder and the record are the user's alone: owned by the user, no allow
// entry letting another account change them, neither a link.
UserRecord ReadUserRecord(const std::string& name);

// Written to a new file beside the record, flushed, then moved over it.
std::optional<std::string> WriteUserRecord(const std::string& name, const std::string& bytes);
