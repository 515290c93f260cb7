#pragma once

#include "platform/file_system.h"

// Who may write the open file besides the user running the program: its
// owner, "others" in its mode, and its group when the group's write bit is
// set and the group has members other than the owner. A group of the
// owner's alone (a private group, as Debian makes one for each user) is the
// owner's.
FileWriters WritersOf(int descriptor);
