/*
 * Stores small named records as files in one folder below LOCALAPPDATA. Both functions first build
 * a RecordFolder, which opens and checks the folder, and must find its Problem() empty before they
 * use Named(). The folder object lives until the function returns, so its handle outlasts the work
 * on the record. Reading then checks the record's own open handle before taking bytes; writing
 * fills a temporary file and moves it into place.
 */
#include "platform/win32/user_records.h"

#include "platform/win32/file_writers.h"
#include "platform/win32/system_words.h"
#include "platform/win32/wide_path.h"

#include <cstdlib>
#include <windows.h>

namespace {

// A record of exactly 16,777,216 bytes is still read, one byte more is refused. The limit also
// keeps the size within the DWORD that ReadFile takes.
constexpr DWORD LongestRecord = 16 * 1024 * 1024;

constexpr const char* NoFolder = "no folder for your own settings is known (LOCALAPPDATA)";

// Why the open file or folder may not be the user's alone: not the user's
// (or the system's), another account allowed to change it, or a link to
// somewhere else; nothing when it is.
std::optional<std::string> NotTheUsersAlone(HANDLE object, bool isFolder) {
    // The questions go to the open handle, not to a path, so the answer holds for the very object
    // the caller goes on to use.
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(object, &information)) {
        return SystemWords(GetLastError());
    }
    const bool folder = (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // The link itself is seen only because callers open with FILE_FLAG_OPEN_REPARSE_POINT; without
    // it the handle would be the target's. A folder found where a record is expected gives folder
    // true against isFolder false, and is refused.
    if ((information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) || folder != isFolder) {
        return "it is a link, or not a plain " + std::string(isFolder ? "folder" : "file");
    }
    const FileWriters writers = OwnWritersOf(object, isFolder);
    if (!writers.ownerIsThisUser || !writers.others.empty()) {
        return "it is not yours alone";
    }
    return std::nullopt;
}

// The records' folder, made when missing and held open while it is used,
// so that no one can move it away meanwhile; used only when it is the
// user's alone, as the POSIX records' folder is.
class RecordFolder {
public:
    RecordFolder() {
        const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
        if (local == nullptr || local[0] == L'\0') {
            problem_ = NoFolder;
            return;
        }
        path_ = FullPath(std::wstring(local) + L"\\Tarnwell");
        // The result is not looked at: the call fails whenever the folder exists already, and any
        // real trouble shows in the open that follows.
        CreateDirectoryW(WidePath(path_).c_str(), nullptr);
        // A folder opens only with FILE_FLAG_BACKUP_SEMANTICS. Leaving out FILE_SHARE_DELETE is
        // what stops a rename or removal while the handle is open.
        handle_ = CreateFileW(WidePath(path_).c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        const std::optional<std::string> why = handle_ == INVALID_HANDLE_VALUE
                                                   ? SystemWords(GetLastError())
                                                   : NotTheUsersAlone(handle_, true);
        if (why) {
            problem_ = "the folder \"" + Bytes(path_) + "\" cannot be used: " + *why;
        }
    }
    ~RecordFolder() {
        if (handle_ != INVALID_HANDLE_VALUE) {
            CloseHandle(handle_);
        }
    }
    RecordFolder(const RecordFolder&) = delete;
    RecordFolder& operator=(const RecordFolder&) = delete;

    // Why it cannot be used; empty when it can.
    const std::string& Problem() const { return problem_; }
    std::wstring Named(const std::wstring& name) const { return path_ + L"\\" + name; }

private:
    std::wstring path_;
    // Stays invalid when the constructor returns early, so the destructor then closes nothing.
    HANDLE handle_ = INVALID_HANDLE_VALUE;
    std::string problem_;
};

} // namespace

UserRecord ReadUserRecord(const std::string& name) {
    UserRecord record;
    const RecordFolder folder;
    if (!folder.Problem().empty()) {
        return {UserRecord::State::Unusable, {}, folder.Problem()};
    }
    // Shares reading only: nobody can write or replace the record during the read, and one that is
    // being written fails to open.
    const HANDLE file =
        CreateFileW(WidePath(folder.Named(Wide(name))).c_str(), GENERIC_READ, FILE_SHARE_READ,
                    nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // Only a missing file counts as Absent. A sharing violation or a denied access becomes
        // Unusable, so the caller can tell "no record yet" from "cannot read it".
        record.state =
            error == ERROR_FILE_NOT_FOUND ? UserRecord::State::Absent : UserRecord::State::Unusable;
        record.problem = SystemWords(error);
        return record;
    }
    if (const std::optional<std::string> why = NotTheUsersAlone(file, false)) {
        CloseHandle(file);
        return {UserRecord::State::Unusable, {}, *why};
    }
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file, &size) || size.QuadPart > LongestRecord) {
        CloseHandle(file);
        return {UserRecord::State::Unusable, {}, "it is larger than any record"};
    }
    record.state = UserRecord::State::Read;
    record.bytes.resize(static_cast<std::size_t>(size.QuadPart));
    DWORD got = 0;
    // An empty record skips ReadFile and is returned as Read with no bytes.
    if (!record.bytes.empty() &&
        (!ReadFile(file, record.bytes.data(), static_cast<DWORD>(record.bytes.size()), &got,
                   nullptr) ||
         got != record.bytes.size())) {
        record = {UserRecord::State::Unusable, {}, SystemWords(GetLastError())};
    }
    CloseHandle(file);
    return record;
}

std::optional<std::string> WriteUserRecord(const std::string& name, const std::string& bytes) {
    const RecordFolder folder;
    if (!folder.Problem().empty()) {
        return folder.Problem();
    }
    const std::wstring target = folder.Named(Wide(name));
    // A record "recent" written by process 4312 goes through ".recent.4312". Lying in the same
    // folder, it can be moved by a rename alone.
    const std::wstring temporary =
        folder.Named(L"." + Wide(name) + L"." + std::to_wstring(GetCurrentProcessId()));
    const HANDLE file = CreateFileW(WidePath(temporary).c_str(), GENERIC_WRITE, 0, nullptr,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return SystemWords(GetLastError());
    }
    DWORD written = 0;
    const bool whole =
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
        written == bytes.size() && FlushFileBuffers(file);
    // Taken before CloseHandle, which may change the last error.
    const DWORD error = GetLastError();
    CloseHandle(file);
    // The handle shares nothing, so it had to be closed before this move. Until the move succeeds
    // the old record keeps its bytes.
    if (whole && MoveFileExW(WidePath(temporary).c_str(), WidePath(target).c_str(),
                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return std::nullopt;
    }
    // After a whole write the failure is the move's, otherwise the one saved above. It is put into
    // words before DeleteFileW can overwrite it.
    const std::string problem = SystemWords(whole ? GetLastError() : error);
    DeleteFileW(WidePath(temporary).c_str());
    return problem;
}
