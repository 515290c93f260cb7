#include "platform/win32/user_records.h"

#include "platform/win32/system_words.h"
#include "platform/win32/wide_path.h"

#include <cstdlib>
#include <windows.h>

namespace {

constexpr DWORD LongestRecord = 16 * 1024 * 1024;

// The records' folder, made when missing; empty when LOCALAPPDATA names none.
std::wstring RecordFolder() {
    const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
    if (local == nullptr || local[0] == L'\0') {
        return {};
    }
    std::wstring folder = FullPath(std::wstring(local) + L"\\Tarnwell");
    CreateDirectoryW(WidePath(folder).c_str(), nullptr);
    return folder;
}

constexpr const char* NoFolder = "no folder for your own settings is known (LOCALAPPDATA)";

} // namespace

UserRecord ReadUserRecord(const std::string& name) {
    UserRecord record;
    const std::wstring folder = RecordFolder();
    if (folder.empty()) {
        return {UserRecord::State::Unusable, {}, NoFolder};
    }
    const HANDLE file =
        CreateFileW(WidePath(folder + L"\\" + Wide(name)).c_str(), GENERIC_READ, FILE_SHARE_READ,
                    nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        record.state =
            error == ERROR_FILE_NOT_FOUND ? UserRecord::State::Absent : UserRecord::State::Unusable;
        record.problem = SystemWords(error);
        return record;
    }
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file, &size) || size.QuadPart > LongestRecord) {
        CloseHandle(file);
        return {UserRecord::State::Unusable, {}, "it is larger than any record"};
    }
    record.state = UserRecord::State::Read;
    record.bytes.resize(static_cast<std::size_t>(size.QuadPart));
    DWORD got = 0;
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
    const std::wstring folder = RecordFolder();
    if (folder.empty()) {
        return NoFolder;
    }
    const std::wstring target = folder + L"\\" + Wide(name);
    const std::wstring temporary =
        folder + L"\\." + Wide(name) + L"." + std::to_wstring(GetCurrentProcessId());
    const HANDLE file = CreateFileW(WidePath(temporary).c_str(), GENERIC_WRITE, 0, nullptr,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return SystemWords(GetLastError());
    }
    DWORD written = 0;
    const bool whole =
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
        written == bytes.size() && FlushFileBuffers(file);
    const DWORD error = GetLastError();
    CloseHandle(file);
    if (whole && MoveFileExW(WidePath(temporary).c_str(), WidePath(target).c_str(),
                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return std::nullopt;
    }
    const std::string problem = SystemWords(whole ? GetLastError() : error);
    DeleteFileW(WidePath(temporary).c_str());
    return problem;
}
