#pragma once

#include "platform/file_system.h"
#include "platform/shared/unfinished_write.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

// A file system whose writes over a file mark their copy while they last,
// wired alike on both desktops: a start lists the catalogue's folder once,
// for what killed saves left and for a mark to put back; a save lists it
// once, for the marks it ends. Each runtime says how its folder is listed
// and how a mark's copy is named, written back and unmarked.
class MarkingFileSystem : public FileSystem {
public:
    // Notes the marks the listing passed, for the put back that follows.
    void RemoveDebris(const std::string& name) final {
        marksAtStart_.emplace(name, ListFolder(name, ContentName(name), {true, false}));
    }

    std::optional<UnfinishedWrite>
    PutBackUnfinishedWrite(const std::string& name,
                           const std::function<KeptBackup()>& keepCurrent) final {
        std::vector<FoundMark> marks;
        if (marksAtStart_ && marksAtStart_->first == name) {
            marks = std::move(marksAtStart_->second);
        } else {
            marks = ListFolder(name, ContentName(name), {false, false});
        }
        marksAtStart_.reset();
        if (marks.empty()) {
            return std::nullopt; // nothing more to look up
        }
        const std::string target = ContentName(name);
        return PutBackFromMark(
            LatestMark(marks), [&] { return LockForSaving(name, PutBackLockWait); }, keepCurrent,
            [&](const FoundMark& found) { return PutBackFrom(target, found); },
            [&](const FoundMark& found) { return NameMarkedCopy(found, target); },
            [&](const FoundMark& found) { RemoveMark(found); });
    }

    std::vector<std::string> EndUnfinishedWrites(const std::string& name) final {
        marksAtStart_.reset();
        const std::string target = ContentName(name);
        return EndMarks(
            ListFolder(name, target, {false, true}),
            [&](const FoundMark& found) { return NameMarkedCopy(found, target); },
            [&](const FoundMark& found) { RemoveMark(found); });
    }

protected:
    // What one listing looks for.
    struct FolderLook {
        // Also removes what this machine's saves of the file left when
        // their process ended, from the folders of its name and its content.
        bool removeDebris = false;
        // Marks of any machine's processes, whose end a holder of the
        // writers' lock knows; else only of this machine's ended ones.
        bool anyMachine = false;
    };

    // Lists the folder that holds the file's content (target, the name's
    // ContentName) once, and answers the marks of unfinished writes over it
    // that it found, with an owner a save gives, made for one of its backups.
    virtual std::vector<FoundMark> ListFolder(const std::string& name, const std::string& target,
                                              FolderLook look) = 0;

    // Writes the marked copy back over target, where it is.
    virtual std::optional<std::string> PutBackFrom(const std::string& target,
                                                   const FoundMark& found) = 0;

    // The name the marked copy is kept under (see Unmark).
    virtual std::string NameMarkedCopy(const FoundMark& found, const std::string& target) = 0;

    virtual void RemoveMark(const FoundMark& found) = 0;

private:
    // The name RemoveDebris listed the folder for, and the marks it found
    // there: this machine's, of ended processes.
    std::optional<std::pair<std::string, std::vector<FoundMark>>> marksAtStart_;
};
