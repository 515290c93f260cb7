#pragma once

#include <cstdint>

// What bench/slow_folder_shim.cpp counts: the calls on files of one folder
// (and on descriptors opened there) that a file system reached over a
// network, or through a user-space pass-through, answers one by one. Each
// of them is slowed by the same delay.
enum class SlowCall {
    Look,   // stat, access, readlink, realpath: a name looked up
    Open,   // a file or the folder opened
    List,   // a read of the folder's entries
    Read,   // bytes read
    Write,  // bytes written
    Flush,  // fsync, fdatasync
    Lock,   // a lock taken, let go or asked about
    Name,   // rename, link, unlink: a name made or taken away
    Change, // a length, mode, owner, room or attribute changed or read by descriptor
    Close,
    Kinds,
};

inline const char* NameOf(SlowCall call) {
    static const char* const names[] = {"look",  "open", "list", "read",   "write",
                                        "flush", "lock", "name", "change", "close"};
    return names[static_cast<int>(call)];
}

// The counts so far, by kind.
struct SlowFolderCounts {
    std::uint64_t calls[static_cast<int>(SlowCall::Kinds)] = {};

    std::uint64_t Total() const {
        std::uint64_t total = 0;
        for (const std::uint64_t count : calls) {
            total += count;
        }
        return total;
    }
};

// Exported by the shim; a program run under it finds this name with
// dlsym(RTLD_DEFAULT, ...). Fills counts with the calls made so far.
extern "C" void TarnwellSlowFolderCounts(SlowFolderCounts* counts);
inline constexpr const char* SlowFolderCountsName = "TarnwellSlowFolderCounts";
