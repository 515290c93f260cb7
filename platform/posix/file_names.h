#pragma once

#include <optional>
#include <string>

// File names as the POSIX calls see them.

// The folder part of a name: "." for a bare name, "/" for one at the root.
std::string FolderOf(const std::string& path);
std::string BaseNameOf(const std::string& path);

// Follows symbolic links to the name that really holds the content. The
// target need not exist yet. On failure, problem says why in plain words.
std::optional<std::string> ResolveLinks(const std::string& name, std::string& problem);

// The one absolute name of the file that a name leads to, with links and
// ".." resolved, whether or not the file exists yet: two names of the same
// file give the same answer.
std::string CanonicalName(const std::string& name);
