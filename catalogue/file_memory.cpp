#include "catalogue/file_memory.h"

bool FileMemory::IsUnchanged(const FileCheck& check) const {
    if (!lastKnown || check.kind != FileCheck::Kind::File || !check.stamp.IsKnown() ||
        check.stamp != lastKnown->stamp || check.length != lastKnown->length) {
        return false;
    }
    const auto changed = std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::nanoseconds(check.stamp.changed)));
    return std::chrono::system_clock::now() - changed >= ChangeTimeCoarseness;
}

bool FileMemory::IsLastKnown(const std::string& start, std::uintmax_t length) const {
    return lastKnown && lastKnown->length == length &&
           start.compare(0, lastKnown->start.size(), lastKnown->start) == 0;
}

std::optional<ZipLogNotice::AnotherUsersFile> FileMemory::WhoseFile(const FileWriters& writers) {
    if (writers.ownerIsThisUser) {
        toldOwner.reset();
    } else if (toldOwner != writers.owner) {
        toldOwner = writers.owner;
        return ZipLogNotice::AnotherUsersFile{writers.owner};
    }
    return std::nullopt;
}
