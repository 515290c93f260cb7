/*
 * Passes the computer's name, or "" on failure, through MachinePart.
 */
#include "platform/win32/this_machine.h"

#include "platform/temporary_names.h"

#include <windows.h>

std::string ThisMachine() {
    char name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD length = sizeof name;
    // On success, length excludes the closing null.
    return MachinePart(GetComputerNameA(name, &length) ? std::string(name, length) : "");
}
