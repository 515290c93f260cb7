#pragma once

#include "platform/file_system.h"

#include <windows.h>

// Who may have written the open file besides the user running the program,
// going by its owner: this user (or, for an elevated process, the
// Administrators group its new files get) and the system's own account are
// no one else. The handle needs READ_CONTROL.
FileWriters WritersOf(HANDLE file);
