#include "tests/windows/win32_faults.h"

#include <cstring>

namespace {

using SetInformation = BOOL(WINAPI*)(HANDLE, FILE_INFO_BY_HANDLE_CLASS, LPVOID, DWORD);
using Write = BOOL(WINAPI*)(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED);
using SetEnd = BOOL(WINAPI*)(HANDLE);

SetInformation realSetInformation = nullptr;
Write realWrite = nullptr;
SetEnd realSetEnd = nullptr;
using FindFirst = HANDLE(WINAPI*)(LPCWSTR, LPWIN32_FIND_DATAW);
FindFirst realFindFirst = nullptr;
int searches = 0;

// With kills set, only point matters; otherwise call, first, last and error choose the failure.
// Both first and last are inclusive, and calls counts from 1.
struct Armed {
    bool on = false;
    DWORD volume = 0;
    DWORD indexHigh = 0;
    DWORD indexLow = 0;
    bool kills = false;
    Win32KillPoint point = Win32KillPoint::AfterReservation;
    Win32Call call = Win32Call::Reserve;
    int first = 0;
    int last = 0;
    DWORD error = 0;
    int calls = 0;
};

Armed armed;

// Compares volume serial number and file index rather than a path, so a handle opened through
// another hard link of the file matches too.
bool IsWatched(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION information{};
    return armed.on && GetFileInformationByHandle(file, &information) &&
           information.dwVolumeSerialNumber == armed.volume &&
           information.nFileIndexHigh == armed.indexHigh &&
           information.nFileIndexLow == armed.indexLow;
}

bool Fails(Win32Call call) {
    if (armed.kills || armed.call != call) {
        return false;
    }
    ++armed.calls;
    return armed.calls >= armed.first && armed.calls <= armed.last;
}

bool KillsAt(Win32KillPoint point) {
    return armed.kills && armed.point == point;
}

void Die() {
    TerminateProcess(GetCurrentProcess(), KilledExitCode);
}

BOOL WINAPI FaultySetInformation(HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID information,
                                 DWORD size) {
    if (kind != FileAllocationInfo || !IsWatched(file)) {
        return realSetInformation(file, kind, information, size);
    }
    if (Fails(Win32Call::Reserve)) {
        SetLastError(armed.error);
        return FALSE;
    }
    const BOOL reserved = realSetInformation(file, kind, information, size);
    if (KillsAt(Win32KillPoint::AfterReservation)) {
        Die();
    }
    return reserved;
}

BOOL WINAPI FaultyWrite(HANDLE file, LPCVOID bytes, DWORD count, LPDWORD written,
                        LPOVERLAPPED overlapped) {
    if (IsWatched(file)) {
        // A single byte has no half (1 / 2 is 0), so such a write goes through whole; one of 7
        // bytes leaves 3 written.
        if (KillsAt(Win32KillPoint::HalfwayThroughWrite) && count > 1) {
            realWrite(file, bytes, count / 2, written, overlapped);
            FlushFileBuffers(file);
            Die();
        }
        if (Fails(Win32Call::Write)) {
            SetLastError(armed.error);
            return FALSE;
        }
    }
    return realWrite(file, bytes, count, written, overlapped);
}

BOOL WINAPI FaultySetEnd(HANDLE file) {
    if (IsWatched(file)) {
        if (KillsAt(Win32KillPoint::BeforeCut)) {
            Die();
        }
        if (Fails(Win32Call::Cut)) {
            SetLastError(armed.error);
            return FALSE;
        }
    }
    return realSetEnd(file);
}

HANDLE WINAPI CountedFindFirst(LPCWSTR pattern, LPWIN32_FIND_DATAW found) {
    ++searches;
    return realFindFirst(pattern, found);
}

// Points this program's import of the named kernel32 function at
// replacement, keeping the function it pointed at.
template <typename Function> void Replace(const char* name, Function replacement, Function& real) {
    auto* const base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* headers = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports =
        headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (auto* library = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         library->Name != 0; ++library) {
        auto* bound = reinterpret_cast<IMAGE_THUNK_DATA*>(base + library->FirstThunk);
        // The loader overwrites the FirstThunk entries with addresses, so names are read from the
        // parallel OriginalFirstThunk table, and both are stepped together.
        const auto* named = reinterpret_cast<const IMAGE_THUNK_DATA*>(
            base +
            (library->OriginalFirstThunk != 0 ? library->OriginalFirstThunk : library->FirstThunk));
        for (; named->u1.AddressOfData != 0; ++named, ++bound) {
            if (IMAGE_SNAP_BY_ORDINAL(named->u1.Ordinal)) {
                continue;
            }
            const auto* byName =
                reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + named->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(byName->Name), name) != 0) {
                continue;
            }
            DWORD protection = 0;
            VirtualProtect(&bound->u1.Function, sizeof bound->u1.Function, PAGE_READWRITE,
                           &protection);
            if (real == nullptr) {
                real = reinterpret_cast<Function>(bound->u1.Function);
            }
            bound->u1.Function = reinterpret_cast<ULONG_PTR>(replacement);
            VirtualProtect(&bound->u1.Function, sizeof bound->u1.Function, protection, &protection);
        }
    }
}

void Arm(const std::string& file) {
    Replace("SetFileInformationByHandle", &FaultySetInformation, realSetInformation);
    Replace("WriteFile", &FaultyWrite, realWrite);
    Replace("SetEndOfFile", &FaultySetEnd, realSetEnd);
    // Drops the earlier fault and its call count, so counting starts at 1 again with each arming.
    armed = {};
    const HANDLE opened = CreateFileA(file.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    BY_HANDLE_FILE_INFORMATION information{};
    // The file must already exist: if it can't be opened, on stays false and no fault happens.
    armed.on = opened != INVALID_HANDLE_VALUE && GetFileInformationByHandle(opened, &information);
    if (opened != INVALID_HANDLE_VALUE) {
        CloseHandle(opened);
    }
    armed.volume = information.dwVolumeSerialNumber;
    armed.indexHigh = information.nFileIndexHigh;
    armed.indexLow = information.nFileIndexLow;
}

} // namespace

void FailWin32Calls(Win32Call call, int first, int count, DWORD error, const std::string& file) {
    Arm(file);
    armed.call = call;
    armed.first = first;
    // First 1 and count 1000 fail calls 1 to 1000; a count of 0 puts last below first, so none
    // fail.
    armed.last = first + count - 1;
    armed.error = error;
}

void KillWin32At(Win32KillPoint point, const std::string& file) {
    Arm(file);
    armed.kills = true;
    armed.point = point;
}

void DisarmWin32Faults() {
    armed = {};
}

void CountFolderSearches() {
    Replace("FindFirstFileW", &CountedFindFirst, realFindFirst);
}

// A running total that is never reset, so callers compare two readings.
int FolderSearches() {
    return searches;
}
