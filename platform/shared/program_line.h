#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

// How a line 1 is read into a program and its options, and where a program
// named without a folder is looked for, the same on both desktops. Each
// desktop gives only what is its own: how it tells a file, splits a command
// line, writes a folder, and starts the program.
namespace ProgramLine {

inline constexpr const char* NamesNoProgram = "It names no program";
inline constexpr const char* IsAFolder = "It is a folder, not a program";
inline constexpr const char* NotOnSearchPath =
    "No program of that name is on the search path (PATH)";

// What a line names: the whole line when it names an existing file, spaces
// and all, with no options of its own; any other line as the desktop splits
// a command line. None when that leaves no program, only blanks.
template <typename Parts, typename Text, typename Whole, typename Split, typename ProgramOf>
std::optional<Parts> Read(const Text& line, bool namesAFile, Whole whole, Split split,
                          ProgramOf programOf) {
    Parts parts = namesAFile ? whole(line) : split(line);
    const auto& program = programOf(parts);
    if (std::all_of(program.begin(), program.end(), [](auto c) { return c == ' ' || c == '\t'; })) {
        return std::nullopt;
    }
    return parts;
}

// A path as an argument, never read as an option: one that begins with "-"
// is given as the same name in the current folder.
inline std::string NeverAnOption(const std::string& path, char separator) {
    return path.starts_with('-') ? std::string(".") + separator + path : path;
}

// The folders of a search path (PATH) that may be searched: those that name
// one place whatever the current folder. An empty entry, "." or any other
// relative one would mean the current folder, where anyone's file may lie.
// folderOf gives an entry's folder when it is absolute.
template <typename Text, typename FolderOf>
std::vector<Text> AbsoluteFolders(const Text& searchPath, typename Text::value_type separator,
                                  FolderOf folderOf) {
    std::vector<Text> folders;
    for (std::size_t start = 0; start <= searchPath.size();) {
        const std::size_t end = std::min(searchPath.find(separator, start), searchPath.size());
        if (const std::optional<Text> folder = folderOf(searchPath.substr(start, end - start))) {
            folders.push_back(*folder);
        }
        start = end + 1;
    }
    return folders;
}

// The first of these folders that holds a program of that name, by its full
// path.
template <typename Text, typename IsProgram>
std::optional<Text> FindInFolders(const std::vector<Text>& folders, const Text& name,
                                  typename Text::value_type separator, IsProgram isProgram) {
    for (Text candidate : folders) {
        if (candidate.empty() || (candidate.back() != separator && candidate.back() != '/')) {
            candidate += separator;
        }
        candidate += name;
        if (isProgram(candidate)) {
            return candidate;
        }
    }
    return std::nullopt;
}

} // namespace ProgramLine
