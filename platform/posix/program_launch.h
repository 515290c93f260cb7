#pragma once

#include <string>
#include <vector>

namespace posix {

// Starts program with these arguments, exactly as given: no shell, no
// splitting, no quoting. A program named without a slash is looked up on
// PATH. It runs in a session of its own, holds none of our descriptors
// beyond the standard three, and is never left as our zombie; nobody waits
// for it to end. True when it started, false when it could not be executed.
bool LaunchProgram(const std::string& program, const std::vector<std::string>& arguments);

} // namespace posix
