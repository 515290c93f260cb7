#pragma once

#include "platform/file_system.h"

#include <string>
#include <sys/stat.h>

// Who may write the open file besides the user running the program: its
// owner; "others" in its mode; its group when its write bit (or, with an
// access control list, its entry under the mask) is set and the group is
// not the owner's private one; every user and group an access control list
// names with write. A private group is the owner's primary group, named
// after the owner, with no other member and no other administrator. In a
// folder that others may write and that is not sticky, or a sticky one of
// another user's, whoever may write the folder can replace the file: they
// count too. folder is empty for an object judged by itself alone.
FileWriters WritersOf(int descriptor, const std::string& folder = {});
// The same, for a descriptor whose fstat is status already.
FileWriters WritersOf(int descriptor, const struct stat& status, const std::string& folder);
