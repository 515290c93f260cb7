#include "platform/win32/file_names.h"

#include <windows.h>

namespace {

std::string FullPathName(const std::string& name) {
    const DWORD length = GetFullPathNameA(name.c_str(), 0, nullptr, nullptr);
    std::string full(length, '\0');
    const DWORD written = GetFullPathNameA(name.c_str(), length, full.data(), nullptr);
    if (written == 0 || written >= length) {
        return name;
    }
    full.resize(written);
    return full;
}

// The name the system itself gives an existing file or folder, with links
// and junctions followed; nothing for one that is not there.
std::string FinalName(const std::string& path) {
    HANDLE handle =
        CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return {};
    }
    std::string final(MAX_PATH, '\0');
    DWORD length = GetFinalPathNameByHandleA(handle, final.data(), MAX_PATH, 0);
    if (length >= MAX_PATH) {
        final.resize(length);
        length = GetFinalPathNameByHandleA(handle, final.data(), length, 0);
    }
    CloseHandle(handle);
    final.resize(length < final.size() ? length : 0);
    return final;
}

} // namespace

std::string FileIdentity(const std::string& name) {
    // Opened with no access rights and shared in every way, and closed at
    // once, so that no save is held up.
    HANDLE handle =
        CreateFileA(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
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

std::string CanonicalName(const std::string& name) {
    const std::string full = FullPathName(name);
    std::string canonical = FinalName(full);
    if (canonical.empty()) {
        // Not there yet: the real folder and the name in it.
        const std::string::size_type slash = full.find_last_of("\\/");
        const std::string folder = slash == std::string::npos ? "." : full.substr(0, slash);
        const std::string finalFolder = FinalName(folder);
        canonical = (finalFolder.empty() ? folder : finalFolder) + "\\" +
                    (slash == std::string::npos ? full : full.substr(slash + 1));
    }
    CharLowerBuffA(canonical.data(), static_cast<DWORD>(canonical.size()));
    return canonical;
}
