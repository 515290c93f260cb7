#include "platform/win32/file_names.h"

#include "platform/win32/wide_path.h"

#include <windows.h>

namespace {

// The name the system itself gives an existing file or folder, with links
// and junctions followed; nothing for one that is not there.
std::wstring FinalName(const std::wstring& path) {
    HANDLE handle = CreateFileW(WidePath(path).c_str(), 0,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return {};
    }
    std::wstring final(MAX_PATH, L'\0');
    DWORD length = GetFinalPathNameByHandleW(handle, final.data(), MAX_PATH, 0);
    if (length >= MAX_PATH) {
        final.resize(length);
        length = GetFinalPathNameByHandleW(handle, final.data(), length, 0);
    }
    CloseHandle(handle);
    final.resize(length < final.size() ? length : 0);
    return final;
}

// An existing file, opened with no access rights and shared in every way,
// to be asked about and closed at once, so that no save is held up and no
// program that holds the file keeps it from being told.
HANDLE OpenToAsk(const std::string& name) {
    return CreateFileW(WidePath(name).c_str(), 0,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, 0, nullptr);
}

} // namespace

std::string FileIdentity(const std::string& name) {
    HANDLE handle = OpenToAsk(name);
    if (handle == INVALID_HANDLE_VALUE) {
        return {};
    }
    BY_HANDLE_FILE_INFORMATION information{};
    const bool known = GetFileInformationByHandle(handle, &information) != 0;
    CloseHandle(handle);
    if (!known) {
        return {};
    }
    return "file " + std::to_string(information.dwVolumeSerialNumber) + ":" +
           std::to_string((static_cast<unsigned long long>(information.nFileIndexHigh) << 32) |
                          information.nFileIndexLow);
}

// From the standard information, which under Wine, unlike the handle's
// whole information, asks nothing of the volume.
unsigned NamesOfFile(const std::string& name) {
    HANDLE handle = OpenToAsk(name);
    if (handle == INVALID_HANDLE_VALUE) {
        return 1;
    }
    FILE_STANDARD_INFO information{};
    const bool known =
        GetFileInformationByHandleEx(handle, FileStandardInfo, &information, sizeof information);
    CloseHandle(handle);
    return known ? static_cast<unsigned>(information.NumberOfLinks) : 1;
}

// In UTF-16 throughout: folders whose names differ only by a letter that
// no code page of the system holds are two folders.
std::string CanonicalName(const std::string& name) {
    const std::wstring full = FullPath(Wide(name));
    std::wstring canonical = FinalName(full);
    if (canonical.empty()) {
        // Not there yet: the real folder and the name in it.
        const std::wstring::size_type slash = full.find_last_of(L"\\/");
        const std::wstring folder = slash == std::wstring::npos ? L"." : full.substr(0, slash);
        const std::wstring finalFolder = FinalName(folder);
        canonical = (finalFolder.empty() ? folder : finalFolder) + L"\\" +
                    (slash == std::wstring::npos ? full : full.substr(slash + 1));
    }
    CharLowerBuffW(canonical.data(), static_cast<DWORD>(canonical.size()));
    return Bytes(canonical);
}
