#pragma once

#include "platform/window_description.h"

#include <optional>
#include <string>

// What the program says, without opening its window, to a command line that
// asks something of it; it takes no options but the two every command has.
struct CommandLineAnswer {
    int exitCode = 0;
    std::string text;     // whole lines
    bool isFault = false; // for the error stream: the command line is wrong
};

// Nothing when the command line asks only for the window. Reads no file and
// touches no display.
std::optional<CommandLineAnswer> AnswerCommandLine(const WindowDescription& window, int argc,
                                                   const char* const* argv);
