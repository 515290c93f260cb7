#pragma once

#include "platform/desktop_runtime.h"

#include <string>

// Starts the program a line 1 names, without a shell, with the archive's
// path after it as one argument, quoted as Explorer quotes "%1". A line that
// names an existing file, spaces and all, is that program; any other is a
// program and its options as Windows reads a command line, and the options
// go on as written. A program named without a folder is searched for in the
// system's folders and PATH's absolute ones, never in the current folder or
// the program's own, and started by the full path found. A batch file (.bat, .cmd) is never
// started: cmd.exe, which runs it, would read an archive's name as commands of its own.
ProgramStart LaunchProgramLine(const std::string& programLine, const std::string& path);

// Opens an existing file with the program registered for ZIP files, whatever
// its own name ends with: it is never run itself.
ProgramStart OpenInZipApplication(const std::string& path);

// Opens a web address in the desktop's browser.
bool OpenInBrowser(const std::string& address);
