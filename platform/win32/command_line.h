#pragma once

#include <string>

namespace win32 {

// An argument as programs read it back from their command line (the C
// runtime, CommandLineToArgvW): in double quotes, with the backslashes
// before a quote or at the end doubled and a quote escaped, as Explorer
// passes "%1".
std::string QuotedArgument(const std::string& argument);

// A path as an argument, never read as an option: one that begins with "-"
// is given as the same name in the current folder.
std::string NeverAnOption(const std::string& path);

// The program named first on a command line, as Windows finds it: the text
// between the quotes when the line starts with one, else up to the first
// blank. rest is what follows it, as written.
struct FirstWord {
    std::string program;
    std::string rest;
};
FirstWord SplitProgram(const std::string& line);

} // namespace win32
