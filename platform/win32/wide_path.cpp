#include "platform/win32/wide_path.h"

#include <windows.h>

std::wstring FullPath(const std::wstring& path) {
    // Without a buffer the call returns the size including the closing null; the second call
    // returns the length without it, so resize drops the spare character.
    const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0) {
        return path;
    }
    std::wstring full(needed, L'\0');
    full.resize(GetFullPathNameW(path.c_str(), needed, full.data(), nullptr));
    return full;
}

std::wstring FolderOfFullPath(const std::wstring& fullPath) {
    const std::wstring::size_type slash = fullPath.find_last_of(L"\\/");
    if (slash == std::wstring::npos) {
        return fullPath;
    }
    // "C:\a.txt" has its slash at 2 and gives "C:\"; "C:\x\a.txt" gives "C:\x".
    return fullPath.substr(0, slash == 2 && fullPath[1] == L':' ? slash + 1 : slash);
}

std::wstring LongForm(const std::wstring& fullPath) {
    // A second prefix would spoil a path that has one.
    if (fullPath.rfind(L"\\\\?\\", 0) == 0) {
        return fullPath;
    }
    if (fullPath.rfind(L"\\\\", 0) == 0) {
        return L"\\\\?\\UNC\\" + fullPath.substr(2); // \\server\share\...
    }
    return L"\\\\?\\" + fullPath;
}

std::wstring WidePath(const std::string& path) {
    return WidePath(Wide(path));
}

std::wstring WidePath(const std::wstring& wide) {
    if (wide.size() < MAX_PATH - 12) {
        return wide; // short enough for the plain form, which keeps its own rules
    }
    // The long form is taken literally, so the path is made whole first:
    // relative parts resolved, "/" turned to "\".
    return LongForm(FullPath(wide));
}
