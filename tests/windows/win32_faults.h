#pragma once

#include <string>
#include <windows.h>

// A fault-injecting layer under the real Windows write in place: the
// kernel32 functions it calls (SetFileInformationByHandle, WriteFile,
// SetEndOfFile) are replaced in this program's own import table, and once
// armed they fail, or end the process, when they reach the one file
// watched. Calls on any other file, and every call while not armed, go to
// kernel32.

// The calls that can be made to fail.
enum class Win32Call { Reserve, Write, Cut };

// From now on, calls of that kind on the named file fail with error: count
// of them, from the first-th on (counted from 1).
void FailWin32Calls(Win32Call call, int first, int count, DWORD error, const std::string& file);

// The instants of a write over the file at which the process can be ended.
enum class Win32KillPoint {
    AfterReservation,    // room reserved, no byte of the file changed yet
    HalfwayThroughWrite, // half of the first write's bytes in
    BeforeCut,           // every byte written, the file not yet cut to its length
};

// The exit code of a process ended at a kill point.
inline constexpr UINT KilledExitCode = 137;

// From now on, the write over the named file ends the process at the point,
// as TerminateProcess ends it: nothing of the program runs after.
void KillWin32At(Win32KillPoint point, const std::string& file);

// Calls go to kernel32 again.
void DisarmWin32Faults();

// From now on, the folder searches (FindFirstFileW) that this program makes
// are counted, armed or not: on a share, each listing is a wait.
void CountFolderSearches();
int FolderSearches();
