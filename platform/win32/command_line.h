#pragma once

#include <string>

// An argument as programs read it back from their command line (the C
// runtime, CommandLineToArgvW): in double quotes, with the backslashes
// before a quote or at the end doubled and a quote escaped, as Explorer
// passes "%1". In UTF-16, where no byte of a character can pass for a
// backslash.
std::wstring QuotedArgument(const std::wstring& argument);

// A path as an argument, never read as an option: one that begins with "-"
// is given as the same name in the current folder.
std::string NeverAnOption(const std::string& path);

// A command line taken apart as Windows finds its program: after any blanks,
// the text between the quotes when it starts with one, else up to the first
// blank. written is that word as it stands and options what follows, each
// with any double quote it leaves open closed, so that an argument put after
// them is read as one of its own.
struct ProgramAndOptions {
    std::wstring program;
    std::wstring written;
    std::wstring options;
};
ProgramAndOptions SplitProgram(const std::wstring& line);
