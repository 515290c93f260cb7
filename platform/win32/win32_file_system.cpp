#include "platform/win32/win32_file_system.h"

#include <algorithm>
#include <windows.h>

namespace {

// The system's own words for an error, without the closing full stop.
std::string Reason(DWORD error) {
    char* text = nullptr;
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string reason = length > 0 ? std::string(text, length) : "Error " + std::to_string(error);
    LocalFree(text);
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' ||
                               reason.back() == '.' || reason.back() == ' ')) {
        reason.pop_back();
    }
    return reason;
}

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

private:
    HANDLE handle_;
};

HANDLE OpenForReading(const std::string& name) {
    return CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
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

} // namespace

FileCheck Win32FileSystem::Check(const std::string& name) const {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExA(name.c_str(), GetFileExInfoStandard, &data)) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
            error == ERROR_INVALID_NAME) {
            return {FileCheck::Kind::Absent, 0, false, {}};
        }
        return {FileCheck::Kind::Inaccessible, 0, false, Reason(error)};
    }
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        return {FileCheck::Kind::NotAFile, 0, false, "It is a folder"};
    }
    const std::uintmax_t length =
        (static_cast<std::uintmax_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    const bool readable = FileHandle(OpenForReading(name)).IsOpen();
    return {FileCheck::Kind::File, length, readable, {}};
}

FileContent Win32FileSystem::ReadWhole(const std::string& name) const {
    FileHandle file(OpenForReading(name));
    if (!file.IsOpen()) {
        return {false, {}, Reason(GetLastError())};
    }
    FileContent content{true, {}, {}};
    char block[65536];
    DWORD got = 0;
    while (true) {
        if (!ReadFile(file.Get(), block, sizeof block, &got, nullptr)) {
            return {false, {}, Reason(GetLastError())};
        }
        if (got == 0) {
            return content;
        }
        content.bytes.append(block, got);
    }
}

bool Win32FileSystem::Remove(const std::string& name) {
    return DeleteFileA(name.c_str());
}

std::optional<std::string> Win32FileSystem::ReplaceWhole(const std::string& name,
                                                         std::string_view bytes) {
    static unsigned counter = 0;
    std::string temporaryName;
    HANDLE created = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 100 && created == INVALID_HANDLE_VALUE; ++attempt) {
        temporaryName = name + ".new-" + std::to_string(GetCurrentProcessId()) + "-" +
                        std::to_string(++counter);
        created = CreateFileA(temporaryName.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
        if (created == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) {
            break;
        }
    }
    FileHandle file(created);
    if (!file.IsOpen()) {
        return Reason(GetLastError());
    }
    bool written = WriteAll(file.Get(), bytes) && FlushFileBuffers(file.Get());
    DWORD error = GetLastError();
    if (!file.Close() && written) {
        written = false;
        error = GetLastError();
    }
    if (written && MoveFileExA(temporaryName.c_str(), name.c_str(),
                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return std::nullopt;
    }
    if (written) {
        error = GetLastError();
    }
    DeleteFileA(temporaryName.c_str());
    return Reason(error);
}

std::unique_ptr<FileSystem> CreateFileSystem() {
    return std::make_unique<Win32FileSystem>();
}
