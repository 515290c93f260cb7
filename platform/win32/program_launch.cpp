#include "platform/win32/program_launch.h"

#include "platform/shared/program_line.h"
#include "platform/win32/command_line.h"
#include "platform/win32/on_first_use.h"
#include "platform/win32/system_words.h"
#include "platform/win32/wide_path.h"

#include <cwctype>
#include <optional>
#include <vector>
#include <windows.h>
// After windows.h, whose types they use.
#include <objbase.h>
#include <shellapi.h>

namespace {

constexpr std::wstring_view LongPrefix = L"\\\\?\\";

// A folder of PATH, without the quotes it may stand in, when it names one
// place whatever the current folder and drive: "C:\tools" or
// "\\server\share", never "", ".", "tools", "\tools" or "C:tools".
std::optional<std::wstring> AbsoluteFolder(std::wstring entry) {
    if (entry.size() >= 2 && entry.front() == L'"' && entry.back() == L'"') {
        entry = entry.substr(1, entry.size() - 2);
    }
    const bool drive = entry.size() >= 3 && std::iswalpha(entry[0]) && entry[1] == L':' &&
                       (entry[2] == L'\\' || entry[2] == L'/');
    if (drive || entry.starts_with(L"\\\\") || entry.starts_with(L"//")) {
        return entry;
    }
    return std::nullopt;
}

// The folders a program named without one is looked for in, in Windows's
// own order less the folder of the start and the current one, either of
// which may hold anything: the system's folders, then PATH's absolute ones.
std::vector<std::wstring> SearchFolders() {
    std::vector<std::wstring> folders;
    wchar_t folder[MAX_PATH];
    const UINT system = GetSystemDirectoryW(folder, MAX_PATH);
    if (system > 0 && system < MAX_PATH) {
        folders.emplace_back(folder, system);
    }
    const UINT windows = GetWindowsDirectoryW(folder, MAX_PATH);
    if (windows > 0 && windows < MAX_PATH) {
        folders.emplace_back(folder, windows);
    }
    const DWORD needed = GetEnvironmentVariableW(L"PATH", nullptr, 0);
    std::wstring path(needed, L'\0');
    path.resize(needed == 0 ? 0 : GetEnvironmentVariableW(L"PATH", path.data(), needed));
    for (std::wstring& found : ProgramLine::AbsoluteFolders(path, L';', AbsoluteFolder)) {
        folders.push_back(std::move(found));
    }
    return folders;
}

// The file to run: as given when it names a folder, else the first file of
// that name (with ".exe" when it has no ending) in the search folders, by
// its full path.
std::optional<std::wstring> FindApplication(const std::wstring& program) {
    if (program.find_first_of(L"\\/:") != std::wstring::npos) {
        return program;
    }
    const std::wstring name =
        program.find(L'.') == std::wstring::npos ? program + L".exe" : program;
    return ProgramLine::FindInFolders(SearchFolders(), name, L'\\', [](const std::wstring& file) {
        const DWORD attributes = GetFileAttributesW(WidePath(file).c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    });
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
    std::wstring full = FullPath(WidePath(path));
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

// cmd.exe, which runs a batch file, reads its whole command line for
// variables ("%", and "!" where delayed expansion is on) even inside double
// quotes, and a quote or a line break ends what quotes hold; any other text
// in quotes it takes as it stands, "&", "^" and "(" included.
bool CmdTakesAsText(const std::wstring& text) {
    return text.find_first_of(L"%!\"\r\n") == std::wstring::npos;
}

// A batch file started as a careful runtime starts one: by cmd.exe from the
// system's folder, without AutoRun commands or delayed expansion, the batch
// file and the archive's path each in quotes, the whole in the quotes that
// /s takes off. A path cmd.exe would not take as text is refused.
ProgramCommand BatchFileCommand(const std::wstring& batchFile, const std::wstring& options,
                                const std::wstring& argument) {
    if (!CmdTakesAsText(argument)) {
        return {{},
                {},
                ProgramStart{ProgramStart::Outcome::NotStarted,
                             "This archive's path cannot be passed to the batch file: cmd.exe, "
                             "which runs it, would read a part of the path as commands of its "
                             "own"}};
    }
    if (!CmdTakesAsText(batchFile)) {
        return {{},
                {},
                ProgramStart{ProgramStart::Outcome::NotStarted,
                             "The batch file's own path cannot be passed to cmd.exe, which runs "
                             "it: cmd.exe would read a part of the path as commands of its own"}};
    }
    wchar_t system[MAX_PATH];
    const UINT length = GetSystemDirectoryW(system, MAX_PATH);
    const std::wstring cmd =
        std::wstring(system, length > 0 && length < MAX_PATH ? length : 0) + L"\\cmd.exe";
    return {cmd,
            L"\"" + cmd + L"\" /d /e:on /v:off /s /c \"\"" + batchFile + L"\"" + options + L" \"" +
                argument + L"\"\"",
            std::nullopt};
}

} // namespace

ProgramCommand CommandFor(const std::string& programLine, const std::string& path) {
    const std::optional<ProgramAndOptions> words = ProgramLine::Read<ProgramAndOptions>(
        Wide(programLine),
        GetFileAttributesW(WidePath(programLine).c_str()) != INVALID_FILE_ATTRIBUTES,
        [](const std::wstring& whole) {
            return ProgramAndOptions{whole, QuotedIfBlank(whole), {}};
        },
        SplitProgram, [](const ProgramAndOptions& parts) { return parts.program; });
    if (!words) {
        return {{}, {}, ProgramStart{ProgramStart::Outcome::NotFound, ProgramLine::NamesNoProgram}};
    }
    const std::optional<std::wstring> found = FindApplication(words->program);
    if (!found) {
        return {
            {}, {}, ProgramStart{ProgramStart::Outcome::NotFound, ProgramLine::NotOnSearchPath}};
    }
    if (IsFolder(*found)) {
        return {{}, {}, ProgramStart{ProgramStart::Outcome::NotStarted, ProgramLine::IsAFolder}};
    }
    // CreateProcess takes no program path of 260 characters or more, even in
    // its long form, so such a program goes by its short name.
    const std::wstring program = WidePath(*found);
    const std::wstring shortPath =
        program.starts_with(LongPrefix) ? ShortForm(program) : std::wstring();
    if (IsBatchFile(*found)) {
        return BatchFileCommand(shortPath.empty() ? program : shortPath, words->options,
                                Wide(NeverAnOption(path)));
    }
    // Line 1 keeps its own quoting; a program by its short name is the first
    // word of the command line.
    const std::wstring argument = QuotedArgument(Wide(NeverAnOption(path)));
    return {shortPath.empty() ? program : std::wstring(),
            (shortPath.empty() ? words->written : L"\"" + shortPath + L"\"") + words->options +
                L" " + argument,
            std::nullopt};
}

ProgramStart LaunchProgramLine(const std::string& programLine, const std::string& path) {
    ProgramCommand command = CommandFor(programLine, path);
    if (command.refused) {
        return *command.refused;
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(command.application.empty() ? nullptr : command.application.c_str(),
                        command.commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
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
