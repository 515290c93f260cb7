#pragma once

#include <string>

namespace win32 {

enum class Launch {
    Started,
    NotStarted,
    // Windows runs a batch file through cmd.exe, which reads the command
    // line as commands of its own: an archive's name could run anything.
    BatchFileRefused,
};

// Starts program without a shell, with the command line "program argument":
// the two joined by one space, the argument unquoted; a program name holding
// a space is quoted, so that the program still finds its own name first. A
// program named without a folder is searched for as the system searches. A
// batch file (.bat, .cmd) is never started.
Launch LaunchProgram(const std::string& program, const std::string& argument);

// Opens a file or a web address with the application the desktop has for it.
bool OpenWithDefaultApplication(const std::string& target);

} // namespace win32
