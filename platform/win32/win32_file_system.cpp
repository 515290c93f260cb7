#include "platform/win32/win32_file_system.h"

#include "catalogue/backup_names.h"
#include "platform/shared/unfinished_write.h"
#include "platform/temporary_names.h"
#include "platform/win32/file_names.h"
#include "platform/win32/file_writers.h"
#include "platform/win32/owner_given.h"
#include "platform/win32/system_words.h"
#include "platform/win32/this_machine.h"
#include "platform/win32/this_user.h"
#include "platform/win32/wide_path.h"

#include <aclapi.h>
#include <algorithm>
#include <functional>
#include <thread>
#include <windows.h>

namespace {

// Closes a handle on every way out.
class FileHandle {
public:
    explicit FileHandle(HANDLE handle) : handle_(handle) {}
    ~FileHandle() { Close(); }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return handle_; }
    bool Close() {
        const bool closed = !IsOpen() || CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
        return closed;
    }
    void Release() { handle_ = INVALID_HANDLE_VALUE; } // another owns it now

private:
    HANDLE handle_;
};

// The full path of what the path (as the wide functions take it) leads to,
// through any link, in the case the disk keeps; nothing when it cannot be
// opened.
std::optional<std::wstring> SpelledOnDisk(const std::wstring& path) {
    const FileHandle file(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    wchar_t target[MAX_PATH * 4] = {};
    const DWORD length = file.IsOpen()
                             ? GetFinalPathNameByHandleW(file.Get(), target, std::size(target),
                                                         FILE_NAME_NORMALIZED | VOLUME_NAME_DOS)
                             : 0;
    if (length == 0 || length >= std::size(target)) {
        return std::nullopt;
    }
    const std::wstring spelled(target, length);
    constexpr std::wstring_view LongPrefix = L"\\\\?\\";
    constexpr std::wstring_view LongShare = L"\\\\?\\UNC\\";
    if (spelled.rfind(LongShare, 0) == 0) {
        return L"\\\\" + spelled.substr(LongShare.size());
    }
    return spelled.rfind(LongPrefix, 0) == 0 ? spelled.substr(LongPrefix.size()) : spelled;
}

// A virus scanner, an indexer or a backup tool that holds the file open for
// a moment makes an open or a move fail with one of these: the step is tried
// again for up to two seconds before it counts as failed. The last failure's
// error stays for the caller.
template <typename Step> bool TriedWhileHeld(const Step& step, bool deniedMayBeAHold) {
    constexpr int Tries = 40;
    constexpr DWORD PauseMilliseconds = 50;
    for (int tried = 1;; ++tried) {
        if (step()) {
            return true;
        }
        const DWORD error = GetLastError();
        const bool held = error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
                          (deniedMayBeAHold && error == ERROR_ACCESS_DENIED);
        if (tried == Tries || !held) {
            return false;
        }
        Sleep(PauseMilliseconds);
    }
}

// Whether a step on the named file failed because another program has it
// open without sharing that step. A move onto a file held without sharing
// its deletion is refused as access denied, as a missing permission is: an
// open for deletion that shares everything tells the two apart.
bool HeldByAnotherProgram(const std::string& name, DWORD error) {
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) {
        return true;
    }
    if (error != ERROR_ACCESS_DENIED) {
        return false;
    }
    const HANDLE probe = CreateFileW(WidePath(name).c_str(), DELETE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (probe != INVALID_HANDLE_VALUE) {
        CloseHandle(probe);
        return false;
    }
    return GetLastError() == ERROR_SHARING_VIOLATION;
}

// Why a step on the named file failed, in plain words: the system's words
// for a hold ("Access denied", "Sharing violation") tell neither that
// another program has the file nor what it stopped.
std::string StepProblem(const std::string& name, DWORD error, const std::string& step) {
    if (HeldByAnotherProgram(name, error)) {
        return "another program has the file open and does not let it be " + step;
    }
    return SystemWords(error);
}

// Whether the open file is a file on a disk: a pipe or a device reached
// through the name could hold every read for good. The attributes alone:
// GetFileInformationByHandle also asks for the volume's serial number, which
// under Wine is a round trip to its mount manager, a millisecond or more on
// every open.
bool IsPlainDiskFile(HANDLE file) {
    FILE_ATTRIBUTE_TAG_INFO attributes{};
    return GetFileType(file) == FILE_TYPE_DISK &&
           GetFileInformationByHandleEx(file, FileAttributeTagInfo, &attributes,
                                        sizeof attributes) &&
           !(attributes.FileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Opens the named file for reading only when it is a file on a disk. What is
// checked is the open handle, not the name looked up before. On failure,
// problem says why in plain words. A file held without sharing by another
// program is waited for when asked; one that no permission lets this user
// read is told at once.
HANDLE OpenForReading(const std::string& name, std::string& problem, bool waitWhileHeld = false) {
    HANDLE file = INVALID_HANDLE_VALUE;
    const auto open = [&] {
        file = CreateFileW(WidePath(name).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        return file != INVALID_HANDLE_VALUE;
    };
    if (waitWhileHeld ? !TriedWhileHeld(open, false) : !open()) {
        problem = StepProblem(name, GetLastError(), "read");
        return file;
    }
    if (!IsPlainDiskFile(file)) {
        CloseHandle(file);
        problem = "It is not a plain file";
        return INVALID_HANDLE_VALUE;
    }
    return file;
}

bool WriteAll(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data(), chunk, &written, nullptr)) {
            return false;
        }
        bytes.remove_prefix(written);
    }
    return true;
}

// The folder a file is in, in full, for a message that names it.
std::string FolderOf(const std::string& name) {
    return Bytes(FolderOfFullPath(FullPath(Wide(name))));
}

// Why a new file could not be made beside the named one, naming the folder
// when the folder is what refuses.
std::string CreationProblem(const std::string& name, DWORD error) {
    if (error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT) {
        return "the folder \"" + FolderOf(name) + "\" cannot be written: " + SystemWords(error);
    }
    return SystemWords(error);
}

// The access rules of a file, read before a new file takes its place and
// given to that one then: rules given to the file itself, and those it took
// from its folder. Given once the new file has the name, since rules that
// do not let the saver delete a file would stop the move itself.
class AccessRules {
public:
    explicit AccessRules(const std::string& of) {
        if (GetNamedSecurityInfoW(WidePath(of).c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                                  nullptr, nullptr, &rules_, nullptr,
                                  &descriptor_) != ERROR_SUCCESS) {
            descriptor_ = nullptr;
            rules_ = nullptr;
        }
    }
    ~AccessRules() { LocalFree(descriptor_); }
    AccessRules(const AccessRules&) = delete;
    AccessRules& operator=(const AccessRules&) = delete;

    // Where the rules could not be read, the folder's hold.
    void GiveTo(const std::string& name) const {
        SECURITY_DESCRIPTOR_CONTROL control = 0;
        DWORD revision = 0;
        if (rules_ == nullptr || !GetSecurityDescriptorControl(descriptor_, &control, &revision)) {
            return;
        }
        const SECURITY_INFORMATION which =
            DACL_SECURITY_INFORMATION |
            ((control & SE_DACL_PROTECTED) ? PROTECTED_DACL_SECURITY_INFORMATION
                                           : UNPROTECTED_DACL_SECURITY_INFORMATION);
        SetNamedSecurityInfoW(WidePath(name).data(), SE_FILE_OBJECT, which, nullptr, nullptr,
                              rules_, nullptr);
    }

private:
    PSECURITY_DESCRIPTOR descriptor_ = nullptr;
    PACL rules_ = nullptr;
};

// Fills a new temporary file beside the named one through fill, flushed to
// disk. Returns its name, or the reason it failed; a failed one is removed.
std::optional<std::string> WriteTemporary(const std::string& name,
                                          const std::function<bool(HANDLE)>& fill,
                                          std::string& problem) {
    const std::string machine = ThisMachine();
    std::string temporaryName;
    HANDLE created = INVALID_HANDLE_VALUE;
    // A name that is taken is given up for another; taken by chance, names
    // are never this many in a row.
    for (int attempt = 0; attempt < 64 && created == INVALID_HANDLE_VALUE; ++attempt) {
        temporaryName = name + TemporaryEnding(machine, GetCurrentProcessId());
        created = CreateFileW(WidePath(temporaryName).c_str(), GENERIC_WRITE, 0, nullptr,
                              CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (created == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) {
            break;
        }
    }
    FileHandle file(created);
    if (!file.IsOpen()) {
        problem = CreationProblem(name, GetLastError());
        return std::nullopt;
    }
    bool written = fill(file.Get()) && FlushFileBuffers(file.Get());
    DWORD error = GetLastError();
    if (!file.Close() && written) {
        written = false;
        error = GetLastError();
    }
    if (!written) {
        DeleteFileW(WidePath(temporaryName).c_str());
        problem = SystemWords(error);
        return std::nullopt;
    }
    return temporaryName;
}

// Copies what is left to read from one file to the other.
bool CopyAll(HANDLE from, HANDLE to) {
    char block[65536];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(from, block, sizeof block, &got, nullptr)) {
            return false;
        }
        if (got == 0) {
            return true;
        }
        if (!WriteAll(to, {block, got})) {
            return false;
        }
    }
}

// FILE_RENAME_INFO with the flags of FileRenameInfoEx, which mingw-w64's
// headers lack.
struct RenameInformation {
    DWORD flags;
    HANDLE rootDirectory;
    DWORD fileNameLength;
    WCHAR fileName[1];
};
constexpr auto FileRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);
constexpr DWORD ReplaceIfExists = 0x1;
constexpr DWORD PosixSemantics = 0x2;

// Replaces the file as POSIX's rename does, where the system can: a reader
// that has the old file open (sharing its deletion) keeps reading the old
// bytes, and the name holds the new ones at once.
bool ReplaceAsPosixDoes(const std::string& from, const std::string& to) {
    FileHandle file(CreateFileW(WidePath(from).c_str(), DELETE | SYNCHRONIZE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsOpen()) {
        return false;
    }
    const std::wstring full = FullPath(WidePath(to));
    const DWORD nameBytes = static_cast<DWORD>(full.size() * sizeof(WCHAR));
    std::string buffer(sizeof(RenameInformation) + nameBytes, '\0');
    auto* rename = reinterpret_cast<RenameInformation*>(buffer.data());
    rename->flags = ReplaceIfExists | PosixSemantics;
    rename->fileNameLength = nameBytes;
    std::copy(full.begin(), full.end(), rename->fileName);
    return SetFileInformationByHandle(file.Get(), FileRenameInfoEx, rename,
                                      static_cast<DWORD>(buffer.size())) != FALSE;
}

// A move onto a file that is being deleted, or held without sharing its
// deletion, is refused as access denied.
bool ReplaceByMove(const std::string& from, const std::string& to) {
    if (ReplaceAsPosixDoes(from, to)) {
        return true;
    }
    return TriedWhileHeld(
        [&] {
            return MoveFileExW(WidePath(from).c_str(), WidePath(to).c_str(),
                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
        },
        true);
}

// Moves a temporary file, whole and flushed, to a name that nothing has yet:
// without MOVEFILE_REPLACE_EXISTING the move never replaces a file.
NewFile MoveToNewName(const std::string& temporaryName, const std::string& name) {
    const bool moved = MoveFileExW(WidePath(temporaryName).c_str(), WidePath(name).c_str(),
                                   MOVEFILE_WRITE_THROUGH) != 0;
    const DWORD error = GetLastError();
    if (moved) {
        return {NewFile::Outcome::Written, {}};
    }
    DeleteFileW(WidePath(temporaryName).c_str());
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) {
        return {NewFile::Outcome::NameTaken, {}};
    }
    return {NewFile::Outcome::Failed, SystemWords(error)};
}

// The writers' lock: a byte-range lock on a lock file of the catalogue's
// own beside it, "NAME.lock", hidden, made by the first save and deleted by
// each as it lets go; one left behind by a save that was killed is taken
// over by the next. Not
// on the catalogue itself: a handle open on it, however it shares, stops the
// move of a new file over it. SMB passes the lock to the server, so that
// other machines see it; it goes with the handle, and so with a process that
// dies, whose lock file the next save takes over. Deleted before it is let
// go: a writer waiting on it then finds that the name leads to no file, or
// to another, and starts again.
class LockFileLock : public SaveLock {
public:
    explicit LockFileLock(HANDLE file) : file_(file) {}
    ~LockFileLock() override {
        FILE_DISPOSITION_INFO deleted{};
        deleted.DeleteFile = TRUE;
        SetFileInformationByHandle(file_.Get(), FileDispositionInfo, &deleted, sizeof deleted);
    }
    LockFileLock(const LockFileLock&) = delete;
    LockFileLock& operator=(const LockFileLock&) = delete;

private:
    FileHandle file_;
};

// Held also on a file system that offers no byte-range locks (a WebDAV
// drive): that is saved as it was before the lock existed.
bool TryLock(HANDLE file) {
    OVERLAPPED where{};
    if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &where)) {
        return true;
    }
    const DWORD error = GetLastError();
    return error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION;
}

// Whether an open that Windows refused with "access denied" met a lock
// file that its last holder deleted while another writer still has it open:
// that keeps its name, refusing every open, until the writer lets it go.
// Any other refusal is a file this user may not use: one someone else made,
// or a read-only one. Asked at once after the failed open, whose status it
// reads.
bool WasDeletePending() {
    using LastStatus = LONG(WINAPI*)();
    static const auto lastStatus = reinterpret_cast<LastStatus>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlGetLastNtStatus")));
    constexpr LONG DeletePending = static_cast<LONG>(0xC0000056);
    constexpr LONG AccessDenied = static_cast<LONG>(0xC0000022);
    const LONG status = lastStatus != nullptr ? lastStatus() : AccessDenied;
    return status == DeletePending;
}

std::string LockFileInTheWay(const std::string& lockName, HANDLE file) {
    const std::string owner = file != INVALID_HANDLE_VALUE
                                  ? WritersOf(file, FolderOf(lockName)).owner
                                  : "an owner Windows does not tell";
    return "a lock file that Tarnwell cannot use is in the way: \"" + lockName + "\", owned by " +
           owner;
}

// Whether the open lock file is one this save may take and later delete: a
// plain writable file of one name. A symbolic link or junction that another
// user put there would have the delete reach its target; a second name would
// stay; a read-only one is someone's choice.
bool IsUsableLockFile(HANDLE file) {
    constexpr DWORD Refused =
        FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY;
    BY_HANDLE_FILE_INFORMATION about{};
    return GetFileInformationByHandle(file, &about) && (about.dwFileAttributes & Refused) == 0 &&
           about.nNumberOfLinks == 1;
}

// The lock file as it is, to tell whose it is: never through a link.
FileHandle OpenToTellOwner(const std::string& lockName) {
    return FileHandle(CreateFileW(WidePath(lockName).c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

// Opened as a writer opens it, to see that this user may write it: its
// data read and its attributes written, which a read-only user may not do.
// A program that holds it without sharing its reading is waited for, as
// every save waits. Closed at once: no handle of it may stay open for its
// save's move.
std::optional<std::string> WhyNotAWriter(const std::string& target) {
    HANDLE opened = INVALID_HANDLE_VALUE;
    const auto open = [&] {
        opened = CreateFileW(WidePath(target).c_str(), GENERIC_READ | FILE_WRITE_ATTRIBUTES,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        return opened != INVALID_HANDLE_VALUE;
    };
    const bool isOpen = TriedWhileHeld(open, false);
    FileHandle file(opened);
    if (!isOpen) {
        return SystemWords(GetLastError());
    }
    if (!IsPlainDiskFile(file.Get())) {
        return "It is not a plain file";
    }
    return std::nullopt;
}

SaveLockRequest LockFailed(std::string problem) {
    return {SaveLockRequest::Outcome::Failed, nullptr, std::move(problem)};
}

bool ProcessIsGone(DWORD process) {
    HANDLE handle = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process);
    if (handle == nullptr) {
        return GetLastError() == ERROR_INVALID_PARAMETER; // no process has that number
    }
    DWORD exitCode = 0;
    const bool ended = GetExitCodeProcess(handle, &exitCode) && exitCode != STILL_ACTIVE;
    CloseHandle(handle);
    return ended;
}

// Whether the user running the program owns the file; none when the file
// system keeps no owner or will not tell.
std::optional<bool> IsOwnedByThisUser(const std::wstring& path) {
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner,
                              nullptr, nullptr, nullptr, &descriptor) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    const std::optional<bool> owned =
        owner != nullptr ? std::optional<bool>(IsThisUsersOwner(owner)) : std::nullopt;
    LocalFree(descriptor);
    return owned;
}

// Makes room in the open file for this many bytes without making it longer,
// so that a process killed right after leaves the file's bytes as they were:
// on a full disk it fails before any byte changes. A volume that cannot set
// aside room is written all the same: the copy puts right a write that finds
// no room.
bool ReserveRoom(HANDLE file, std::size_t length) {
    FILE_ALLOCATION_INFO room{};
    room.AllocationSize.QuadPart = static_cast<LONGLONG>(length);
    if (length == 0 || SetFileInformationByHandle(file, FileAllocationInfo, &room, sizeof room)) {
        return true;
    }
    const DWORD error = GetLastError();
    return error != ERROR_DISK_FULL && error != ERROR_HANDLE_DISK_FULL;
}

// Writes over the open file from its start and cuts it to the new length,
// with room made first. began tells whether any byte may have changed.
bool WriteOver(HANDLE file, std::string_view bytes, bool& began) {
    began = false;
    if (!ReserveRoom(file, bytes.size())) {
        return false;
    }
    began = true;
    return SetFilePointerEx(file, LARGE_INTEGER{}, nullptr, FILE_BEGIN) && WriteAll(file, bytes) &&
           SetEndOfFile(file) && FlushFileBuffers(file);
}

// Puts the content of the file named copy back into the open file.
bool WriteBack(HANDLE file, const std::string& copy) {
    std::string problem;
    FileHandle source(OpenForReading(copy, problem));
    return source.IsOpen() && SetFilePointerEx(file, LARGE_INTEGER{}, nullptr, FILE_BEGIN) &&
           CopyAll(source.Get(), file) && SetEndOfFile(file) && FlushFileBuffers(file);
}

// Opens the file for writing over it where it is, unless it is read-only.
// Sharing no writing: two Tarnwells writing over one file at the same
// moment would leave a mix of both, so the later waits, as for any hold.
// On failure, problem says why in plain words.
HANDLE OpenForWritingOver(const std::string& target, std::string& problem) {
    const DWORD attributes = GetFileAttributesW(WidePath(target).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
        problem = "it is read-only";
        return INVALID_HANDLE_VALUE;
    }
    HANDLE opened = INVALID_HANDLE_VALUE;
    const auto open = [&] {
        opened = CreateFileW(WidePath(target).c_str(), GENERIC_READ | GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
        return opened != INVALID_HANDLE_VALUE;
    };
    if (!TriedWhileHeld(open, true)) {
        problem = StepProblem(target, GetLastError(), "written over");
        return INVALID_HANDLE_VALUE;
    }
    if (!IsPlainDiskFile(opened)) {
        CloseHandle(opened);
        problem = "It is not a plain file";
        return INVALID_HANDLE_VALUE;
    }
    return opened;
}

// Gives the copy of a file about to be written over the second name that
// marks the write unfinished. None where the copy cannot have a second name
// (a volume without hard links): the write goes on unmarked, the copy named
// in any failure.
std::optional<std::wstring> MarkUnfinished(const std::string& copy) {
    const std::string machine = ThisMachine();
    for (int attempt = 0; attempt < 64; ++attempt) {
        const std::wstring marker =
            WidePath(copy + TemporaryEnding(machine, GetCurrentProcessId(), UnfinishedWriteMark));
        if (CreateHardLinkW(marker.c_str(), WidePath(copy).c_str(), nullptr)) {
            return marker;
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// Both endings of a save's names begin so: the temporary file's and the
// mark of an unfinished write.
constexpr std::string_view SaveNamesMark = ".tarnwell-";
static_assert(TemporaryMark.substr(0, SaveNamesMark.size()) == SaveNamesMark &&
              UnfinishedWriteMark.substr(0, SaveNamesMark.size()) == SaveNamesMark);

// A search of a folder for the names a save of one file gives: prefix is
// that file's name, with its folder.
struct SaveNamesSearch {
    std::string prefix;
    bool debris = false; // for a killed save's temporary files
    bool marks = false;  // for the marks of unfinished writes
};

std::string FolderPart(const std::string& name) {
    const std::string::size_type slash = name.find_last_of("\\/");
    return slash == std::string::npos ? "" : name.substr(0, slash + 1);
}

// Removes the found entry, a temporary file of a save of the file baseName,
// when this user's process of this machine that made it has ended.
void RemoveIfDebris(const WIN32_FIND_DATAW& found, const std::string& foundName,
                    const std::wstring& path, const std::string& baseName,
                    const std::string& machine) {
    const std::optional<TemporaryName> parsed = ParseTemporaryName(foundName);
    if (parsed && parsed->machine == machine && IsWrittenBySaveOf(parsed->madeFor, baseName) &&
        !(found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) &&
        IsOwnedByThisUser(path).value_or(false) &&
        ProcessIsGone(static_cast<DWORD>(parsed->process))) {
        DeleteFileW(path.c_str());
    }
}

// The mark of an unfinished write over the file baseName that the found
// entry is, when the process that wrote it has ended: a process of this
// machine (or, with anyMachine, of any, whose end a holder of the writers'
// lock knows), and a mark of this user's, made for one of its backups.
std::optional<FoundMark> MarkOf(const WIN32_FIND_DATAW& found, const std::string& foundName,
                                const std::wstring& path, const std::string& folder,
                                const std::string& baseName, const std::string& machine,
                                bool anyMachine) {
    const std::optional<TemporaryName> parsed = ParseTemporaryName(foundName, UnfinishedWriteMark);
    const bool ofThisMachine = parsed && parsed->machine == machine;
    if (!parsed || !(ofThisMachine || anyMachine) || parsed->madeFor == baseName ||
        !IsWrittenBySaveOf(parsed->madeFor, baseName) ||
        (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ||
        !IsOwnedByThisUser(path).value_or(true) ||
        (ofThisMachine && !ProcessIsGone(static_cast<DWORD>(parsed->process)))) {
        return std::nullopt;
    }
    const ULONGLONG markedAt =
        (static_cast<ULONGLONG>(found.ftLastWriteTime.dwHighDateTime) << 32) |
        found.ftLastWriteTime.dwLowDateTime;
    return FoundMark{folder + foundName, folder + std::string(parsed->madeFor), markedAt};
}

// The volume serial and file index, and the change time from the basic
// information (100 ns since 1601, told here from 1970 in nanoseconds); none
// known where the file system keeps no change time (FAT).
FileStamp StampOf(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION information{};
    FILE_BASIC_INFO basic{};
    if (file == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(file, &information) ||
        !GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic) ||
        basic.ChangeTime.QuadPart == 0) {
        return {};
    }
    constexpr std::int64_t From1601To1970 = 116'444'736'000'000'000;
    constexpr std::int64_t NanosecondsPerTick = 100;
    return {information.dwVolumeSerialNumber,
            (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) |
                information.nFileIndexLow,
            (basic.ChangeTime.QuadPart - From1601To1970) * NanosecondsPerTick};
}

// Through a symbolic link, the file it leads to, by the name the system
// gives it in full; attributes are the name's own.
std::string ContentOf(const std::string& name, DWORD attributes) {
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        return name;
    }
    const std::optional<std::wstring> target = SpelledOnDisk(WidePath(name));
    return target ? Bytes(*target, DecodeText(name).encoding) : name;
}

// The file a name leads to (ContentOf), with the attributes of what is
// there, or the error that kept them: a name that is no link is looked at
// once.
struct ContentLook {
    std::string target;
    DWORD attributes = INVALID_FILE_ATTRIBUTES;
    DWORD error = ERROR_SUCCESS;
};

ContentLook LookAtContent(const std::string& name) {
    const auto lookAt = [](const std::string& path, ContentLook& look) {
        look.attributes = GetFileAttributesW(WidePath(path).c_str());
        look.error = look.attributes == INVALID_FILE_ATTRIBUTES ? GetLastError() : ERROR_SUCCESS;
    };
    ContentLook look;
    lookAt(name, look);
    const bool isLink = look.attributes != INVALID_FILE_ATTRIBUTES &&
                        (look.attributes & FILE_ATTRIBUTE_REPARSE_POINT);
    look.target = ContentOf(name, look.attributes);
    if (isLink) {
        lookAt(look.target, look);
    }
    return look;
}

} // namespace

FileCheck Win32FileSystem::Check(const std::string& name) const {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(WidePath(name).c_str(), GetFileExInfoStandard, &data)) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
            error == ERROR_INVALID_NAME) {
            return {FileCheck::Kind::Absent, 0, false, false, {}, {}};
        }
        return {FileCheck::Kind::Inaccessible, 0, false, false, SystemWords(error), {}};
    }
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        return {FileCheck::Kind::NotAFile, 0, false, false, "It is a folder", {}};
    }
    const std::uintmax_t length =
        (static_cast<std::uintmax_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    std::string problem;
    const FileHandle file(OpenForReading(name, problem));
    const bool writable = !(data.dwFileAttributes & FILE_ATTRIBUTE_READONLY);
    return {FileCheck::Kind::File, length, file.IsOpen(), writable, {}, StampOf(file.Get())};
}

// A new file put in its place would be the saver's; a disk that keeps no
// owners has none to lose.
FileTies Win32FileSystem::TiesOf(const std::string& name) const {
    return {NamesOfFile(name), IsOwnedByThisUser(WidePath(ContentName(name))).value_or(true)};
}

std::optional<std::string> Win32FileSystem::ReadFromStart(const std::string& name,
                                                          const TakeBlock& take,
                                                          FileWriters* writers) const {
    std::string problem;
    FileHandle file(OpenForReading(name, problem, true));
    if (!file.IsOpen()) {
        return problem;
    }
    if (writers != nullptr) {
        *writers = WritersOf(file.Get(), FolderOf(ContentName(name)));
    }
    char block[65536];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file.Get(), block, sizeof block, &got, nullptr)) {
            return StepProblem(name, GetLastError(), "read");
        }
        if (got == 0 || !take({block, got})) {
            return std::nullopt;
        }
    }
}

// As the user reads a path, "C:\\Users\\ann\\ziplog.ini", and as the disk
// spells it, through any link: the same catalogue reached in another case
// has one name. A file not made yet takes its folder's
// spelling.
std::string Win32FileSystem::FullName(const std::string& name) const {
    const std::wstring full = FullPath(Wide(name));
    if (const std::optional<std::wstring> spelled = SpelledOnDisk(WidePath(full))) {
        return Bytes(*spelled);
    }
    const std::wstring folder = FolderOfFullPath(full);
    const std::optional<std::wstring> spelledFolder = SpelledOnDisk(WidePath(folder));
    if (!spelledFolder || folder.size() >= full.size()) {
        return Bytes(full);
    }
    const std::wstring leaf = full.substr(folder.size() + (folder.back() == L'\\' ? 0 : 1));
    return Bytes(*spelledFolder + (spelledFolder->back() == L'\\' ? L"" : L"\\") + leaf);
}

std::string Win32FileSystem::ContentName(const std::string& name) const {
    return ContentOf(name, GetFileAttributesW(WidePath(name).c_str()));
}

// Opened without FILE_FLAG_OPEN_REPARSE_POINT, a symbolic link leads to its
// target, and the target is what goes when the handle closes.
bool Win32FileSystem::Remove(const std::string& name) {
    FileHandle file(CreateFileW(WidePath(name).c_str(), DELETE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    return file.IsOpen() && file.Close();
}

// Through a symbolic link it is the target that is replaced, from beside
// it: the link stays.
std::optional<std::string> Win32FileSystem::ReplaceWhole(const std::string& name,
                                                         std::string_view bytes) {
    return ReplaceWholeAs(name, bytes, {});
}

// A file gone since it was read is made anew with the owner it had then.
std::optional<std::string> Win32FileSystem::ReplaceWholeAs(const std::string& name,
                                                           std::string_view bytes,
                                                           const FileWriters& whenRead) {
    const ContentLook look = LookAtContent(name);
    const std::string& target = look.target;
    const DWORD attributes = look.attributes;
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
        return "it is read-only";
    }
    std::string problem;
    const std::optional<std::string> temporaryName = WriteTemporary(
        target, [&](HANDLE file) { return WriteAll(file, bytes); }, problem);
    if (!temporaryName) {
        return problem;
    }
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        if (std::optional<std::string> notGiven = GiveOwnerWhenRead(*temporaryName, whenRead)) {
            DeleteFileW(WidePath(*temporaryName).c_str());
            return notGiven;
        }
    }
    // The new file is what the old one was to Explorer and the indexer: a
    // hidden catalogue stays hidden.
    constexpr DWORD Kept =
        FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & Kept) != 0) {
        SetFileAttributesW(WidePath(*temporaryName).c_str(), attributes & Kept);
    }
    const AccessRules rules(target);
    if (ReplaceByMove(*temporaryName, target)) {
        rules.GiveTo(target);
        return std::nullopt;
    }
    const DWORD error = GetLastError();
    DeleteFileW(WidePath(*temporaryName).c_str());
    return StepProblem(target, error, "replaced");
}

InPlaceWrite Win32FileSystem::RewriteInPlace(const std::string& name, std::string_view bytes,
                                             const std::string& copy) {
    std::string problem;
    const std::string target = ContentName(name);
    FileHandle file(OpenForWritingOver(target, problem));
    if (!file.IsOpen()) {
        return {problem, false};
    }
    // Only a process that dies midway leaves the mark: a write that fails
    // is told by this one.
    const std::optional<std::wstring> marker = MarkUnfinished(copy);
    InPlaceWrite written;
    bool began = false;
    if (!WriteOver(file.Get(), bytes, began)) {
        written.problem = StepProblem(target, GetLastError(), "written over");
        written.partWritten = began && !WriteBack(file.Get(), copy);
    }
    if (!file.Close() && !written.problem) {
        written.problem = SystemWords(GetLastError());
    }
    if (marker) {
        DeleteFileW(marker->c_str());
    }
    return written;
}

SaveLockRequest Win32FileSystem::LockForSaving(const std::string& name,
                                               std::chrono::milliseconds wait) {
    const ContentLook look = LookAtContent(name);
    const std::string& target = look.target;
    const DWORD attributes = look.attributes;
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        if (look.error == ERROR_FILE_NOT_FOUND || look.error == ERROR_PATH_NOT_FOUND) {
            return {SaveLockRequest::Outcome::NoFile, nullptr, {}};
        }
        return LockFailed(SystemWords(look.error));
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        return LockFailed("It is a folder");
    }
    if (attributes & FILE_ATTRIBUTE_READONLY) {
        return LockFailed("it is read-only");
    }
    if (const std::optional<std::string> problem = WhyNotAWriter(target)) {
        return LockFailed(*problem);
    }
    const std::string lockName = target + ".lock";
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + wait;
    for (;;) {
        FileHandle lockFile(CreateFileW(
            WidePath(lockName).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
            FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        if (!lockFile.IsOpen()) {
            const DWORD error = GetLastError();
            const bool deletePending = error == ERROR_ACCESS_DENIED && WasDeletePending();
            if (deletePending && Clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            if (deletePending) {
                return {SaveLockRequest::Outcome::Busy, nullptr, {}};
            }
            if (error == ERROR_ACCESS_DENIED &&
                GetFileAttributesW(WidePath(lockName).c_str()) != INVALID_FILE_ATTRIBUTES) {
                return LockFailed(LockFileInTheWay(lockName, OpenToTellOwner(lockName).Get()));
            }
            return LockFailed(CreationProblem(lockName, error));
        }
        if (!IsUsableLockFile(lockFile.Get())) {
            return LockFailed(LockFileInTheWay(lockName, lockFile.Get()));
        }
        bool held = TryLock(lockFile.Get());
        while (!held && GetLastError() == ERROR_LOCK_VIOLATION && Clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            held = TryLock(lockFile.Get());
        }
        if (!held) {
            const DWORD error = GetLastError();
            if (error == ERROR_LOCK_VIOLATION) {
                return {SaveLockRequest::Outcome::Busy, nullptr, {}};
            }
            return LockFailed("it cannot be locked against other writers: " + SystemWords(error));
        }
        const std::string identity = FileIdentityOf(lockFile.Get());
        if (!identity.empty() && identity == FileIdentity(lockName)) {
            HANDLE locked = lockFile.Get();
            lockFile.Release();
            return {SaveLockRequest::Outcome::Held, std::make_unique<LockFileLock>(locked), {}};
        }
        if (Clock::now() >= deadline) {
            return {SaveLockRequest::Outcome::Busy, nullptr, {}};
        }
    }
}

// A new file takes the owner that whenRead tells, as ReplaceWholeAs's do.
NewFile Win32FileSystem::WriteNewFile(const std::string& name, std::string_view bytes,
                                      const FileWriters& whenRead) {
    const std::string target = ContentName(name);
    std::string problem;
    const std::optional<std::string> temporaryName = WriteTemporary(
        target, [&](HANDLE file) { return WriteAll(file, bytes); }, problem);
    if (!temporaryName) {
        return {NewFile::Outcome::Failed, problem};
    }
    if (const std::optional<std::string> notGiven = GiveOwnerWhenRead(*temporaryName, whenRead)) {
        DeleteFileW(WidePath(*temporaryName).c_str());
        return {NewFile::Outcome::Failed, *notGiven};
    }
    return MoveToNewName(*temporaryName, target);
}

bool Win32FileSystem::AreOneFile(const std::string& name, const std::string& other) const {
    const std::string identity = FileIdentity(name);
    return !identity.empty() && identity == FileIdentity(other);
}

// The mode of a file is a POSIX matter: here a new file takes the access
// rules of its folder, as every file made there does.
NewFile Win32FileSystem::CopyToNewFile(const std::string& from, const std::string& name) {
    std::string problem;
    FileHandle source(OpenForReading(from, problem));
    if (!source.IsOpen()) {
        return {NewFile::Outcome::Failed, problem};
    }
    const std::optional<std::string> temporaryName = WriteTemporary(
        name, [&](HANDLE file) { return CopyAll(source.Get(), file); }, problem);
    source.Close();
    if (!temporaryName) {
        return {NewFile::Outcome::Failed, problem};
    }
    return MoveToNewName(*temporaryName, name);
}

// A file of one name takes the new name as its second, and no byte is
// copied; the replacement that follows gives the first name a new file. A
// file that has other names already is copied: those names go on sharing the
// file that is replaced, and so would the backup.
NewFile Win32FileSystem::KeepBeforeReplacing(const std::string& from, const std::string& name) {
    const std::string origin = ContentName(from);
    std::string problem;
    FileHandle source(OpenForReading(origin, problem));
    if (!source.IsOpen()) {
        return {NewFile::Outcome::Failed, problem};
    }
    const bool oneName = NamesOfFile(origin) == 1;
    source.Close();
    if (oneName) {
        if (CreateHardLinkW(WidePath(name).c_str(), WidePath(origin).c_str(), nullptr)) {
            return {NewFile::Outcome::Written, {}};
        }
        const DWORD error = GetLastError();
        if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) {
            return {NewFile::Outcome::NameTaken, {}};
        }
    }
    return CopyToNewFile(from, name);
}

// One search: where the name leads to another file, one for the debris
// beside the name and one for the marks beside the file.
std::vector<FoundMark> Win32FileSystem::ListFolder(const std::string& name,
                                                   const std::string& target, FolderLook look) {
    std::vector<SaveNamesSearch> searches;
    if (look.removeDebris && target != name) {
        searches.push_back({name, true, false});
    }
    searches.push_back({target, look.removeDebris && target == name, true});
    const std::string machine = ThisMachine();
    std::vector<FoundMark> marks;
    for (const SaveNamesSearch& search : searches) {
        const std::string folder = FolderPart(search.prefix);
        const std::string baseName = search.prefix.substr(folder.size());
        const TextEncoding baseEncoding = DecodeText(baseName).encoding;
        WIN32_FIND_DATAW found{};
        HANDLE listing = FindFirstFileW(
            WidePath(search.prefix + "*" + std::string(SaveNamesMark) + "*").c_str(), &found);
        if (listing == INVALID_HANDLE_VALUE) {
            continue;
        }
        do {
            const std::string foundName = Bytes(found.cFileName, baseEncoding);
            const std::wstring path = WidePath(Wide(folder) + found.cFileName);
            if (search.debris) {
                RemoveIfDebris(found, foundName, path, baseName, machine);
            }
            if (!search.marks) {
                continue;
            }
            if (std::optional<FoundMark> mark =
                    MarkOf(found, foundName, path, folder, baseName, machine, look.anyMachine)) {
                marks.push_back(std::move(*mark));
            }
        } while (FindNextFileW(listing, &found));
        FindClose(listing);
    }
    return marks;
}

// The marked copy keeps the name it was made with, which the user is told:
// given it again when that name has gone since. The mark's own name when
// the copy can have no other.
std::string Win32FileSystem::NameMarkedCopy(const FoundMark& found, const std::string& target) {
    const std::wstring marker = WidePath(found.marker);
    const std::string identity = FileIdentity(found.marker);
    const bool stays = !identity.empty() && identity == FileIdentity(found.copy);
    std::string keptAs = found.copy;
    if (!stays && !CreateHardLinkW(WidePath(keptAs).c_str(), marker.c_str(), nullptr)) {
        keptAs = SpareBackupOf(target);
        if (!CreateHardLinkW(WidePath(keptAs).c_str(), marker.c_str(), nullptr)) {
            return found.marker;
        }
    }
    return keptAs;
}

void Win32FileSystem::RemoveMark(const FoundMark& found) {
    DeleteFileW(WidePath(found.marker).c_str());
}

std::optional<std::string> Win32FileSystem::PutBackFrom(const std::string& target,
                                                        const FoundMark& found) {
    std::string problem;
    FileHandle file(OpenForWritingOver(target, problem));
    if (!file.IsOpen()) {
        return problem;
    }
    if (!WriteBack(file.Get(), found.marker) || !file.Close()) {
        return SystemWords(GetLastError());
    }
    return std::nullopt;
}

std::unique_ptr<FileSystem> CreateFileSystem() {
    return std::make_unique<Win32FileSystem>();
}
