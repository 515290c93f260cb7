#include "platform/win32/single_window.h"

#include "platform/win32/this_user.h"

#include <algorithm>
#include <utility>

namespace {

// The class of the message-only windows that answer for a catalogue; each is
// captioned with the name it answers for.
constexpr const char* AnswererClass = "TarnwellCatalogueHolder";

// What a holder's window gives back when asked; anything else tells that
// it had no window to bring.
constexpr LRESULT BroughtToFront = 0x5457;
constexpr LRESULT NotThisCatalogue = 0x5458;

// A name as the ANSI functions take it whatever the code page: each byte
// outside ASCII written as %XX (and "%" itself), so that catalogues whose
// names differ only in a letter the code page lacks ("La", "Ła") keep names
// of their own.
std::string InAscii(const std::string& key) {
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string name;
    for (const char c : key) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80 && c != '%') {
            name += c;
        } else {
            name += '%';
            name += Digits[byte >> 4];
            name += Digits[byte & 0xF];
        }
    }
    return name;
}

HINSTANCE Instance() {
    return GetModuleHandleA(nullptr);
}

std::vector<std::string> KeysOf(const std::string& key, const std::string& fileKey) {
    if (fileKey.empty()) {
        return {key};
    }
    return {fileKey, key};
}

} // namespace

SingleWindow::SingleWindow(std::string key, std::function<std::string()> fileKey,
                           std::function<bool()> bringToFront)
    : askMessage_(RegisterWindowMessageA(AnswererClass)),
      guard_(
          *this,
          [key = std::move(key), fileKey = std::move(fileKey)] { return KeysOf(key, fileKey()); },
          std::move(bringToFront)) {
    WNDCLASSA answerer{};
    answerer.lpfnWndProc = AnswererProcedure;
    answerer.hInstance = Instance();
    answerer.lpszClassName = AnswererClass;
    RegisterClassA(&answerer); // a class another guard of this process registered serves too
}

SingleWindow::~SingleWindow() {
    for (Held& held : held_) {
        Release(held);
    }
}

CatalogueNames::Hold SingleWindow::TryToHold(const std::string& key) {
    const HANDLE mutex = CreateMutexA(nullptr, FALSE, ("Local\\" + InAscii(key)).c_str());
    if (mutex == nullptr) {
        return Hold::NoGuard;
    }
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        // The holder's, not ours: let it go with the holder. Another user's
        // name stops nothing.
        const bool thisUsers = IsThisUsersObject(mutex);
        CloseHandle(mutex);
        return thisUsers ? Hold::HeldByThisUser : Hold::NoGuard;
    }
    Held& held = held_.emplace_back(Held{this, key, mutex});
    // A message-only window, which later starts find among the others of
    // its kind: it has nothing to show, so the display is never asked to
    // make a window for it (under Wine that is most of a window's cost).
    held.answerer = CreateWindowExA(0, AnswererClass, InAscii(key).c_str(), 0, 0, 0, 0, 0,
                                    HWND_MESSAGE, nullptr, Instance(), &held);
    if (held.answerer == nullptr) {
        // No later start could be answered: better unguarded than stopped.
        Release(held);
        held_.pop_back();
        return Hold::NoGuard;
    }
    return Hold::Held;
}

void SingleWindow::LetGo(const std::string& key) {
    const auto held = std::find_if(held_.begin(), held_.end(),
                                   [&](const Held& candidate) { return candidate.key == key; });
    if (held != held_.end()) {
        Release(*held);
        held_.erase(held);
    }
}

// Asks the windows that answer for the name, those of this user's alone:
// what another user's answers could stop this start.
std::optional<HolderReply> SingleWindow::AskHolder(const std::string& key) {
    const std::string caption = InAscii(key);
    for (HWND window = FindWindowExA(HWND_MESSAGE, nullptr, AnswererClass, caption.c_str());
         window != nullptr;
         window = FindWindowExA(HWND_MESSAGE, window, AnswererClass, caption.c_str())) {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        if (!RunsAsThisUser(process)) {
            continue;
        }
        // This start is the one the user just made, so it may hand the
        // foreground on to the window that answers.
        AllowSetForegroundWindow(process);
        DWORD_PTR answer = 0;
        if (SendMessageTimeoutA(window, askMessage_, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK,
                                static_cast<UINT>(SingleWindowGuard::AnswerWithin.count()),
                                &answer) == 0) {
            return HolderReply::NoWindow;
        }
        if (answer == static_cast<DWORD_PTR>(BroughtToFront)) {
            return HolderReply::BroughtToFront;
        }
        return answer == static_cast<DWORD_PTR>(NotThisCatalogue) ? HolderReply::NotThisCatalogue
                                                                  : HolderReply::NoWindow;
    }
    return std::nullopt; // its holder has made no window yet, or is ending
}

LRESULT CALLBACK SingleWindow::AnswererProcedure(HWND window, UINT message, WPARAM wParam,
                                                 LPARAM lParam) {
    if (message == WM_NCCREATE) {
        SetWindowLongPtrA(
            window, GWLP_USERDATA,
            reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams));
    }
    const auto* held = reinterpret_cast<const Held*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (held != nullptr && message == held->owner->askMessage_ && message != 0) {
        switch (held->owner->guard_.ReplyTo(held->key, true)) {
        case HolderReply::BroughtToFront:
            return BroughtToFront;
        case HolderReply::NotThisCatalogue:
            return NotThisCatalogue;
        case HolderReply::OnAnotherDisplay: // a session has one display
        case HolderReply::NoWindow:
            return 0;
        }
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void SingleWindow::Release(Held& held) {
    if (held.answerer != nullptr) {
        DestroyWindow(held.answerer);
    }
    CloseHandle(held.mutex);
}
