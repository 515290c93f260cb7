#pragma once

#include "platform/desktop_runtime.h"

#include <optional>
#include <string>

// What CreateProcess is given to start the program a line 1 names with an
// archive's path, or why it is not started. A line that names an existing
// file, spaces and all, is that program; any other is a program and its
// options as Windows reads a command line, and the options go on as
// written. A program named without a folder is searched for in the
// system's folders and PATH's absolute ones, never in the current folder or
// the program's own, and started by the full path found; one whose path is
// 260 characters or more, by its short name. The archive's path comes last
// as one argument, quoted as Explorer quotes "%1". A batch file (.bat, .cmd)
// is started through cmd.exe with the archive's path in quotes as cmd.exe
// reads them, and refused when either path holds what cmd.exe would read
// as commands even there ("%", "!", a quote or a line break).
struct ProgramCommand {
    std::wstring application; // empty when the command line's first word names it
    std::wstring commandLine;
    std::optional<ProgramStart> refused;
};
ProgramCommand CommandFor(const std::string& programLine, const std::string& path);

// Starts that command, without a shell and without waiting for it.
ProgramStart LaunchProgramLine(const std::string& programLine, const std::string& path);

// Opens an existing file with the program registered for ZIP files, whatever
// its own name ends with: it is never run itself.
ProgramStart OpenInZipApplication(const std::string& path);

// Opens a web address in the desktop's browser.
bool OpenInBrowser(const std::string& address);
