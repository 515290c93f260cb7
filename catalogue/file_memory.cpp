/*
 * Tells whether the file still is what lastKnown records, by a look's stamp and length or by bytes
 * already read. A matching stamp is proof only if the recorded look came late enough after the
 * change time. WhoseFile alone changes state here, toldOwner.
 */
#include "catalogue/file_memory.h"

namespace {

bool ShowsLastKnown(const std::optional<KnownFile>& lastKnown, const FileCheck& check) {
    return lastKnown && check.kind == FileCheck::Kind::File && check.stamp.IsKnown() &&
           check.stamp == lastKnown->stamp && check.length == lastKnown->length;
}

} // namespace

bool KnownFile::IsProven() const {
    // After this window's own write lookedAt is the clock's epoch, long before the change time, so
    // this is false.
    return stamp.IsKnown() && FileMemory::IsSettled(stamp, lookedAt);
}

KnownFile::Time FileMemory::Now() {
    return std::chrono::system_clock::now();
}

// A clock behind the file server's makes every look unsettled, and so
// every file read: the safe side.
bool FileMemory::IsSettled(const FileStamp& stamp, KnownFile::Time lookedAt) {
    const auto changed = KnownFile::Time(std::chrono::duration_cast<KnownFile::Time::duration>(
        std::chrono::nanoseconds(stamp.changed)));
    // Strictly more: a change at 10 s is unsettled for a look at 12 s, settled at 12.1 s.
    return lookedAt - changed > ChangeTimeCoarseness;
}

bool FileMemory::IsUnchanged(const FileCheck& check) const {
    return ShowsLastKnown(lastKnown, check) && lastKnown->IsProven();
}

bool FileMemory::MayWaitForLaterLook(const FileCheck& check, KnownFile::Time lookedAt) const {
    return ShowsLastKnown(lastKnown, check) &&
           (lastKnown->IsProven() || !IsSettled(check.stamp, lookedAt));
}

bool FileMemory::IsLastKnown(const std::string& start, std::uintmax_t length) const {
    // A start shorter than the remembered bytes never matches; bytes beyond them are not compared.
    return lastKnown && lastKnown->length == length &&
           start.compare(0, lastKnown->start.size(), lastKnown->start) == 0;
}

std::optional<ZipLogNotice::AnotherUsersFile> FileMemory::WhoseFile(const FileWriters& writers) {
    if (writers.ownerIsThisUser) {
        // Forgotten, so that the same other owner is told of again later.
        toldOwner.reset();
    } else if (toldOwner != writers.owner) {
        toldOwner = writers.owner;
        return ZipLogNotice::AnotherUsersFile{writers.owner};
    }
    return std::nullopt;
}
