#include "platform/win32/program_launch.h"

#include "platform/win32/command_line.h"
#include "platform/win32/on_first_use.h"
#include "platform/win32/system_words.h"
#include "platform/win32/wide_path.h"

#include <cwctype>
#include <windows.h>
// After windows.h, whose types they use.
#include <objbase.h>
#include <shellapi.h>

namespace {

constexpr std::wstring_view LongPrefix = L"\\\\?\\";

// The file to run: as given when it names a folder, else found on the
// system's search path.
bool FindApplication(const std::wstring& program, std::wstring& application) {
    if (program.find_first_of(L"\\/:") != std::wstring::npos) {
        application = program;
        return true;
    }
    std::wstring found(MAX_PATH, L'\0');
    const DWORD length =
        SearchPathW(nullptr, program.c_str(), L".exe", MAX_PATH, found.data(), nullptr);
    if (length == 0 || length >= MAX_PATH) {
        return false;
    }
    found.resize(length);
    application = found;
    return true;
}

// The plain form of a path in the "\\?\" form: its short (8.3) name, where
// the disk keeps one and it is short enough; nothing otherwise.
std::wstring ShortForm(const std::wstring& longPath) {
    const DWORD needed = GetShortPathNameW(longPath.c_str(), nullptr, 0);
    std::wstring shortPath(needed, L'\0');
    shortPath.resize(needed == 0 ? 0
                                 : GetShortPathNameW(longPath.c_str(), shortPath.data(), needed));
    if (shortPath.rfind(L"\\\\?\\UNC\\", 0) == 0) {
        shortPath = L"\\\\" + shortPath.substr(8);
    } else if (shortPath.starts_with(LongPrefix)) {
        shortPath = shortPath.substr(LongPrefix.size());
    }
    return shortPath.size() < MAX_PATH ? shortPath : std::wstring();
}

// Windows drops dots and spaces at the end of a file name, so "open.bat. "
// is the batch file "open.bat".
bool IsBatchFile(const std::wstring& application) {
    std::wstring name = application;
    while (!name.empty() && (name.back() == L'.' || name.back() == L' ')) {
        name.pop_back();
    }
    if (name.size() < 4) {
        return false;
    }
    std::wstring ending = name.substr(name.size() - 4);
    for (wchar_t& c : ending) {
        c = static_cast<wchar_t>(std::towlower(c));
    }
    return ending == L".bat" || ending == L".cmd";
}

bool IsFolder(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(WidePath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// ERROR_ELEVATION_REQUIRED, which mingw-w64's headers lack.
constexpr DWORD ElevationRequired = 740;

// What became of a start that CreateProcess refused, in the program's own
// words.
ProgramStart NotStarted(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
        return {ProgramStart::Outcome::NotFound, "No file has that name"};
    case ERROR_PATH_NOT_FOUND:
        return {ProgramStart::Outcome::NotFound, "A folder on its path does not exist"};
    case ERROR_ACCESS_DENIED:
        return {ProgramStart::Outcome::NotStarted, "Permission to run it is denied"};
    case ERROR_BAD_EXE_FORMAT:
    case ERROR_EXE_MACHINE_TYPE_MISMATCH:
    case ERROR_EXE_MARKED_INVALID:
        return {ProgramStart::Outcome::NotStarted, "It is not a program that Windows can run"};
    case ElevationRequired:
        return {ProgramStart::Outcome::NotStarted,
                "It asks for administrator rights, which Tarnwell does not give"};
    case ERROR_FILENAME_EXCED_RANGE:
        return {ProgramStart::Outcome::NotStarted, "Its name is too long"};
    default:
        return {ProgramStart::Outcome::NotStarted,
                "It could not be run (" + SystemWords(error) + ")"};
    }
}

// The started program reads its own name as the first word of its command
// line, so a name holding a blank is quoted.
std::wstring QuotedIfBlank(const std::wstring& program) {
    return program.find_first_of(L" \t") != std::wstring::npos ? L"\"" + program + L"\"" : program;
}

// The full path of an existing file in the form the shell's open takes,
// which has no long form: nothing when it is too long and has no short name.
std::wstring ShellPath(const std::string& path) {
    const std::wstring full = FullPath(WidePath(path));
    if (!full.starts_with(LongPrefix) && full.size() < MAX_PATH) {
        return full;
    }
    return ShortForm(LongForm(full));
}

// ShellExecute's own codes, for a shell that gives the reason only in hInstApp.
DWORD ShellError(INT_PTR code) {
    switch (code) {
    case 0: // Wine's shell, when no program is registered
    case SE_ERR_NOASSOC:
    case SE_ERR_ASSOCINCOMPLETE:
        return ERROR_NO_ASSOCIATION;
    case SE_ERR_SHARE:
        return ERROR_SHARING_VIOLATION;
    case SE_ERR_DDETIMEOUT:
    case SE_ERR_DDEFAIL:
    case SE_ERR_DDEBUSY:
        return ERROR_DDE_FAIL;
    case SE_ERR_DLLNOTFOUND:
        return ERROR_DLL_NOT_FOUND;
    default:
        return static_cast<DWORD>(code); // below 26 they are the system's codes
    }
}

// The shell may hand its work to a COM component, so COM is set up on this
// thread for as long as a call lasts, as the shell asks of its callers.
bool ShellOpen(SHELLEXECUTEINFOW& execute) {
    const HRESULT com = SetUpComForThisThread();
    execute.cbSize = sizeof execute;
    execute.fMask |= SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI; // and no SEE_MASK_DOENVSUBST
    execute.lpVerb = L"open";
    execute.nShow = SW_SHOWNORMAL;
    const bool opened = ShellExecuteOnFirstUse(&execute) != FALSE;
    DWORD error = GetLastError();
    if (!opened && error == ERROR_SUCCESS) {
        error = ShellError(reinterpret_cast<INT_PTR>(execute.hInstApp));
    }
    if (SUCCEEDED(com)) {
        EndComForThisThread();
    }
    SetLastError(error);
    return opened;
}

} // namespace

ProgramStart LaunchProgramLine(const std::string& programLine, const std::string& path) {
    const std::wstring line = Wide(programLine);
    const bool namesAFile =
        GetFileAttributesW(WidePath(programLine).c_str()) != INVALID_FILE_ATTRIBUTES;
    const ProgramAndOptions words =
        namesAFile ? ProgramAndOptions{line, QuotedIfBlank(line), {}} : SplitProgram(line);
    if (words.program.find_first_not_of(L" \t") == std::wstring::npos) {
        return {ProgramStart::Outcome::NotFound, "It names no program"};
    }
    std::wstring application;
    if (!FindApplication(words.program, application)) {
        return {ProgramStart::Outcome::NotFound, "No program of that name is on the search path"};
    }
    if (IsFolder(application)) {
        return {ProgramStart::Outcome::NotStarted, "It is a folder, not a program"};
    }
    if (IsBatchFile(application)) {
        return {ProgramStart::Outcome::NotStarted,
                "It is a batch file, which Tarnwell does not start: cmd.exe, which runs it, "
                "would read the archive's name as commands of its own"};
    }
    // Line 1 keeps its own quoting. CreateProcess takes no program path of
    // 260 characters or more, even in its long form, so such a program goes
    // by its short name, as the first word of the command line.
    const std::wstring program = WidePath(application);
    const std::wstring shortPath =
        program.starts_with(LongPrefix) ? ShortForm(program) : std::wstring();
    const std::wstring argument = QuotedArgument(Wide(NeverAnOption(path)));
    std::wstring commandLine = (shortPath.empty() ? words.written : L"\"" + shortPath + L"\"") +
                               words.options + L" " + argument;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(shortPath.empty() ? program.c_str() : nullptr, commandLine.data(), nullptr,
                        nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        return NotStarted(GetLastError());
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return {ProgramStart::Outcome::Started, {}};
}

// The ".zip" class decides the program, not the file's own name, so that an
// entry named "setup.exe" is opened as an archive and never run.
ProgramStart OpenInZipApplication(const std::string& path) {
    const std::wstring file = ShellPath(path);
    if (file.empty()) {
        return {ProgramStart::Outcome::NotStarted,
                "The archive's path is longer than 260 characters and its disk keeps no short "
                "(8.3) name for it, which the program registered for ZIP files would need"};
    }
    SHELLEXECUTEINFOW execute{};
    execute.fMask = SEE_MASK_CLASSNAME;
    execute.lpClass = L".zip";
    execute.lpFile = file.c_str();
    if (ShellOpen(execute)) {
        return {ProgramStart::Outcome::Started, {}};
    }
    const DWORD error = GetLastError();
    if (error == ERROR_NO_ASSOCIATION) {
        return {ProgramStart::Outcome::NotFound, "No program is registered for ZIP files"};
    }
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
        return {ProgramStart::Outcome::NotFound, "The program registered for ZIP files is missing"};
    }
    return {ProgramStart::Outcome::NotStarted,
            "The program registered for ZIP files could not be started (" + SystemWords(error) +
                ")"};
}

bool OpenInBrowser(const std::string& address) {
    const std::wstring wide = Wide(address);
    SHELLEXECUTEINFOW execute{};
    execute.lpFile = wide.c_str();
    return ShellOpen(execute);
}
