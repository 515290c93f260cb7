#include "platform/win32/program_launch.h"

#include <windows.h>
// After windows.h, whose types they use.
#include <objbase.h>
#include <shellapi.h>

namespace win32 {

namespace {

// The file to run: as given when it names a folder, else found on the
// system's search path.
bool FindApplication(const std::string& program, std::string& application) {
    if (program.find_first_of("\\/:") != std::string::npos) {
        application = program;
        return true;
    }
    char found[MAX_PATH];
    const DWORD length = SearchPathA(nullptr, program.c_str(), ".exe", MAX_PATH, found, nullptr);
    if (length == 0 || length >= MAX_PATH) {
        return false;
    }
    application = found;
    return true;
}

// The started program reads its own name as the first word of its command
// line, so a name holding a space is quoted; the argument follows as stored.
std::string CommandLine(const std::string& program, const std::string& argument) {
    const bool holdsSpace = program.find_first_of(" \t") != std::string::npos;
    return (holdsSpace ? "\"" + program + "\"" : program) + " " + argument;
}

} // namespace

bool LaunchProgram(const std::string& program, const std::string& argument) {
    std::string application;
    if (!FindApplication(program, application)) {
        return false;
    }
    std::string commandLine = CommandLine(program, argument);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(application.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                        nullptr, nullptr, &startup, &process)) {
        return false;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

// The shell may hand the target to a COM component, so COM is set up on this
// thread for as long as the call lasts, as the shell asks of its callers.
bool OpenWithDefaultApplication(const std::string& target) {
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    const HINSTANCE result =
        ShellExecuteA(nullptr, "open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    if (SUCCEEDED(com)) {
        CoUninitialize();
    }
    return reinterpret_cast<INT_PTR>(result) > 32;
}

} // namespace win32
