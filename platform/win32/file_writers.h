#pragma once

#include "platform/file_system.h"

#include <string>
#include <windows.h>

// Who may have written the open file besides the user running the program:
// its owner, where this user (or, for an elevated process, the
// Administrators group its new files get) and the system's own account are
// no one else; and every account that an allow entry of its access rules
// lets write it, other than this user, the system and the Administrators;
// and every such account that may rename or replace a file in the folder
// that holds it. The handle needs READ_CONTROL.
FileWriters WritersOf(HANDLE file, const std::string& folder);

// Who may change the open file or folder by its own owner and access rules
// alone, by the same measure, its folder left out; for a folder, adding or
// deleting the files in it counts as changing it. The handle needs
// READ_CONTROL.
FileWriters OwnWritersOf(HANDLE object, bool isFolder);
