#pragma once

#include <string>

// A fault shim over the C library, for the process that links it in: the
// calls that write over a file where it is (fallocate or posix_fallocate,
// write, ftruncate) and the writers' lock (fcntl's F_OFD_SETLK) go
// through it, and once armed it kills the process with SIGKILL, or fails a
// call, when they reach the one file it watches. Calls on any other file,
// and every call while it is not armed, go straight to the C library.

// The instants of a write over the file at which a save can be killed.
enum class KillPoint {
    AfterReservation,    // room reserved, no byte of the file changed yet
    HalfwayThroughWrite, // half of the first write's bytes in
    BeforeCut,           // every byte written, the file not yet cut to its length
};

const char* NameOf(KillPoint point);

// From now on, the write over the named file dies at the point.
void KillAt(KillPoint point, const std::string& file);

// The calls that can be made to fail.
enum class ShimCall { Reserve, Write, Cut, Lock };

// From now on, calls of that kind on the named file fail with error: count
// of them, from the first-th on (counted from 1).
void FailCalls(ShimCall call, int first, int count, int error, const std::string& file);

// Calls go to the C library again.
void Disarm();

// How many times this process has opened a folder to list it (opendir),
// armed or not: on a share, each listing is a wait.
int FolderListings();
