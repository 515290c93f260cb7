#pragma once

#include "platform/desktop_runtime.h"

#include <string>
#include <vector>

// Starts program with these arguments, exactly as given: no shell, no
// splitting, no quoting. A program named without a slash is looked up in
// the absolute folders of PATH alone, never in the current one. It runs in a session of its own,
// holds none of our descriptors beyond the standard three, and is never left as our zombie; nobody
// waits for it to end. When it cannot be executed, the outcome says why.
ProgramStart StartProgram(const std::string& program, const std::vector<std::string>& arguments);

// The words of a command line: blanks part them and double quotes group
// them, with no shell and no escapes, so a Windows-style path keeps its
// backslashes.
std::vector<std::string> CommandWords(const std::string& line);

// A path as an argument, never read as an option: one that begins with "-"
// is given as the same name in the current folder.
std::string NeverAnOption(const std::string& path);

// Starts the program a line 1 names with the archive's path after it: a line
// that names an existing file, spaces and all, is that program; any other is
// a program followed by its options, in CommandWords.
ProgramStart LaunchProgramLine(const std::string& programLine, const std::string& path);
