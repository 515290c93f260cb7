#pragma once

#include "platform/desktop_runtime.h"

#include <optional>
#include <string>

// The user's records in "%LOCALAPPDATA%\Tarnwell", a folder of the user's
// profile that Windows lets no other user into.
UserRecord ReadUserRecord(const std::string& name);

// Written to a new file beside the record, flushed, then moved over it.
std::optional<std::string> WriteUserRecord(const std::string& name, const std::string& bytes);
