// Runs the silent uninstall that the installer registered for Tarnwell (the
// QuietUninstallString of its installed-programs entry), exactly as a tool
// that removes programs does, and ends with its status: for the installer
// test, which checks that this status tells whether the program was removed.
#include <cstdio>
#include <string>
#include <windows.h>

namespace {

constexpr DWORD patience_ms = 120000;

} // namespace

int main() {
    wchar_t command[2048] = {};
    DWORD size = sizeof command;
    if (RegGetValueW(
            HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tarnwell",
            L"QuietUninstallString", RRF_RT_REG_SZ, nullptr, command, &size) != ERROR_SUCCESS) {
        std::fputs("run_quiet_uninstall: no QuietUninstallString is registered\n", stderr);
        return 125;
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &started)) {
        std::fprintf(stderr, "run_quiet_uninstall: the command cannot be started (error %lu)\n",
                     GetLastError());
        return 126;
    }
    CloseHandle(started.hThread);
    if (WaitForSingleObject(started.hProcess, patience_ms) != WAIT_OBJECT_0) {
        std::fprintf(stderr, "run_quiet_uninstall: the silent uninstall did not end within %lu s\n",
                     patience_ms / 1000);
        return 124;
    }
    DWORD status = 0;
    GetExitCodeProcess(started.hProcess, &status);
    CloseHandle(started.hProcess);
    return static_cast<int>(status);
}
