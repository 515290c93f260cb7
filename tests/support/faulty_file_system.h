#pragma once

#include "platform/file_system.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>

// The platform's own files, except that new files and replacements can be
// made to fail as on a full disk, whoever runs the test.
class FaultyFileSystem : public FileSystem {
public:
    FileCheck Check(const std::string& name) const override { return real_->Check(name); }
    FileTies TiesOf(const std::string& name) const override { return real_->TiesOf(name); }
    std::optional<std::string> ReadFromStart(const std::string& name, const TakeBlock& take,
                                             FileWriters* writers) const override {
        if (!unreadableFrom) {
            return real_->ReadFromStart(name, take, writers);
        }
        // The bytes before the unreadable tail are handed on; a reader that
        // wants more meets the error that a damaged disk gives.
        std::size_t offset = 0;
        bool intoTheTail = false;
        const std::optional<std::string> problem = real_->ReadFromStart(
            name,
            [&](std::string_view block) {
                const std::size_t readable = *unreadableFrom - std::min(offset, *unreadableFrom);
                offset += block.size();
                if (block.size() <= readable) {
                    return take(block);
                }
                intoTheTail = readable == 0 || take(block.substr(0, readable));
                return false;
            },
            writers);
        return intoTheTail ? std::optional<std::string>("Input/output error") : problem;
    }
    std::string ContentName(const std::string& name) const override {
        return real_->ContentName(name);
    }
    std::string FullName(const std::string& name) const override { return real_->FullName(name); }
    bool Remove(const std::string& name) override { return real_->Remove(name); }
    std::optional<std::string> ReplaceWhole(const std::string& name,
                                            std::string_view bytes) override {
        return ReplaceWholeAs(name, bytes, {});
    }
    std::optional<std::string> ReplaceWholeAs(const std::string& name, std::string_view bytes,
                                              const FileWriters& whenRead) override {
        if (replacementsFail) {
            return "No space left on device";
        }
        if (beforeReplacing) {
            beforeReplacing();
        }
        const std::optional<std::string> problem = real_->ReplaceWholeAs(name, bytes, whenRead);
        return failsAfterWriting && !problem ? std::optional<std::string>("Input/output error")
                                             : problem;
    }
    InPlaceWrite RewriteInPlace(const std::string& name, std::string_view bytes,
                                const std::string& copy) override {
        if (replacementsFail) {
            return {"No space left on device", false};
        }
        if (writesOverTear) { // room made with zero bytes, the write stopped before it began
            std::ofstream(name, std::ios::binary | std::ios::app)
                << std::string(bytes.size(), '\0');
            return {"Input/output error", true};
        }
        InPlaceWrite written = real_->RewriteInPlace(name, bytes, copy);
        if (failsAfterWriting && !written.problem) {
            written.problem = "Input/output error";
        }
        return written;
    }
    SaveLockRequest LockForSaving(const std::string& name,
                                  std::chrono::milliseconds wait) override {
        if (onLockRequested) {
            onLockRequested();
        }
        return real_->LockForSaving(name, wait);
    }
    NewFile WriteNewFile(const std::string& name, std::string_view bytes,
                         const FileWriters& whenRead) override {
        BeforeNewFile(name);
        if (newFilesFail || replacementsFail) {
            return {NewFile::Outcome::Failed, "No space left on device"};
        }
        if (newNamesTaken) {
            return {NewFile::Outcome::NameTaken, {}};
        }
        return real_->WriteNewFile(name, bytes, whenRead);
    }
    bool AreOneFile(const std::string& name, const std::string& other) const override {
        return real_->AreOneFile(name, other);
    }
    NewFile CopyToNewFile(const std::string& from, const std::string& name) override {
        BeforeNewFile(name);
        if (newFilesFail) {
            return {NewFile::Outcome::Failed, "No space left on device"};
        }
        return real_->CopyToNewFile(from, name);
    }
    NewFile KeepBeforeReplacing(const std::string& from, const std::string& name) override {
        BeforeNewFile(name);
        if (newFilesFail) {
            return {NewFile::Outcome::Failed, "No space left on device"};
        }
        return real_->KeepBeforeReplacing(from, name);
    }
    void RemoveDebris(const std::string& name) override { real_->RemoveDebris(name); }
    std::optional<UnfinishedWrite>
    PutBackUnfinishedWrite(const std::string& name,
                           const std::function<KeptBackup()>& keepCurrent) override {
        return real_->PutBackUnfinishedWrite(name, keepCurrent);
    }
    std::vector<std::string> EndUnfinishedWrites(const std::string& name) override {
        return real_->EndUnfinishedWrites(name);
    }

    std::optional<std::size_t> unreadableFrom; // reading from this byte on fails
    bool newFilesFail = false;
    bool replacementsFail = false;
    bool writesOverTear = false; // a write over a file tears it, and so does writing it back
    // A write or a replacement is done, then reported as failed, as close()
    // or the flush of the folder may report it.
    bool failsAfterWriting = false;
    bool newNamesTaken = false;            // a new file's name is taken, and gone again, every time
    std::function<void()> onLockRequested; // as a save asks for the writers' lock
    std::function<void()> beforeReplacing; // as a save is about to rename its new file in place
    std::function<void(const std::string& name)>
        beforeNewFile; // as a file is made under a new name

private:
    void BeforeNewFile(const std::string& name) {
        if (beforeNewFile) {
            beforeNewFile(name);
        }
    }

    std::unique_ptr<FileSystem> real_ = CreateFileSystem();
};
