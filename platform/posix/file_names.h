#pragma once

#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

// File names as the POSIX calls see them.

// The folder part of a name: "." for a bare name, "/" for one at the root.
std::string FolderOf(const std::string& path);
std::string BaseNameOf(const std::string& path);

// Whether a symbolic link may be followed: one made by the user running the
// program, or by root. Anyone else's link, the folder owner's included, could
// lead a save onto any file of this user, and its backup into a folder where
// others may read it.
bool IsTrustedLink(const struct stat& linkStatus);
inline constexpr const char* StrangersLink = "It is a symbolic link that another user made";

// Follows symbolic links to the name that really holds the content. The
// target need not exist yet. A link that is not trusted is not followed. On
// failure, problem says why in plain words.
std::optional<std::string> ResolveLinks(const std::string& name, std::string& problem);

// The name the links lead to, with what the look that found it no link
// learned: the lstat of a name that is no link is its stat, so the caller
// need not look again.
struct ResolvedName {
    std::string path;
    int lookError = 0; // the look's errno; 0 when the name exists
    struct stat status {};
};
std::optional<ResolvedName> ResolveLinksLooking(const std::string& name, std::string& problem);

// The one absolute name of the file that a name leads to, with links and
// ".." resolved, whether or not the file exists yet: two names of the same
// file give the same answer.
std::string CanonicalName(const std::string& name);

// What tells one catalogue from another, most certain first: the file itself
// (its device and inode, shared by every hard link to it) when it exists,
// then its canonical name, which is all a file not yet made has.
std::vector<std::string> CatalogueIdentities(const std::string& name);

// This machine's name as a save's temporary files show it.
std::string ThisMachine();
