#pragma once

#include <string>
#include <vector>

// Starts program with these arguments, exactly as given: no shell, no
// splitting, no quoting. A program named without a slash is looked up on
// PATH. The program runs on its own; nobody waits for it. True when it
// started, false when it could not be executed.
bool StartDetachedProcess(const std::string& program, const std::vector<std::string>& arguments);
