#include "catalogue/file_memory.h"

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
