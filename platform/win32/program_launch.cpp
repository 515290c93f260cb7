#include "platform/win32/program_launch.h"

#include "platform/win32/command_line.h"
#include "platform/win32/system_words.h"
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

// The plain form of a path of 260 characters or more: its short (8.3) name,
// where the volume keeps one; nothing where it keeps none.
std::wstring ShortForm(const std::wstring& longPath) {
    std::wstring shortPath(MAX_PATH, L'\0');
    const DWORD length = GetShortPathNameW(longPath.c_str(), shortPath.data(), MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        return {};
    }
    shortPath.resize(length);
    if (shortPath.rfind(L"\\\\?\\UNC\\", 0) == 0) {
        shortPath = L"\\\\" + shortPath.substr(8);
    } else if (shortPath.rfind(L"\\\\?\\", 0) == 0) {
        shortPath = shortPath.substr(4);
    }
    return shortPath.size() < MAX_PATH ? shortPath : std::wstring();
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

bool IsFolder(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(WidePath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// ERROR_ELEVATION_REQUIRED, which mingw-w64's headers lack.
constexpr DWORD ElevationRequired = 740;

// Why a program did not start, in the program's own words.
std::string WhyNotStarted(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
        return "No file has that name";
    case ERROR_PATH_NOT_FOUND:
        return "A folder on its path does not exist";
    case ERROR_ACCESS_DENIED:
        return "Permission to run it is denied";
    case ERROR_BAD_EXE_FORMAT:
    case ERROR_EXE_MACHINE_TYPE_MISMATCH:
    case ERROR_EXE_MARKED_INVALID:
        return "It is not a program that Windows can run";
    case ElevationRequired:
        return "It asks for administrator rights, which Tarnwell does not give";
    case ERROR_FILENAME_EXCED_RANGE:
        return "Its name is too long";
    default:
        return "It could not be run (" + SystemWords(error) + ")";
    }
}

// The started program reads its own name as the first word of its command
// line, so a name holding a space is quoted.
std::string QuotedIfBlank(const std::string& program) {
    return program.find_first_of(" \t") != std::string::npos ? "\"" + program + "\"" : program;
}

// The full path of an existing file in the form the shell's open takes,
// which has no long form: nothing when it is too long and has no short name.
std::wstring ShellPath(const std::string& path) {
    const std::wstring wide = WidePath(path);
    const DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    std::wstring full(needed, L'\0');
    full.resize(needed == 0 ? 0 : GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr));
    if (full.empty()) {
        return wide;
    }
    if (full.rfind(L"\\\\?\\", 0) != 0 && full.size() < MAX_PATH) {
        return full;
    }
    return ShortForm(full.rfind(L"\\\\?\\", 0) == 0 ? full : L"\\\\?\\" + full);
}

// The shell may hand its work to a COM component, so COM is set up on this
// thread for as long as a call lasts, as the shell asks of its callers.
bool ShellOpen(SHELLEXECUTEINFOW& execute) {
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    execute.cbSize = sizeof execute;
    execute.fMask |= SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI; // and no SEE_MASK_DOENVSUBST
    execute.lpVerb = L"open";
    execute.nShow = SW_SHOWNORMAL;
    const bool opened = ShellExecuteExW(&execute) != FALSE;
    DWORD error = GetLastError();
    // Some shells give the reason only in hInstApp, as ShellExecute's codes,
    // and Wine's gives none at all when no program is registered.
    const auto code = reinterpret_cast<INT_PTR>(execute.hInstApp);
    if (!opened && error == ERROR_SUCCESS) {
        error =
            code == SE_ERR_NOASSOC || code == 0 ? ERROR_NO_ASSOCIATION : static_cast<DWORD>(code);
    }
    if (SUCCEEDED(com)) {
        CoUninitialize();
    }
    SetLastError(error);
    return opened;
}

} // namespace

ProgramStart LaunchProgramLine(const std::string& programLine, const std::string& path) {
    const bool namesAFile =
        GetFileAttributesW(WidePath(programLine).c_str()) != INVALID_FILE_ATTRIBUTES;
    const FirstWord words = namesAFile ? FirstWord{programLine, {}} : SplitProgram(programLine);
    if (words.program.find_first_not_of(" \t") == std::string::npos) {
        return {ProgramStart::Outcome::Failed, "It names no program"};
    }
    std::string application;
    if (!FindApplication(words.program, application)) {
        return {ProgramStart::Outcome::Failed, "No program of that name is on the search path"};
    }
    if (IsFolder(application)) {
        return {ProgramStart::Outcome::Failed, "It is a folder, not a program"};
    }
    if (IsBatchFile(application)) {
        return {ProgramStart::Outcome::Refused,
                "It is a batch file, which Tarnwell does not start: cmd.exe, which runs it, "
                "would read the archive's name as commands of its own"};
    }
    // Line 1 keeps its own quoting. CreateProcess takes no program path of
    // 260 characters or more, even in its long form, so such a program goes
    // by its short name, as the first word of the command line.
    const std::wstring program = WidePath(application);
    const bool longPath = program.rfind(L"\\\\?\\", 0) == 0;
    const std::wstring shortPath = longPath ? ShortForm(program) : std::wstring();
    const std::string argument = QuotedArgument(NeverAnOption(path));
    std::wstring commandLine =
        shortPath.empty()
            ? Wide((namesAFile ? QuotedIfBlank(programLine) : programLine) + " " + argument)
            : L"\"" + shortPath + L"\"" + Wide(words.rest + " " + argument);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(shortPath.empty() ? program.c_str() : nullptr, commandLine.data(), nullptr,
                        nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        return {ProgramStart::Outcome::Failed, WhyNotStarted(GetLastError())};
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return {ProgramStart::Outcome::Started, {}};
}

// The ".zip" class decides the program, not the file's own name, so that an
// entry named "setup.exe" is opened as an archive and never run.
ProgramStart OpenAsZipArchive(const std::string& path) {
    const std::wstring file = ShellPath(path);
    if (file.empty()) {
        return {ProgramStart::Outcome::Failed,
                "Its path is longer than 260 characters and its disk keeps no short (8.3) name "
                "for it, which the program registered for ZIP files would need"};
    }
    SHELLEXECUTEINFOW execute{};
    execute.fMask = SEE_MASK_CLASSNAME;
    execute.lpClass = L".zip";
    execute.lpFile = file.c_str();
    if (ShellOpen(execute)) {
        return {ProgramStart::Outcome::Started, {}};
    }
    const DWORD error = GetLastError();
    if (error == ERROR_NO_ASSOCIATION || error == ERROR_FILE_NOT_FOUND) {
        return {ProgramStart::Outcome::Failed, "No program is registered for ZIP files"};
    }
    return {ProgramStart::Outcome::Failed,
            "The program registered for ZIP files could not be started (" + SystemWords(error) +
                ")"};
}

bool OpenWebAddress(const std::string& address) {
    const std::wstring wide = Wide(address);
    SHELLEXECUTEINFOW execute{};
    execute.lpFile = wide.c_str();
    return ShellOpen(execute);
}

} // namespace win32
