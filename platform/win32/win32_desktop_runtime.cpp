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

// A Yes/No box has no close box of its own: its one way out is an answer.
bool Win32DesktopRuntime::AskYesOrNo(const std::string& question) {
    return MessageBoxA(Owner(), question.c_str(), applicationTitle_.c_str(),
                       MB_YESNO | MB_DEFBUTTON2) == IDYES;
}

HWND Win32DesktopRuntime::Owner() const {
    return window_ != nullptr ? window_->Handle() : nullptr;
}

bool Win32DesktopRuntime::LaunchProgram(const std::string& program, const std::string& argument) {
    switch (win32::LaunchProgram(program, argument)) {
    case win32::Launch::Started:
        return true;
    case win32::Launch::BatchFileRefused:
        ShowMessage("Tarnwell does not start batch files: cmd.exe, which runs them, would read "
                    "the archive's name as commands of its own.\n" +
                    program);
        return false;
    case win32::Launch::NotStarted:
        break;
    }
    return false;
}

bool Win32DesktopRuntime::OpenWithDefaultApplication(const std::string& target) {
    return win32::OpenWithDefaultApplication(target);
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
