#include "platform/win32/win32_desktop_runtime.h"

#include "platform/shared/catalogue_key.h"
#include "platform/win32/file_names.h"
#include "platform/win32/program_launch.h"
#include "platform/win32/prompt_dialog.h"

void Win32DesktopRuntime::SetApplicationTitle(const std::string& title) {
    applicationTitle_ = title;
}

CatalogueClaim Win32DesktopRuntime::ClaimCatalogue(const std::string& application,
                                                   const std::string& fileName) {
    char user[257] = {};
    DWORD length = sizeof user;
    GetUserNameA(user, &length);
    const std::string userName = user;
    singleWindow_ = std::make_unique<SingleWindow>(
        CatalogueKey(application, userName, "name " + CanonicalName(fileName)),
        [application, userName, fileName] {
            const std::string file = FileIdentity(fileName);
            return file.empty() ? file : CatalogueKey(application, userName, file);
        },
        [this] {
            if (window_ == nullptr || !IsWindow(window_->Handle())) {
                return false;
            }
            window_->BringToFront();
            return true;
        });
    return singleWindow_->Claim();
}

namespace {

SingleWindow* following = nullptr;

void CALLBACK FollowCatalogue(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    if (following != nullptr) {
        following->FollowCatalogue();
    }
}

} // namespace

int Win32DesktopRuntime::Run(const WindowDescription& window, const EventTable& events) {
    window_ = std::make_unique<MainWindow>(window, events);
    if (const std::string whyNot = window_->WhyNot(); !whyNot.empty()) {
        // With no window to bring forward, a later start holds the catalogue itself.
        window_.reset();
        singleWindow_.reset();
        ShowMessage(window.applicationTitle + " cannot open its window.\n" + whyNot + ".");
        return 1;
    }
    window_->Fire(window.name, WindowEvent::Load);
    window_->Show();
    return window_->RunMessageLoop();
}

std::string Win32DesktopRuntime::PromptText(const std::string& prompt, const std::string& title,
                                            const std::string& defaultText) {
    return AskText(Owner(), prompt, title, defaultText);
}

namespace {

// The program file's own icon, as Explorer shows it: its first one, at
// this size.
HICON ProgramIcon(int size) {
    struct Wanted {
        int size;
        HICON icon;
    } wanted{size, nullptr};
    EnumResourceNamesA(
        nullptr, RT_GROUP_ICON,
        [](HMODULE module, LPCSTR, LPSTR name, LONG_PTR found) -> BOOL {
            auto* wanted = reinterpret_cast<Wanted*>(found);
            wanted->icon = static_cast<HICON>(
                LoadImageA(module, name, IMAGE_ICON, wanted->size, wanted->size, LR_DEFAULTCOLOR));
            return FALSE;
        },
        reinterpret_cast<LONG_PTR>(&wanted));
    return wanted.icon;
}

// Gives the next box this thread opens the program's icon.
class BoxIcon {
public:
    BoxIcon()
        : icon_(ProgramIcon(GetSystemMetrics(SM_CXICON))),
          smallIcon_(ProgramIcon(GetSystemMetrics(SM_CXSMICON))) {
        Current() = this;
        hook_ = SetWindowsHookExA(WH_CBT, Activated, nullptr, GetCurrentThreadId());
    }
    ~BoxIcon() {
        if (hook_ != nullptr) {
            UnhookWindowsHookEx(hook_);
        }
        Current() = nullptr;
        for (HICON icon : {icon_, smallIcon_}) {
            if (icon != nullptr) {
                DestroyIcon(icon);
            }
        }
    }
    BoxIcon(const BoxIcon&) = delete;
    BoxIcon& operator=(const BoxIcon&) = delete;

private:
    static BoxIcon*& Current() {
        static thread_local BoxIcon* current = nullptr;
        return current;
    }
    static LRESULT CALLBACK Activated(int code, WPARAM wParam, LPARAM lParam) {
        BoxIcon* self = Current();
        if (code == HCBT_ACTIVATE && self != nullptr) {
            auto box = reinterpret_cast<HWND>(wParam);
            SendMessageA(box, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(self->icon_));
            SendMessageA(box, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(self->smallIcon_));
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }

    HICON icon_;
    HICON smallIcon_;
    HHOOK hook_ = nullptr;
};

} // namespace

// A box shown before the window is on the screen (a start-up problem) has
// no window to stand over: Windows puts it in the middle of the screen the window
// opens on, and it shows the program's icon rather than a generic one.
void Win32DesktopRuntime::ShowMessage(const std::string& text) {
    if (Owner() != nullptr) {
        MessageBoxA(Owner(), text.c_str(), applicationTitle_.c_str(), MB_OK);
        return;
    }
    const BoxIcon icon;
    MessageBoxA(nullptr, text.c_str(), applicationTitle_.c_str(), MB_OK);
}

// A Yes/No box has no close box of its own: its one way out is an answer.
bool Win32DesktopRuntime::AskYesOrNo(const std::string& question) {
    return MessageBoxA(Owner(), question.c_str(), applicationTitle_.c_str(),
                       MB_YESNO | MB_DEFBUTTON2) == IDYES;
}

// A box owned by a window not yet shown (its Load handler runs first) is
// neither over it nor in the task bar.
HWND Win32DesktopRuntime::Owner() const {
    return window_ != nullptr && IsWindowVisible(window_->Handle()) ? window_->Handle() : nullptr;
}

ProgramStart Win32DesktopRuntime::LaunchProgram(const std::string& programLine,
                                                const std::string& argument) {
    return LaunchProgramLine(programLine, argument);
}

ProgramStart Win32DesktopRuntime::OpenAsZipArchive(const std::string& path) {
    return OpenInZipApplication(path);
}

bool Win32DesktopRuntime::OpenWebAddress(const std::string& address) {
    return OpenInBrowser(address);
}

void Win32DesktopRuntime::SetCaption(const std::string& caption) {
    SetWindowTextA(window_->Handle(), caption.c_str());
}

void Win32DesktopRuntime::ShowListRows(const std::vector<std::string>& rows) {
    window_->ShowListRows(rows);
    // The list is shown before each save, and a save puts a new file in
    // place: once the handler is done, the mark follows it.
    if (singleWindow_ != nullptr) {
        following = singleWindow_.get();
        SetTimer(nullptr, 0, 0, FollowCatalogue);
    }
}

int Win32DesktopRuntime::SelectedListRow() const {
    const LRESULT row = SendMessageA(window_->List(), LB_GETCURSEL, 0, 0);
    return row == LB_ERR ? -1 : static_cast<int>(row);
}

std::vector<std::string> Win32DesktopRuntime::DroppedFiles() const {
    return window_->DroppedFiles();
}

void Win32DesktopRuntime::EndProgram() {
    window_->Close();
}

std::unique_ptr<DesktopRuntime> CreateDesktopRuntime(int&, char**) {
    return std::make_unique<Win32DesktopRuntime>();
}

// A program with a window has no console of its own: the text goes where its
// output was sent, or to the console it was started from, or, started from
// Explorer, into a box.
void ShowStartText(const std::string& applicationTitle, const std::string& text, bool isFault) {
    const DWORD stream = isFault ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE;
    HANDLE output = GetStdHandle(stream);
    if ((output == nullptr || output == INVALID_HANDLE_VALUE) &&
        AttachConsole(ATTACH_PARENT_PROCESS)) {
        output = CreateFileA("CONOUT$", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
    }
    DWORD written = 0;
    if (output != nullptr && output != INVALID_HANDLE_VALUE &&
        WriteFile(output, text.data(), static_cast<DWORD>(text.size()), &written, nullptr)) {
        return;
    }
    MessageBoxA(nullptr, text.c_str(), applicationTitle.c_str(),
                MB_OK | (isFault ? MB_ICONERROR : MB_ICONINFORMATION));
}
