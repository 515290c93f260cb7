#pragma once

#include <windows.h>

// Who made a file or a named object, or runs a process, against the user
// running this program; anyone may make a name that this program also uses.

// Whether the owner is the user, or the owner the user's new files and
// objects get (an elevated administrator's belong to the Administrators
// group).
bool IsThisUsersOwner(PSID owner);

// Whether an object of the system (a mutex, a file mapping) belongs to this
// user, or to no user at all; the handle needs READ_CONTROL.
bool IsThisUsersObject(HANDLE object);

// Whether the process runs as this user.
bool RunsAsThisUser(DWORD process);
