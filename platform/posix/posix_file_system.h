#pragma once

#include "platform/shared/marking_file_system.h"

// Files through the POSIX calls, with replacement by write, flush and rename
// (or by a write over the file, flushed), and new files by copy, flush and
// hard link.
class PosixFileSystem : public MarkingFileSystem {
public:
    FileCheck Check(const std::string& name) const override;
    FileTies TiesOf(const std::string& name) const override;
    std::optional<std::string> ReadFromStart(const std::string& name, const TakeBlock& take,
                                             FileWriters* writers) const override;
    std::string ContentName(const std::string& name) const override;
    std::string FullName(const std::string& name) const override;
    bool Remove(const std::string& name) override;
    std::optional<std::string> ReplaceWhole(const std::string& name,
                                            std::string_view bytes) override;
    std::optional<std::string> ReplaceWholeAs(const std::string& name, std::string_view bytes,
                                              const FileWriters& whenRead) override;
    InPlaceWrite RewriteInPlace(const std::string& name, std::string_view bytes,
                                const std::string& copy) override;
    SaveLockRequest LockForSaving(const std::string& name, std::chrono::milliseconds wait) override;
    NewFile WriteNewFile(const std::string& name, std::string_view bytes,
                         const FileWriters& whenRead) override;
    bool AreOneFile(const std::string& name, const std::string& other) const override;
    NewFile CopyToNewFile(const std::string& from, const std::string& name) override;
    NewFile KeepBeforeReplacing(const std::string& from, const std::string& name) override;

protected:
    std::vector<FoundMark> ListFolder(const std::string& name, const std::string& target,
                                      FolderLook look) override;
    std::optional<std::string> PutBackFrom(const std::string& target,
                                           const FoundMark& found) override;
    std::string NameMarkedCopy(const FoundMark& found, const std::string& target) override;
    void RemoveMark(const FoundMark& found) override;
};
