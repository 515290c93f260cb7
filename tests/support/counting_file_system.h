#pragma once

#include "platform/file_system.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

// The platform's own files, counting each call made on the catalogue's name
// by what it asks: a look, a read, a lock, a write... Its change times are
// moved a minute back, as when every look comes long after the change it
// shows; or left as they are, as when the watch looks right after a write;
// or held at the first one told, as a clock too coarse to tell two writes
// apart leaves them. afterWrite, when set, runs once Tarnwell's write is
// done: another program writing in the same moment.
class CountingFileSystem : public FileSystem {
public:
    enum class ChangeTimes { AMinuteBack, AsTheyAre, Frozen };
    ChangeTimes changeTimes = ChangeTimes::AMinuteBack;
    std::function<void()> afterWrite;
    mutable std::map<std::string, int> calls; // on "ziplog.ini", by what was asked

    int Reads() const { return CallsOf("read"); }
    int CallsOf(const std::string& what) const {
        const auto found = calls.find(what);
        return found == calls.end() ? 0 : found->second;
    }

    FileCheck Check(const std::string& name) const override {
        Count(name, "look");
        FileCheck check = real_->Check(name);
        if (check.stamp.IsKnown()) {
            switch (changeTimes) {
            case ChangeTimes::AMinuteBack:
                check.stamp.changed -= std::chrono::nanoseconds(std::chrono::minutes(1)).count();
                break;
            case ChangeTimes::AsTheyAre:
                break;
            case ChangeTimes::Frozen:
                if (!frozen_.IsKnown()) {
                    frozen_ = check.stamp;
                }
                check.stamp.changed = frozen_.changed;
                break;
            }
        }
        return check;
    }
    FileTies TiesOf(const std::string& name) const override {
        Count(name, "ties");
        return real_->TiesOf(name);
    }
    std::optional<std::string> ReadFromStart(const std::string& name, const TakeBlock& take,
                                             FileWriters* writers) const override {
        Count(name, "read");
        return real_->ReadFromStart(name, take, writers);
    }
    std::string ContentName(const std::string& name) const override {
        return real_->ContentName(name);
    }
    std::string FullName(const std::string& name) const override { return real_->FullName(name); }
    bool Remove(const std::string& name) override {
        Count(name, "remove");
        return real_->Remove(name);
    }
    std::optional<std::string> ReplaceWhole(const std::string& name,
                                            std::string_view bytes) override {
        Count(name, "write");
        return Written(real_->ReplaceWhole(name, bytes));
    }
    std::optional<std::string> ReplaceWholeAs(const std::string& name, std::string_view bytes,
                                              const FileWriters& whenRead) override {
        Count(name, "write");
        return Written(real_->ReplaceWholeAs(name, bytes, whenRead));
    }
    InPlaceWrite RewriteInPlace(const std::string& name, std::string_view bytes,
                                const std::string& copy) override {
        Count(name, "write");
        return Written(real_->RewriteInPlace(name, bytes, copy));
    }
    SaveLockRequest LockForSaving(const std::string& name,
                                  std::chrono::milliseconds wait) override {
        Count(name, "lock");
        return real_->LockForSaving(name, wait);
    }
    NewFile WriteNewFile(const std::string& name, std::string_view bytes,
                         const FileWriters& whenRead) override {
        Count(name, "write");
        return Written(real_->WriteNewFile(name, bytes, whenRead));
    }
    bool AreOneFile(const std::string& name, const std::string& other) const override {
        Count(name, "same file");
        return real_->AreOneFile(name, other);
    }
    NewFile CopyToNewFile(const std::string& from, const std::string& name) override {
        Count(from, "copy");
        return real_->CopyToNewFile(from, name);
    }
    NewFile KeepBeforeReplacing(const std::string& from, const std::string& name) override {
        Count(from, "copy");
        return real_->KeepBeforeReplacing(from, name);
    }
    void RemoveDebris(const std::string& name) override {
        Count(name, "clean-up");
        real_->RemoveDebris(name);
    }
    std::optional<UnfinishedWrite>
    PutBackUnfinishedWrite(const std::string& name,
                           const std::function<KeptBackup()>& keepCurrent) override {
        Count(name, "put back");
        return real_->PutBackUnfinishedWrite(name, keepCurrent);
    }
    std::vector<std::string> EndUnfinishedWrites(const std::string& name) override {
        Count(name, "end marks");
        return real_->EndUnfinishedWrites(name);
    }

private:
    template <typename Outcome> Outcome Written(Outcome outcome) {
        if (afterWrite) {
            std::exchange(afterWrite, nullptr)();
        }
        return outcome;
    }
    void Count(const std::string& name, const std::string& what) const {
        if (name == "ziplog.ini") {
            ++calls[what];
        }
    }

    std::unique_ptr<FileSystem> real_ = CreateFileSystem();
    mutable FileStamp frozen_;
};
