#include "platform/win32/win32_desktop_runtime.h"

#include "platform/catalogue_key.h"
#include "platform/win32/program_launch.h"
#include "platform/win32/prompt_dialog.h"

CatalogueClaim Win32DesktopRuntime::ClaimCatalogue(const std::string& applicationTitle,
                                                   const std::string& fileName) {
    applicationTitle_ = applicationTitle;
    char user[257] = {};
    DWORD length = sizeof user;
    GetUserNameA(user, &length);
    return singleWindow_.Claim(CatalogueKey(applicationTitle, user, CanonicalFileName(fileName)),
                               MainWindow::ClassName);
}

int Win32DesktopRuntime::Run(const WindowDescription& window, const EventTable& events) {
    applicationTitle_ = window.applicationTitle;
    std::string whyNot;
    window_ = MainWindow::Create(window, events, singleWindow_.ActivationMessage(), whyNot);
    if (window_ == nullptr) {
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

void Win32DesktopRuntime::ShowMessage(const std::string& text) {
    MessageBoxA(Owner(), text.c_str(), applicationTitle_.c_str(), MB_OK);
}

HWND Win32DesktopRuntime::Owner() const {
    return window_ != nullptr ? window_->Handle() : nullptr;
}

ProgramStart Win32DesktopRuntime::LaunchProgram(const std::string& programLine,
                                                const std::string& argument) {
    return win32::LaunchProgramLine(programLine, argument);
}

ProgramStart Win32DesktopRuntime::OpenAsZipArchive(const std::string& path) {
    return win32::OpenAsZipArchive(path);
}

bool Win32DesktopRuntime::OpenWebAddress(const std::string& address) {
    return win32::OpenWebAddress(address);
}

void Win32DesktopRuntime::SetCaption(const std::string& caption) {
    SetWindowTextA(window_->Handle(), caption.c_str());
}

void Win32DesktopRuntime::ShowListRows(const std::vector<std::string>& rows) {
    window_->ShowListRows(rows);
}

int Win32DesktopRuntime::SelectedListRow() const {
    const LRESULT row = SendMessageA(window_->List(), LB_GETCURSEL, 0, 0);
    return row == LB_ERR ? -1 : static_cast<int>(row);
}

void Win32DesktopRuntime::EndProgram() {
    window_->Close();
}

std::unique_ptr<DesktopRuntime> CreateDesktopRuntime(int&, char**) {
    return std::make_unique<Win32DesktopRuntime>();
}
