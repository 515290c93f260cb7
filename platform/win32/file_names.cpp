#include "platform/win32/file_names.h"

#include "platform/win32/wide_path.h"

#include <optional>
#include <windows.h>
#include <winternl.h>

namespace {

// The name the system itself gives an open file or folder, with links,
// junctions and substituted drives followed; nothing when it gives none.
std::wstring FinalNameOf(HANDLE handle) {
    std::wstring final(MAX_PATH, L'\0');
    DWORD length = GetFinalPathNameByHandleW(handle, final.data(), MAX_PATH, 0);
    if (length >= MAX_PATH) {
        final.resize(length);
        length = GetFinalPathNameByHandleW(handle, final.data(), length, 0);
    }
    final.resize(length < final.size() ? length : 0);
    return final;
}

// The name the system itself gives an existing file or folder; nothing for
// one that is not there.
std::wstring FinalName(const std::wstring& path) {
    HANDLE handle = CreateFileW(WidePath(path).c_str(), 0,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return {};
    }
    std::wstring final = FinalNameOf(handle);
    CloseHandle(handle);
    return final;
}

// The folder where the volume holding an open file is mounted, as the
// system names it, the same for every file of the volume: from the file's
// final name, which takes one name for a volume however it was reached.
// Not its serial number: under Wine every question for that is a round trip
// to the mount manager.
std::wstring VolumeOf(HANDLE handle) {
    const std::wstring final = FinalNameOf(handle);
    if (final.empty()) {
        return {};
    }
    std::wstring root(final.size() + 1, L'\0');
    if (!GetVolumePathNameW(final.c_str(), root.data(), static_cast<DWORD>(root.size()))) {
        return {};
    }
    root.resize(root.find(L'\0'));
    CharLowerBuffW(root.data(), static_cast<DWORD>(root.size()));
    return root;
}

// The file's number on its volume.
std::optional<unsigned long long> IndexOf(HANDLE handle) {
    IO_STATUS_BLOCK status{};
    FILE_INTERNAL_INFORMATION information{};
    if (NtQueryInformationFile(handle, &status, &information, sizeof information,
                               FileInternalInformation) < 0) {
        return std::nullopt;
    }
    return static_cast<unsigned long long>(information.IndexNumber.QuadPart);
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
    std::string identity = FileIdentityOf(handle);
    CloseHandle(handle);
    return identity;
}

std::string FileIdentityOf(void* handle) {
    const std::wstring volume = VolumeOf(handle);
    const std::optional<unsigned long long> index = IndexOf(handle);
    if (volume.empty() || !index) {
        return {};
    }
    return "file " + Bytes(volume) + ":" + std::to_string(*index);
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
