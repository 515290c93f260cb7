#include "platform/win32/single_window.h"

#include <cstring>
#include <vector>

namespace {

constexpr DWORD AnswerWithinMilliseconds = 1000;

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

// The name of a catalogue that a mark holds, or empty when there is none.
std::string MarkedKey(const std::string& fileKey) {
    HANDLE mark = OpenFileMappingA(FILE_MAP_READ, FALSE, ("Local\\" + fileKey).c_str());
    if (mark == nullptr) {
        return {};
    }
    std::string key;
    if (const void* view = MapViewOfFile(mark, FILE_MAP_READ, 0, 0, 0)) {
        const char* text = static_cast<const char*>(view);
        MEMORY_BASIC_INFORMATION region{};
        VirtualQuery(view, &region, sizeof region);
        key.assign(text, strnlen(text, region.RegionSize));
        UnmapViewOfFile(view);
    }
    CloseHandle(mark);
    return key;
}

// A mark named after a file, holding the name of the catalogue; none when
// another start marked that file already.
HANDLE MakeMark(const std::string& fileKey, const std::string& key) {
    HANDLE mark =
        CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                           static_cast<DWORD>(key.size() + 1), ("Local\\" + fileKey).c_str());
    if (mark == nullptr || GetLastError() == ERROR_ALREADY_EXISTS) {
        if (mark != nullptr) {
            CloseHandle(mark);
        }
        return nullptr;
    }
    if (void* view = MapViewOfFile(mark, FILE_MAP_WRITE, 0, 0, 0)) {
        std::memcpy(view, key.c_str(), key.size() + 1);
        UnmapViewOfFile(view);
    }
    return mark;
}

struct Search {
    UINT message;
    const char* windowClass;
    bool answered = false;
};

// Asks each window of the class in turn; the holder answers.
BOOL CALLBACK AskWindow(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<Search*>(parameter);
    char className[64] = {};
    GetClassNameA(window, className, sizeof className);
    if (lstrcmpA(className, search->windowClass) != 0) {
        return TRUE;
    }
    // This start is the one the user just made, so it may hand the
    // foreground on to the window that answers.
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    AllowSetForegroundWindow(process);
    DWORD_PTR answer = 0;
    if (SendMessageTimeoutA(window, search->message, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK,
                            AnswerWithinMilliseconds, &answer) != 0 &&
        answer == static_cast<DWORD_PTR>(SingleWindow::BroughtToFront)) {
        search->answered = true;
        return FALSE;
    }
    return TRUE;
}

} // namespace

SingleWindow::~SingleWindow() {
    for (const HANDLE held : {mutex_, fileMark_}) {
        if (held != nullptr) {
            CloseHandle(held);
        }
    }
}

CatalogueClaim SingleWindow::Claim(const std::string& key, std::function<std::string()> fileKey,
                                   const char* windowClass) {
    key_ = key;
    fileKey_ = std::move(fileKey);
    activationMessage_ = RegisterWindowMessageA(key.c_str());
    const std::string fileNow = fileKey_();
    std::string holderKey = fileNow.empty() ? std::string() : MarkedKey(fileNow);
    if (holderKey.empty()) {
        mutex_ = CreateMutexA(nullptr, FALSE, ("Local\\" + key).c_str());
        if (mutex_ == nullptr) {
            return CatalogueClaim::Granted; // no guard to be had: open as before
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS) {
            FollowCatalogue();
            return CatalogueClaim::Granted;
        }
        CloseHandle(mutex_); // the holder's, not ours: let it go with the holder
        mutex_ = nullptr;
        holderKey = key;
    }
    const UINT holderMessage = RegisterWindowMessageA(holderKey.c_str());
    // The holder may still be making its window.
    const DWORD started = GetTickCount();
    do {
        Search search{holderMessage, windowClass};
        EnumWindows(AskWindow, reinterpret_cast<LPARAM>(&search));
        if (search.answered) {
            return CatalogueClaim::HandedOver;
        }
        Sleep(50);
    } while (GetTickCount() - started < AnswerWithinMilliseconds);
    return CatalogueClaim::Unanswered;
}

void SingleWindow::FollowCatalogue() {
    if (mutex_ == nullptr) {
        return; // not granted
    }
    const std::string fileNow = fileKey_();
    if (fileNow == markedFileKey_ && fileMark_ != nullptr) {
        return;
    }
    if (fileMark_ != nullptr) {
        CloseHandle(fileMark_);
    }
    fileMark_ = fileNow.empty() ? nullptr : MakeMark(fileNow, key_);
    markedFileKey_ = fileNow;
}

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

std::string CanonicalFileName(const std::string& name) {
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
