#include "platform/win32/single_window.h"

#include "platform/win32/this_user.h"
#include "platform/win32/wide_path.h"

#include <cstring>
#include <initializer_list>
#include <utility>

namespace {

constexpr DWORD AnswerWithinMilliseconds = 1000;

// The class of the hidden windows that answer for a catalogue.
constexpr const char* AnswererClass = "TarnwellCatalogueHolder";

// What a holder's window gives back when asked.
constexpr LRESULT BroughtToFront = 0x5457;

HINSTANCE Instance() {
    return GetModuleHandleA(nullptr);
}

// The name of a catalogue that a mark of this user's holds, or empty when
// there is none.
std::string MarkedKey(const std::string& fileKey) {
    HANDLE mark =
        OpenFileMappingW(FILE_MAP_READ | READ_CONTROL, FALSE, Wide("Local\\" + fileKey).c_str());
    if (mark == nullptr) {
        return {};
    }
    if (!IsThisUsersObject(mark)) {
        CloseHandle(mark);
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
        CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                           static_cast<DWORD>(key.size() + 1), Wide("Local\\" + fileKey).c_str());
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

// The caption of the hidden windows that answer for a catalogue: the number
// of its message, so that a later start asks those windows alone.
std::string AnswererCaption(UINT message) {
    return std::to_string(message);
}

// Asks the windows that answer for the catalogue of this message, those of
// this user's alone, for no longer than the time left since started; true
// when one has brought its window to the front. Another user's windows are
// never asked: what they answer could stop this start.
bool HolderAnswers(UINT message, DWORD started) {
    const std::string caption = AnswererCaption(message);
    for (HWND window = FindWindowExA(nullptr, nullptr, AnswererClass, caption.c_str());
         window != nullptr;
         window = FindWindowExA(nullptr, window, AnswererClass, caption.c_str())) {
        const DWORD waited = GetTickCount() - started;
        if (waited >= AnswerWithinMilliseconds) {
            return false;
        }
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        if (!RunsAsThisUser(process)) {
            continue;
        }
        // This start is the one the user just made, so it may hand the
        // foreground on to the window that answers.
        AllowSetForegroundWindow(process);
        DWORD_PTR answer = 0;
        if (SendMessageTimeoutA(window, message, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK,
                                AnswerWithinMilliseconds - waited, &answer) != 0 &&
            answer == static_cast<DWORD_PTR>(BroughtToFront)) {
            return true;
        }
    }
    return false;
}

} // namespace

SingleWindow::SingleWindow(std::string key, std::function<std::string()> fileKey,
                           std::function<bool()> bringToFront)
    : key_(std::move(key)), fileKey_(std::move(fileKey)), bringToFront_(std::move(bringToFront)),
      activationMessage_(RegisterWindowMessageW(Wide(key_).c_str())) {}

SingleWindow::~SingleWindow() {
    if (answerer_ != nullptr) {
        DestroyWindow(answerer_);
        UnregisterClassA(AnswererClass, Instance());
    }
    for (const HANDLE held : {mutex_, fileMark_}) {
        if (held != nullptr) {
            CloseHandle(held);
        }
    }
}

CatalogueClaim SingleWindow::Claim() {
    const std::string fileNow = fileKey_();
    std::string holderKey = fileNow.empty() ? std::string() : MarkedKey(fileNow);
    if (holderKey.empty()) {
        mutex_ = CreateMutexW(nullptr, FALSE, Wide("Local\\" + key_).c_str());
        if (mutex_ == nullptr) {
            return CatalogueClaim::Granted; // no guard to be had: the window opens unguarded
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS) {
            if (!MakeAnswerer()) {
                // No later start could be answered: better unguarded than stopped.
                CloseHandle(mutex_);
                mutex_ = nullptr;
                return CatalogueClaim::Granted;
            }
            FollowCatalogue();
            return CatalogueClaim::Granted;
        }
        // The holder's, not ours: let it go with the holder. Another user's
        // name stops nothing: the window opens unguarded.
        const bool thisUsers = IsThisUsersObject(mutex_);
        CloseHandle(mutex_);
        mutex_ = nullptr;
        if (!thisUsers) {
            return CatalogueClaim::Granted;
        }
        holderKey = key_;
    }
    // The holder may not be reading its messages yet.
    const UINT holderMessage = RegisterWindowMessageW(Wide(holderKey).c_str());
    const DWORD started = GetTickCount();
    do {
        if (HolderAnswers(holderMessage, started)) {
            return CatalogueClaim::HandedOver;
        }
        Sleep(50);
    } while (GetTickCount() - started < AnswerWithinMilliseconds);
    return CatalogueClaim::Unanswered;
}

bool SingleWindow::MakeAnswerer() {
    WNDCLASSA answerer{};
    answerer.lpfnWndProc = AnswererProcedure;
    answerer.hInstance = Instance();
    answerer.lpszClassName = AnswererClass;
    RegisterClassA(&answerer); // a class another guard of this process registered serves too
    // A top-level window, so that later starts find it among the others;
    // never shown.
    answerer_ = CreateWindowExA(0, AnswererClass, AnswererCaption(activationMessage_).c_str(),
                                WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, Instance(), this);
    return answerer_ != nullptr;
}

LRESULT CALLBACK SingleWindow::AnswererProcedure(HWND window, UINT message, WPARAM wParam,
                                                 LPARAM lParam) {
    if (message == WM_NCCREATE) {
        SetWindowLongPtrA(
            window, GWLP_USERDATA,
            reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams));
    }
    auto* self = reinterpret_cast<SingleWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (self != nullptr && message == self->activationMessage_ && message != 0) {
        return self->bringToFront_() ? BroughtToFront : 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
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
