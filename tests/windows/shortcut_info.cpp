// Prints what a shortcut (.lnk) holds, one per line: the program it starts,
// the folder it starts it in, and its icon as "file,index". For the test of
// the installer's Start-menu entry.
#include <cstdio>
#include <shlobj.h>
#include <string>
#include <windows.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: shortcut_info SHORTCUT.lnk\n", stderr);
        return 2;
    }
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IShellLinkA* link = nullptr;
    IPersistFile* file = nullptr;
    wchar_t path[MAX_PATH] = {};
    MultiByteToWideChar(CP_ACP, 0, argv[1], -1, path, MAX_PATH);
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                reinterpret_cast<void**>(&link))) ||
        FAILED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) ||
        FAILED(file->Load(path, STGM_READ))) {
        std::fprintf(stderr, "shortcut_info: %s cannot be read\n", argv[1]);
        return 1;
    }
    char target[MAX_PATH] = {}, folder[MAX_PATH] = {}, icon[MAX_PATH] = {};
    int iconIndex = 0;
    link->GetPath(target, MAX_PATH, nullptr, SLGP_RAWPATH);
    link->GetWorkingDirectory(folder, MAX_PATH);
    link->GetIconLocation(icon, MAX_PATH, &iconIndex);
    std::printf("%s\n%s\n%s,%d\n", target, folder, icon, iconIndex);
    file->Release();
    link->Release();
    CoUninitialize();
    return 0;
}
