#include "platform/posix/posix_file_system.h"

#include "catalogue/backup_names.h"
#include "platform/posix/file_names.h"
#include "platform/posix/file_writers.h"
#include "platform/posix/writers_lock.h"
#include "platform/shared/unfinished_write.h"
#include "platform/temporary_names.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

std::string Reason(int error) {
    return std::strerror(error);
}

constexpr const char* NotAPlainFile = "It is not a plain file";
constexpr const char* ReadOnly = "it is read-only";

bool WriteAll(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(descriptor, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// The mode a new file gets from the process's umask, read without changing
// it: setting it to read it would race with the threads of the desktop.
mode_t NewFileMode() {
    std::FILE* status = std::fopen("/proc/self/status", "re");
    unsigned mask = 0;
    bool found = false;
    if (status != nullptr) {
        char line[256];
        while (!found && std::fgets(line, sizeof line, status) != nullptr) {
            found = std::sscanf(line, "Umask: %o", &mask) == 1;
        }
        std::fclose(status);
    }
    if (!found) {
        mask = umask(022);
        umask(static_cast<mode_t>(mask));
    }
    return static_cast<mode_t>(0666 & ~mask);
}

// A new file beside the target, named so that no two saves share one, that
// no one can take the name first, and that its machine and process can be
// told from the name: ".NAME.tarnwell-save-MACHINE-PID-RANDOM". A name that is
// taken is given up for another. Only its owner may open it until it is
// given its mode: another user could otherwise open it first and keep
// reading what is written later.
int CreateTemporaryBeside(const std::string& target, std::string& temporaryName) {
    const std::string machine = ThisMachine();
    // Names taken by chance are never this many in a row: only a fault
    // (a folder that lies about what it holds) would end the loop.
    for (int attempt = 0; attempt < 64; ++attempt) {
        temporaryName = FolderOf(target) + "/." + BaseNameOf(target) +
                        TemporaryEnding(machine, static_cast<unsigned long>(getpid()));
        const int descriptor =
            open(temporaryName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (descriptor >= 0 || errno != EEXIST) {
            return descriptor;
        }
    }
    errno = EEXIST;
    return -1;
}

// What it takes to make a new file in the folder of target, naming the
// folder when the folder is what refuses.
std::string CreationProblem(const std::string& target, int error) {
    if (error == EACCES || error == EPERM || error == EROFS) {
        return "the folder \"" + CanonicalName(FolderOf(target)) +
               "\" cannot be written: " + Reason(error);
    }
    return Reason(error);
}

// Gives a new file the owner and the group of the file it stands in for,
// as far as the system lets this process: root may give it any owner, and
// anyone the group of the old file when it is one of the user's groups.
// Before the mode is set: a change of owner clears the set-ID bits. False
// when the file could not be given that owner.
bool KeepOwner(int descriptor, const struct stat& from) {
    if (from.st_uid == geteuid() && from.st_gid == getegid()) {
        return true;
    }
    if (fchown(descriptor, from.st_uid, from.st_gid) == 0) {
        return true;
    }
    const int error = errno;
    [[maybe_unused]] const int groupKept = fchown(descriptor, static_cast<uid_t>(-1), from.st_gid);
    errno = error;
    return false;
}

// Fills a new temporary file beside the target through fill and flushes it
// to disk. Returns its name, or the reason it failed; a failed one is
// removed.
std::optional<std::string> WriteTemporary(const std::string& target,
                                          const std::function<bool(int)>& fill,
                                          const struct stat* modeFrom, std::string& problem) {
    std::string temporaryName;
    const int descriptor = CreateTemporaryBeside(target, temporaryName);
    if (descriptor < 0) {
        problem = CreationProblem(target, errno);
        return std::nullopt;
    }
    const mode_t mode = modeFrom != nullptr ? modeFrom->st_mode & 07777 : NewFileMode();
    if (modeFrom != nullptr) {
        KeepOwner(descriptor, *modeFrom);
    }
    bool written = fchmod(descriptor, mode) == 0 && fill(descriptor) && fsync(descriptor) == 0;
    int error = errno;
    if (close(descriptor) != 0 && written) {
        written = false;
        error = errno;
    }
    if (!written) {
        unlink(temporaryName.c_str());
        problem = Reason(error);
        return std::nullopt;
    }
    return temporaryName;
}

// Gives the new file the access control list of the one it replaces, so
// that a save changes no one's access: the list's mask is the mode's group
// bits, which the new file has already. False when it has one that could
// not be given.
bool KeepAccessList(const std::string& file, int descriptor) {
    constexpr const char* AccessList = "system.posix_acl_access";
    std::vector<char> list(65536);
    const ssize_t size = getxattr(file.c_str(), AccessList, list.data(), list.size());
    if (size < 0) {
        return errno == ENODATA || errno == ENOTSUP || errno == EOPNOTSUPP;
    }
    return fsetxattr(descriptor, AccessList, list.data(), static_cast<std::size_t>(size), 0) == 0;
}

// Copies the bytes from offset up to end from one descriptor to the same
// place in the other.
bool CopyRange(int from, int to, off_t offset, off_t end) {
    if (lseek(from, offset, SEEK_SET) != offset || lseek(to, offset, SEEK_SET) != offset) {
        return false;
    }
    char block[65536];
    while (offset < end) {
        const ssize_t got = read(
            from, block, static_cast<std::size_t>(std::min<off_t>(sizeof block, end - offset)));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return got == 0; // the file became shorter meanwhile
        }
        if (!WriteAll(to, {block, static_cast<std::size_t>(got)})) {
            return false;
        }
        offset += got;
    }
    return true;
}

// Copies a file of this length from one descriptor to the other, its holes
// left as holes: a sparse file of gigabytes costs only the bytes it holds.
bool CopyAll(int from, int to, off_t length) {
    for (off_t offset = 0; offset < length;) {
        off_t data = lseek(from, offset, SEEK_DATA);
        if (data < 0 && errno == ENXIO) {
            break; // a hole to the end
        }
        off_t hole = data < 0 ? length : lseek(from, data, SEEK_HOLE);
        if (data < 0) {
            data = offset; // a file system that cannot tell: all of it is data
        }
        hole = hole < 0 ? length : std::min(hole, length);
        if (!CopyRange(from, to, data, hole)) {
            return false;
        }
        offset = hole;
    }
    return ftruncate(to, length) == 0;
}

bool IsInGroup(gid_t group) {
    if (group == getegid()) {
        return true;
    }
    const int count = getgroups(0, nullptr);
    std::vector<gid_t> groups(static_cast<std::size_t>(std::max(count, 0)));
    return count > 0 && getgroups(count, groups.data()) == count &&
           std::find(groups.begin(), groups.end(), group) != groups.end();
}

// Whether root can give a file beside target this owner and group, tried
// on a new file that goes at once: a share that maps root to nobody, or a
// user namespace, refuses what root may give elsewhere.
bool RootCanGiveOwner(const std::string& target, const struct stat& status) {
    std::string trial;
    const int descriptor = CreateTemporaryBeside(target, trial);
    if (descriptor < 0) {
        return true; // the save itself finds that the folder refuses, and says so
    }
    const bool given = KeepOwner(descriptor, status);
    unlink(trial.c_str());
    close(descriptor);
    return given;
}

// Whether KeepOwner can give a new file this file's owner and group: root
// may give any, where the system lets it, anyone else only their own and a
// group of theirs.
bool OwnerPassesToNewFile(const std::string& target, const struct stat& status) {
    if (geteuid() == 0) {
        return (status.st_uid == 0 && status.st_gid == getegid()) ||
               RootCanGiveOwner(target, status);
    }
    return status.st_uid == geteuid() && IsInGroup(status.st_gid);
}

// Whether the permissions let this process write the file: a file whose
// mode has no write bit at all is read-only even for root.
bool PermitsWriting(const std::string& name, const struct stat& status) {
    return (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 &&
           (access(name.c_str(), W_OK) == 0 || errno == EROFS);
}

// Makes a rename or a new name in the folder durable: without it a power cut
// could bring back the folder as it was, and with it the older file. The
// error when it could not, 0 when it did.
int FlushFolder(const std::string& folder) {
    const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        return errno;
    }
    const int flushed = fsync(descriptor) == 0 ? 0 : errno;
    close(descriptor);
    return flushed;
}

// Opens the named file for reading only when it is a plain file. The open
// itself never waits: a pipe or a device put in its place, even between a
// look-up and the open, could otherwise hold the program for good. What is
// checked is the open file, not the name, and status is what that look at it
// found. A link put in place of the name since it was found is not followed.
int OpenPlainFileForReading(const std::string& name, std::string& problem, struct stat& status) {
    const int descriptor =
        open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK);
    if (descriptor < 0) {
        problem = Reason(errno);
        return -1;
    }
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        problem = S_ISREG(status.st_mode)   ? Reason(errno)
                  : S_ISDIR(status.st_mode) ? "It is a folder"
                                            : NotAPlainFile;
        close(descriptor);
        return -1;
    }
    const int flags = fcntl(descriptor, F_GETFL);
    if (flags < 0 || fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        problem = Reason(errno);
        close(descriptor);
        return -1;
    }
    return descriptor;
}

bool ProcessIsGone(pid_t process) {
    return kill(process, 0) != 0 && errno == ESRCH;
}

// The process of this machine that made a hidden temporary file of a save
// of one of these names, going by its name; none for any other name, and for
// another machine's: its process numbers mean nothing here.
std::optional<pid_t> TemporaryOwner(std::string_view entry, const std::set<std::string>& names,
                                    const std::string& machine) {
    const std::optional<TemporaryName> parsed = ParseTemporaryName(entry);
    if (!parsed || parsed->machine != machine || parsed->madeFor.empty() ||
        parsed->madeFor.front() != '.') {
        return std::nullopt;
    }
    const std::string_view madeFor = parsed->madeFor.substr(1);
    const bool ours = std::any_of(names.begin(), names.end(), [&](const std::string& name) {
        return IsWrittenBySaveOf(madeFor, name);
    });
    return ours ? std::optional<pid_t>(static_cast<pid_t>(parsed->process)) : std::nullopt;
}

// The owner a save may have given what it left: the user running it, or
// the owner of the catalogue, which root gives each new file before the
// rename. Anyone else's file of such a name is no leftover of these saves.
// The catalogue is looked at only for an entry that the user does not own:
// a save's listing most often finds none.
class SaversOwners {
public:
    explicit SaversOwners(std::string target) : target_(std::move(target)) {}

    bool Include(uid_t owner) const {
        if (owner == user_) {
            return true;
        }
        if (!catalogue_) {
            struct stat status {};
            catalogue_ = stat(target_.c_str(), &status) == 0 ? std::optional<uid_t>(status.st_uid)
                                                             : std::nullopt;
        }
        return owner == *catalogue_;
    }

private:
    std::string target_;
    uid_t user_ = geteuid();
    mutable std::optional<std::optional<uid_t>> catalogue_;
};

// A leftover of these saves: a plain file, not a link, with an owner a save
// gives. In a shared folder the same name may be another user's, or another
// user's link to a file of this one.
bool IsSaversPlainFile(int folder, const char* entry, const SaversOwners& owners) {
    struct stat status {};
    return fstatat(folder, entry, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode) &&
           owners.Include(status.st_uid);
}

// The open file under a new name, as a second name of the file itself:
// linked through the descriptor, so that it is the file checked, whatever
// the name it was opened by holds now.
NewFile LinkToNewName(int source, const std::string& name) {
    const std::string opened = "/proc/self/fd/" + std::to_string(source);
    if (linkat(AT_FDCWD, opened.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) != 0) {
        return errno == EEXIST ? NewFile{NewFile::Outcome::NameTaken, {}}
                               : NewFile{NewFile::Outcome::Failed, CreationProblem(name, errno)};
    }
    FlushFolder(FolderOf(name));
    return {NewFile::Outcome::Written, {}};
}

// A temporary file, whole and flushed, under a name that nothing has yet.
// A hard link, unlike a rename, never replaces what has the name already.
NewFile GiveNewName(const std::string& temporaryName, const std::string& name) {
    const bool linked = link(temporaryName.c_str(), name.c_str()) == 0;
    const int error = errno;
    unlink(temporaryName.c_str());
    if (!linked) {
        return error == EEXIST ? NewFile{NewFile::Outcome::NameTaken, {}}
                               : NewFile{NewFile::Outcome::Failed, CreationProblem(name, error)};
    }
    FlushFolder(FolderOf(name));
    return {NewFile::Outcome::Written, {}};
}

// A copy of the open file under a new name, made whole beside it first.
NewFile CopyToNewName(int source, const struct stat& original, const std::string& name) {
    std::string problem;
    const std::optional<std::string> temporaryName = WriteTemporary(
        name, [&](int descriptor) { return CopyAll(source, descriptor, original.st_size); },
        &original, problem);
    if (!temporaryName) {
        return {NewFile::Outcome::Failed, problem};
    }
    return GiveNewName(*temporaryName, name);
}

// Opens the file that a name leads to for keeping it under a new name, and
// hands it to keep.
NewFile KeepOpenFile(const std::string& from,
                     const std::function<NewFile(int, const struct stat&)>& keep) {
    std::string whyNot;
    const std::optional<std::string> origin = ResolveLinks(from, whyNot);
    if (!origin) {
        return {NewFile::Outcome::Failed, whyNot};
    }
    struct stat original {};
    const int source = OpenPlainFileForReading(*origin, whyNot, original);
    if (source < 0) {
        return {NewFile::Outcome::Failed, whyNot};
    }
    NewFile kept = keep(source, original);
    close(source);
    return kept;
}

// Makes room in the open file for this many bytes without making it longer,
// so that a process killed right after leaves the file's bytes as they were:
// on a full disk it fails before any byte changes. A file system that cannot
// reserve room (without writing zero bytes past the end, as posix_fallocate
// would) is written all the same: the copy puts right a write that finds no
// room.
bool ReserveRoom(int descriptor, std::size_t length) {
    if (length == 0 ||
        fallocate(descriptor, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(length)) == 0) {
        return true;
    }
    return errno == EOPNOTSUPP || errno == ENOSYS;
}

// Writes over the open file from its start and cuts it to the new length,
// with room made first. began tells whether the file may have changed.
bool WriteOver(int descriptor, std::string_view bytes, bool& began) {
    began = false;
    if (!ReserveRoom(descriptor, bytes.size())) {
        return false;
    }
    began = true;
    return lseek(descriptor, 0, SEEK_SET) == 0 && WriteAll(descriptor, bytes) &&
           ftruncate(descriptor, static_cast<off_t>(bytes.size())) == 0 && fsync(descriptor) == 0;
}

// Puts the content of the file named copy back into the open file.
bool WriteBack(int descriptor, const std::string& copy) {
    std::string problem;
    struct stat status {};
    const int source = OpenPlainFileForReading(copy, problem, status);
    if (source < 0) {
        return false;
    }
    const bool restored = CopyAll(source, descriptor, status.st_size) && fsync(descriptor) == 0;
    close(source);
    return restored;
}

// The owner, the group and the mode for a new file that stands in for one
// read before, now gone, where this process may give them: root, given the
// numbers of that file's owner.
bool OwnerGiven(const FileWriters& whenRead, struct stat& status) {
    unsigned owner = 0;
    unsigned group = 0;
    if (geteuid() != 0 ||
        std::sscanf(whenRead.ownerNumbers.c_str(), "%u:%u", &owner, &group) != 2) {
        return false;
    }
    status = {};
    status.st_uid = owner;
    status.st_gid = group;
    status.st_mode = NewFileMode();
    return true;
}

bool HardLinksAreProtected() {
    std::FILE* setting = std::fopen("/proc/sys/fs/protected_hardlinks", "re");
    int protectedLinks = 0;
    if (setting != nullptr) {
        if (std::fscanf(setting, "%d", &protectedLinks) != 1) {
            protectedLinks = 0;
        }
        std::fclose(setting);
    }
    return protectedLinks == 1;
}

// The names of the file that no one but a user who may write it could have
// made. Where the system does not protect hard links, anyone may give a
// file of the user's a second name in a folder they may write, "ziplog.ini"
// in a shared folder among them: there, its other names count for nothing.
unsigned NamesOfItsWriters(const std::string& file, const struct stat& status) {
    if (status.st_nlink <= 1 || HardLinksAreProtected()) {
        return static_cast<unsigned>(status.st_nlink);
    }
    const int folder = open(FolderOf(file).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        return 1;
    }
    const FileWriters writers = WritersOf(folder);
    close(folder);
    const bool theUsersAlone = writers.ownerIsThisUser && writers.others.empty();
    return theUsersAlone ? static_cast<unsigned>(status.st_nlink) : 1;
}

// Opens the file for writing over it where it is, unless it is read-only;
// the caller holds the writers' lock (LockForSaving). Opened without waiting and without following
// a link, as every read is, and checked as the file that was opened. On failure, problem says why
// in plain words.
int OpenForWritingOver(const ResolvedName& target, std::string& problem) {
    if (target.lookError == 0 && S_ISREG(target.status.st_mode) &&
        !PermitsWriting(target.path, target.status)) {
        problem = ReadOnly;
        return -1;
    }
    const int descriptor =
        open(target.path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK);
    if (descriptor < 0) {
        problem = Reason(errno);
        return -1;
    }
    struct stat status {};
    if (fstat(descriptor, &status) != 0) {
        problem = Reason(errno);
    } else if (!S_ISREG(status.st_mode)) {
        problem = NotAPlainFile;
    }
    if (!problem.empty()) {
        close(descriptor);
        return -1;
    }
    return descriptor;
}

// Gives the copy of a file about to be written over the second name that
// marks the write unfinished, flushed before the first byte changes. None
// where the copy cannot have a second name (a file system without hard
// links): the write goes on unmarked, the copy named in any failure.
std::optional<std::string> MarkUnfinished(const std::string& copy) {
    const std::string machine = ThisMachine();
    for (int attempt = 0; attempt < 64; ++attempt) {
        const std::string marker =
            FolderOf(copy) + "/." + BaseNameOf(copy) +
            TemporaryEnding(machine, static_cast<unsigned long>(getpid()), UnfinishedWriteMark);
        if (link(copy.c_str(), marker.c_str()) == 0) {
            FlushFolder(FolderOf(copy));
            return marker;
        }
        if (errno != EEXIST) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// The name of a file called base in the folder of target, as a name relative
// to the same place as target's: "ziplog.ini.bak" beside "ziplog.ini".
std::string Beside(const std::string& target, std::string_view base) {
    const std::size_t slash = target.rfind('/');
    return (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) +
           std::string(base);
}

// The mark of an unfinished write over target that an entry of its folder
// is, when the process that wrote it has ended: a process of this machine
// (or, with anyMachine, of any, whose end a holder of the writers' lock
// knows), and a mark with an owner a save gives, made for one of its
// backups.
std::optional<FoundMark> MarkOf(int folder, const char* entry, const std::string& target,
                                const std::string& machine, const SaversOwners& owners,
                                bool anyMachine) {
    const std::string base = BaseNameOf(target);
    const std::optional<TemporaryName> parsed = ParseTemporaryName(entry, UnfinishedWriteMark);
    const bool ofThisMachine = parsed && parsed->machine == machine;
    if (!parsed || (!ofThisMachine && !anyMachine) || parsed->madeFor.size() <= base.size() + 1 ||
        parsed->madeFor.front() != '.' || !IsWrittenBySaveOf(parsed->madeFor.substr(1), base)) {
        return std::nullopt;
    }
    struct stat status {};
    if (fstatat(folder, entry, &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode) ||
        !owners.Include(status.st_uid) ||
        (ofThisMachine && !ProcessIsGone(static_cast<pid_t>(parsed->process)))) {
        return std::nullopt;
    }
    return FoundMark{Beside(target, entry), Beside(target, parsed->madeFor.substr(1)),
                     static_cast<std::uint64_t>(status.st_ctime)};
}

// Removes a leftover of a save of one of these names that a process of this
// machine, ended since, left in the folder.
void RemoveIfDebris(int folder, const char* entry, const std::set<std::string>& names,
                    const std::string& machine, const SaversOwners& owners) {
    const std::optional<pid_t> owner = TemporaryOwner(entry, names, machine);
    if (owner && IsSaversPlainFile(folder, entry, owners) && ProcessIsGone(*owner)) {
        unlinkat(folder, entry, 0);
    }
}

} // namespace

FileCheck PosixFileSystem::Check(const std::string& name) const {
    std::string problem;
    const std::optional<ResolvedName> resolved = ResolveLinksLooking(name, problem);
    if (!resolved) {
        return {FileCheck::Kind::Inaccessible, 0, false, false, problem, {}};
    }
    if (resolved->lookError == ENOENT || resolved->lookError == ENOTDIR) {
        return {FileCheck::Kind::Absent, 0, false, false, {}, {}};
    }
    if (resolved->lookError != 0) {
        return {FileCheck::Kind::Inaccessible, 0, false, false, Reason(resolved->lookError), {}};
    }
    const std::string& target = resolved->path;
    struct stat status = resolved->status;
    if (S_ISREG(status.st_mode)) {
        // Opened, as NFS revalidates a file's attributes at each open and
        // may answer a bare stat from its cache for a minute: a save by
        // another machine is seen at once. Only a file this process may
        // read opens.
        const int file = open(target.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        const bool readable = file >= 0;
        if (readable) {
            struct stat opened {};
            if (fstat(file, &opened) == 0 && S_ISREG(opened.st_mode)) {
                status = opened;
            }
            close(file);
        }
        constexpr std::int64_t NanosecondsPerSecond = 1'000'000'000;
        return {FileCheck::Kind::File,
                static_cast<std::uintmax_t>(status.st_size),
                readable,
                PermitsWriting(target, status),
                {},
                {static_cast<std::uint64_t>(status.st_dev),
                 static_cast<std::uint64_t>(status.st_ino),
                 static_cast<std::int64_t>(status.st_ctim.tv_sec) * NanosecondsPerSecond +
                     status.st_ctim.tv_nsec}};
    }
    return {FileCheck::Kind::NotAFile,
            0,
            false,
            false,
            S_ISDIR(status.st_mode) ? "It is a folder" : NotAPlainFile,
            {}};
}

// A file whose other names anyone may have given it is replaced as before,
// whoever owns it: written over, it could be any file of the user's reach.
FileTies PosixFileSystem::TiesOf(const std::string& name) const {
    std::string problem;
    const std::optional<ResolvedName> target = ResolveLinksLooking(name, problem);
    if (!target || target->lookError != 0) {
        return {};
    }
    const struct stat& status = target->status;
    const unsigned names = NamesOfItsWriters(target->path, status);
    if (names < status.st_nlink) {
        return {};
    }
    return {names, OwnerPassesToNewFile(target->path, status)};
}

std::optional<std::string> PosixFileSystem::ReadFromStart(const std::string& name,
                                                          const TakeBlock& take,
                                                          FileWriters* writers) const {
    std::string whyNot;
    const std::optional<std::string> target = ResolveLinks(name, whyNot);
    if (!target) {
        return whyNot;
    }
    struct stat status {};
    const int descriptor = OpenPlainFileForReading(*target, whyNot, status);
    if (descriptor < 0) {
        return whyNot;
    }
    if (writers != nullptr) {
        *writers = WritersOf(descriptor, status, FolderOf(*target));
    }
    std::optional<std::string> problem;
    char block[65536];
    for (;;) {
        const ssize_t got = read(descriptor, block, sizeof block);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            problem = Reason(errno);
            break;
        }
        if (got == 0 || !take({block, static_cast<std::size_t>(got)})) {
            break;
        }
    }
    close(descriptor);
    return problem;
}

std::string PosixFileSystem::ContentName(const std::string& name) const {
    std::string problem;
    return ResolveLinks(name, problem).value_or(name);
}

std::string PosixFileSystem::FullName(const std::string& name) const {
    return CanonicalName(name);
}

bool PosixFileSystem::Remove(const std::string& name) {
    std::string problem;
    const std::optional<std::string> target = ResolveLinks(name, problem);
    return target && unlink(target->c_str()) == 0;
}

std::optional<std::string> PosixFileSystem::ReplaceWhole(const std::string& name,
                                                         std::string_view bytes) {
    return ReplaceWholeAs(name, bytes, {});
}

// Only root can give a file another's owner.
std::optional<std::string> PosixFileSystem::ReplaceWholeAs(const std::string& name,
                                                           std::string_view bytes,
                                                           const FileWriters& whenRead) {
    std::string problem;
    const std::optional<ResolvedName> resolved = ResolveLinksLooking(name, problem);
    if (!resolved) {
        return problem;
    }
    const std::string& target = resolved->path;
    struct stat existing = resolved->status;
    const bool keepMode = resolved->lookError == 0 && S_ISREG(existing.st_mode);
    if (keepMode && !PermitsWriting(target, existing)) {
        return ReadOnly;
    }
    const bool ownerGiven = !keepMode && OwnerGiven(whenRead, existing);
    const std::optional<std::string> temporaryName = WriteTemporary(
        target,
        [&](int descriptor) {
            return (!keepMode || KeepAccessList(target, descriptor)) && WriteAll(descriptor, bytes);
        },
        keepMode || ownerGiven ? &existing : nullptr, problem);
    if (!temporaryName) {
        return problem;
    }
    // Told rather than made root's, should root fail to give it its owner
    // after all, where TiesOf found that it could.
    struct stat made {};
    if (keepMode && geteuid() == 0 &&
        (stat(temporaryName->c_str(), &made) != 0 || made.st_uid != existing.st_uid)) {
        unlink(temporaryName->c_str());
        return std::string("its owner could not be kept");
    }
    if (rename(temporaryName->c_str(), target.c_str()) != 0) {
        const int error = errno;
        unlink(temporaryName->c_str());
        return Reason(error);
    }
    // Told, though the file is replaced: a power cut now could bring back
    // the old one.
    if (const int error = FlushFolder(FolderOf(target)); error != 0) {
        return "the folder could not be flushed to disk after the rename: " + Reason(error);
    }
    return std::nullopt;
}

InPlaceWrite PosixFileSystem::RewriteInPlace(const std::string& name, std::string_view bytes,
                                             const std::string& copy) {
    std::string problem;
    const std::optional<ResolvedName> target = ResolveLinksLooking(name, problem);
    if (!target) {
        return {problem, false};
    }
    const int descriptor = OpenForWritingOver(*target, problem);
    if (descriptor < 0) {
        return {problem, false};
    }
    // Only a process that dies midway leaves the mark: a write that fails
    // is told by this one.
    const std::optional<std::string> marker = MarkUnfinished(copy);
    InPlaceWrite written;
    bool began = false;
    if (!WriteOver(descriptor, bytes, began)) {
        written.problem = Reason(errno);
        written.partWritten = began && !WriteBack(descriptor, copy);
    }
    if (close(descriptor) != 0 && !written.problem) {
        written.problem = Reason(errno);
    }
    if (marker) {
        unlink(marker->c_str());
    }
    return written;
}

SaveLockRequest PosixFileSystem::LockForSaving(const std::string& name,
                                               std::chrono::milliseconds wait) {
    std::string problem;
    const std::optional<ResolvedName> target = ResolveLinksLooking(name, problem);
    if (!target) {
        return {SaveLockRequest::Outcome::Failed, nullptr, problem};
    }
    // The mode binds root too; the rest of what PermitsWriting asks the open
    // for writing that takes the lock asks again, and is not asked twice.
    const bool plainFile = target->lookError == 0 && S_ISREG(target->status.st_mode);
    if (plainFile && (target->status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        return {SaveLockRequest::Outcome::Failed, nullptr, ReadOnly};
    }
    return LockFileForSaving(target->path, plainFile, wait);
}

NewFile PosixFileSystem::WriteNewFile(const std::string& name, std::string_view bytes,
                                      const FileWriters& whenRead) {
    std::string problem;
    const std::optional<std::string> target = ResolveLinks(name, problem);
    if (!target) {
        return {NewFile::Outcome::Failed, problem};
    }
    struct stat owner {};
    const bool ownerGiven = OwnerGiven(whenRead, owner);
    const std::optional<std::string> temporaryName = WriteTemporary(
        *target, [&](int descriptor) { return WriteAll(descriptor, bytes); },
        ownerGiven ? &owner : nullptr, problem);
    if (!temporaryName) {
        return {NewFile::Outcome::Failed, problem};
    }
    return GiveNewName(*temporaryName, *target);
}

bool PosixFileSystem::AreOneFile(const std::string& name, const std::string& other) const {
    struct stat first {};
    struct stat second {};
    return stat(name.c_str(), &first) == 0 && stat(other.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

NewFile PosixFileSystem::CopyToNewFile(const std::string& from, const std::string& name) {
    return KeepOpenFile(from, [&](int source, const struct stat& original) {
        return CopyToNewName(source, original, name);
    });
}

// A file of one name takes the new name as its second, and no byte is
// copied; the replacement that follows gives the first name a new file. A
// file that has other names already is copied: those names go on sharing the
// file that is replaced, and so would the backup.
NewFile PosixFileSystem::KeepBeforeReplacing(const std::string& from, const std::string& name) {
    return KeepOpenFile(from, [&](int source, const struct stat& original) {
        if (original.st_nlink == 1) {
            NewFile linked = LinkToNewName(source, name);
            if (linked.outcome != NewFile::Outcome::Failed) {
                return linked;
            }
        }
        return CopyToNewName(source, original, name);
    });
}

// One listing of each folder: a name that is a link to a file elsewhere
// leaves debris beside both.
std::vector<FoundMark> PosixFileSystem::ListFolder(const std::string& name,
                                                   const std::string& target, FolderLook look) {
    const std::set<std::string> names = {BaseNameOf(name), BaseNameOf(target)};
    const std::string machine = ThisMachine();
    const SaversOwners owners(target);
    std::set<std::string> folders = {FolderOf(target)};
    if (look.removeDebris) {
        folders.insert(FolderOf(name));
    }
    std::vector<FoundMark> marks;
    for (const std::string& folder : folders) {
        DIR* listing = opendir(folder.c_str());
        if (listing == nullptr) {
            continue;
        }
        const bool holdsContent = folder == FolderOf(target);
        while (const dirent* entry = readdir(listing)) {
            if (look.removeDebris) {
                RemoveIfDebris(dirfd(listing), entry->d_name, names, machine, owners);
            }
            if (!holdsContent) {
                continue;
            }
            if (std::optional<FoundMark> mark = MarkOf(dirfd(listing), entry->d_name, target,
                                                       machine, owners, look.anyMachine)) {
                marks.push_back(std::move(*mark));
            }
        }
        closedir(listing);
    }
    return marks;
}

// The marked copy keeps the name it was made with, which the user is told:
// given it again when that name has gone since. The mark's own name when
// the copy can have no other.
std::string PosixFileSystem::NameMarkedCopy(const FoundMark& found, const std::string& target) {
    struct stat marker {};
    struct stat copy {};
    const bool stays = lstat(found.marker.c_str(), &marker) == 0 &&
                       lstat(found.copy.c_str(), &copy) == 0 && marker.st_dev == copy.st_dev &&
                       marker.st_ino == copy.st_ino;
    if (stays || link(found.marker.c_str(), found.copy.c_str()) == 0) {
        return found.copy;
    }
    std::string spare = SpareBackupOf(target);
    if (link(found.marker.c_str(), spare.c_str()) == 0) {
        return spare;
    }
    return found.marker;
}

void PosixFileSystem::RemoveMark(const FoundMark& found) {
    unlink(found.marker.c_str());
}

std::optional<std::string> PosixFileSystem::PutBackFrom(const std::string& target,
                                                        const FoundMark& found) {
    ResolvedName looked{target, 0, {}};
    if (stat(target.c_str(), &looked.status) != 0) {
        looked.lookError = errno;
    }
    std::string whyNot;
    const int descriptor = OpenForWritingOver(looked, whyNot);
    if (descriptor < 0) {
        return whyNot;
    }
    std::optional<std::string> problem;
    if (!WriteBack(descriptor, found.marker)) {
        problem = Reason(errno);
    }
    if (close(descriptor) != 0 && !problem) {
        problem = Reason(errno);
    }
    return problem;
}

std::unique_ptr<FileSystem> CreateFileSystem() {
    // Past a file-size limit (ulimit -f) a write is to fail with EFBIG and
    // the save be reported, not the program be killed mid-save.
    std::signal(SIGXFSZ, SIG_IGN);
    return std::make_unique<PosixFileSystem>();
}
