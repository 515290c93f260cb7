#include "platform/win32/program_launch.h"

#include "platform/win32/wide_path.h"

#include <cctype>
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

// CreateProcess takes no program path of 260 characters or more, so a long
// one is given by its short (8.3) name, where the volume keeps one.
std::wstring StartablePath(const std::string& application) {
    const std::wstring path = WidePath(application);
    if (path.rfind(L"\\\\?\\", 0) != 0) {
        return path;
    }
    std::wstring shortPath(MAX_PATH, L'\0');
    const DWORD length = GetShortPathNameW(path.c_str(), shortPath.data(), MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        return path;
    }
    shortPath.resize(length);
    if (shortPath.rfind(L"\\\\?\\UNC\\", 0) == 0) {
        return L"\\\\" + shortPath.substr(8);
    }
    return shortPath.rfind(L"\\\\?\\", 0) == 0 ? shortPath.substr(4) : shortPath;
}

// Windows drops dots and spaces at the end of a file name, so "open.bat. "
// is the batch file "open.bat".
bool IsBatchFile(const std::string& application) {
    std::string name = application;
    while (!name.empty() && (name.back() == '.' || name.back() == ' ')) {
        name.pop_back();
    }
    if (name.size() < 4) {
        return false;
    }
    std::string ending = name.substr(name.size() - 4);
    for (char& c : ending) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return ending == ".bat" || ending == ".cmd";
}

// The started program reads its own name as the first word of its command
// line, so a name holding a space is quoted; the argument follows as stored.
std::string CommandLine(const std::string& program, const std::string& argument) {
    const bool holdsSpace = program.find_first_of(" \t") != std::string::npos;
    return (holdsSpace ? "\"" + program + "\"" : program) + " " + argument;
}

// A path such as "100%PATH%.zip" is a name, not something to expand, but
// some shells expand %NAME% in any file name they are given. A file URL is
// taken apart instead of expanded, and "%25" in it stands for a plain "%".
std::string LiteralFileName(const std::string& target) {
    if (target.find('%') == std::string::npos) {
        return target;
    }
    char full[MAX_PATH];
    const DWORD length = GetFullPathNameA(target.c_str(), MAX_PATH, full, nullptr);
    if (length == 0 || length >= MAX_PATH || GetFileAttributesA(full) == INVALID_FILE_ATTRIBUTES) {
        return target; // no file of that name: an address, as it stands
    }
    std::string url = "file:///";
    for (const char c : std::string(full, length)) {
        if (c == '\\') {
            url += '/';
        } else if (c == '%' || c == ' ' || c == '#') {
            static constexpr char Hex[] = "0123456789ABCDEF";
            url += '%';
            url += Hex[static_cast<unsigned char>(c) >> 4];
            url += Hex[static_cast<unsigned char>(c) & 0xF];
        } else {
            url += c;
        }
    }
    return url;
}

} // namespace

Launch LaunchProgram(const std::string& program, const std::string& argument) {
    std::string application;
    if (!FindApplication(program, application)) {
        return Launch::NotStarted;
    }
    if (IsBatchFile(application)) {
        return Launch::BatchFileRefused;
    }
    // Wide, so that a program path of more than 260 characters still starts.
    std::wstring commandLine = Wide(CommandLine(program, argument));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(StartablePath(application).c_str(), commandLine.data(), nullptr, nullptr,
                        FALSE, 0, nullptr, nullptr, &startup, &process)) {
        return Launch::NotStarted;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return Launch::Started;
}

// The shell may hand the target to a COM component, so COM is set up on this
// thread for as long as the call lasts, as the shell asks of its callers.
bool OpenWithDefaultApplication(const std::string& target) {
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    const std::string file = LiteralFileName(target);
    SHELLEXECUTEINFOA execute{};
    execute.cbSize = sizeof execute;
    execute.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI; // and no SEE_MASK_DOENVSUBST
    execute.lpVerb = "open";
    execute.lpFile = file.c_str();
    execute.nShow = SW_SHOWNORMAL;
    const bool opened = ShellExecuteExA(&execute) != FALSE;
    if (SUCCEEDED(com)) {
        CoUninitialize();
    }
    return opened;
}

} // namespace win32
