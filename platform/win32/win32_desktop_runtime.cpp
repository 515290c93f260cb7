/*
 * Runs the program's main window and passes prompts, launches and records on to the Win32 helpers.
 * ClaimCatalogue may come before Run, as its callback copes with a missing window; Run then
 * creates the window, fires Load, shows it and stays in the message loop. The methods that set the
 * caption, use the list, watch a file or close the window use window_ unchecked, so they need Run
 * to have created it. Boxes and prompts work without a window and then have no owner.
 */
#include "platform/win32/win32_desktop_runtime.h"

#include "platform/shared/catalogue_key.h"
#include "platform/win32/file_names.h"
#include "platform/win32/kept_in_front.h"
#include "platform/win32/message_box.h"
#include "platform/win32/program_launch.h"
#include "platform/win32/prompt_dialog.h"
#include "platform/win32/user_records.h"
#include "platform/win32/wide_path.h"

void Win32DesktopRuntime::SetApplicationTitle(const std::string& title) {
    applicationTitle_ = title;
}

CatalogueClaim Win32DesktopRuntime::ClaimCatalogue(const std::string& application,
                                                   const std::string& fileName) {
    wchar_t user[257] = {};
    // GetUserNameW counts characters, not bytes: 514 bytes divided by 2 gives 257.
    DWORD length = sizeof user / sizeof user[0];
    GetUserNameW(user, &length);
    const std::string userName = Bytes(user);
    // The catalogue gets one key from its name and one from the file's identity. The second is
    // worked out when asked for, from copies, so it does not depend on this call's references. An
    // empty identity is passed on as it is, or files without one would share a key.
    singleWindow_ = std::make_unique<SingleWindow>(
        CatalogueKey(application, userName, "name " + CanonicalName(fileName)),
        [application, userName, fileName] {
            const std::string file = FileIdentity(fileName);
            return file.empty() ? file : CatalogueKey(application, userName, file);
        },
        [this] {
            // Looks at window_ at the time of the call: false before Run has made the window, and
            // again once it is destroyed.
            if (window_ == nullptr || !IsWindow(window_->Handle())) {
                return false;
            }
            window_->BringToFront();
            return true;
        });
    return singleWindow_->Claim();
}

void Win32DesktopRuntime::CatalogueSaved() {
    // Null when nothing was claimed, or when Run gave the claim up.
    if (singleWindow_ != nullptr) {
        singleWindow_->FollowCatalogue();
    }
}

int Win32DesktopRuntime::Run(const WindowDescription& window, const EventTable& events) {
    window_ = std::make_unique<MainWindow>(window, events);
    if (const std::string whyNot = window_->WhyNot(); !whyNot.empty()) {
        // With no window to bring forward, a later start holds the catalogue itself.
        window_.reset();
        singleWindow_.reset();
        // With window_ already reset, Owner() gives null and the message opens as a box of its
        // own.
        ShowMessage(window.applicationTitle + " cannot open its window.\n" + whyNot + ".");
        return 1;
    }
    window_->Fire(window.name, WindowEvent::Load);
    window_->Show();
    return window_->RunMessageLoop();
}

std::string Win32DesktopRuntime::PromptText(const std::string& prompt, const std::string& title,
                                            const std::string& defaultText) {
    // Made before the prompt and destroyed after the answer, so it covers the whole time the
    // prompt is open.
    const KeptInFront inFront(AnswersUserElsewhere());
    return AskText(Owner(), prompt, title, defaultText);
}

std::string Win32DesktopRuntime::PromptPath(const std::string& prompt, const std::string& title,
                                            const std::string& defaultText) {
    const KeptInFront inFront(AnswersUserElsewhere());
    // Explorer's "Copy as path" puts quotes around a path, so a pasted one may carry them.
    return AskText(Owner(), prompt, title, defaultText, QuotesAround::Dropped);
}

void Win32DesktopRuntime::ShowMessage(const std::string& text) {
    const KeptInFront inFront(AnswersUserElsewhere());
    ShowBox(Owner(), text, applicationTitle_, MB_OK);
}

// A Yes/No box has no close box of its own: its one way out is an answer.
bool Win32DesktopRuntime::AskYesOrNo(const std::string& question) {
    const KeptInFront inFront(AnswersUserElsewhere());
    // No is the default button, so Enter pressed out of habit does not agree. Anything but IDYES
    // counts as no.
    return ShowBox(Owner(), question, applicationTitle_, MB_YESNO | MB_DEFBUTTON2) == IDYES;
}

// A box owned by a window not yet shown (its Load handler runs first) is
// neither over it nor in the task bar.
HWND Win32DesktopRuntime::Owner() const {
    return window_ != nullptr && IsWindowVisible(window_->Handle()) ? window_->Handle() : nullptr;
}

bool Win32DesktopRuntime::AnswersUserElsewhere() {
    // Owner() comes first because it also guards window_ against null. TakeProgramStarted() is
    // asked before the dropped files, so files waiting there do not keep it from being called.
    return Owner() != nullptr &&
           (window_->TakeProgramStarted() || !window_->DroppedFiles().empty());
}

ProgramStart Win32DesktopRuntime::LaunchProgram(const std::string& programLine,
                                                const std::string& argument) {
    return Started(LaunchProgramLine(programLine, argument));
}

ProgramStart Win32DesktopRuntime::OpenAsZipArchive(const std::string& path) {
    return Started(OpenInZipApplication(path));
}

// Notes a successful start on the window, for AnswersUserElsewhere to find at the next box or
// prompt. The result goes back to the caller unchanged.
ProgramStart Win32DesktopRuntime::Started(ProgramStart start) {
    if (start.outcome == ProgramStart::Outcome::Started && window_ != nullptr) {
        window_->NoteProgramStarted();
    }
    return start;
}

UserRecord Win32DesktopRuntime::ReadUserRecord(const std::string& name) {
    // The leading "::" picks the free function of user_records.h; without it the method would call
    // itself without end.
    return ::ReadUserRecord(name);
}

std::optional<std::string> Win32DesktopRuntime::WriteUserRecord(const std::string& name,
                                                                const std::string& bytes) {
    return ::WriteUserRecord(name, bytes);
}

bool Win32DesktopRuntime::OpenWebAddress(const std::string& address) {
    return OpenInBrowser(address);
}

void Win32DesktopRuntime::SetCaption(const std::string& caption) {
    SetWindowTextW(window_->Handle(), Wide(caption).c_str());
}

void Win32DesktopRuntime::ShowListRows(const std::vector<std::string>& rows) {
    window_->ShowListRows(rows);
}

int Win32DesktopRuntime::SelectedListRow() const {
    // The ANSI call does no harm to the text rule here, since the message carries numbers only.
    const LRESULT row = SendMessageA(window_->List(), LB_GETCURSEL, 0, 0);
    return row == LB_ERR ? -1 : static_cast<int>(row);
}

void Win32DesktopRuntime::SelectListRow(int row) {
    // Row -1 clears the selection, so a value from SelectedListRow can be given back as it is.
    SendMessageA(window_->List(), LB_SETCURSEL, static_cast<WPARAM>(row), 0);
}

void Win32DesktopRuntime::WatchFile(const std::string& name) {
    // Needs the window's handle, to which the watch posts. The new watch is made before the
    // assignment destroys the old one.
    fileWatch_ =
        std::make_unique<FileWatch>(name, window_->Handle(), MainWindow::FileChangeMessage);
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
    // Output that was redirected already has a handle and is used as it is; only without one is
    // the parent's console tried.
    if ((output == nullptr || output == INVALID_HANDLE_VALUE) &&
        AttachConsole(ATTACH_PARENT_PROCESS)) {
        // Opened by name, because the handle fetched above dates from before the console was
        // attached.
        output = CreateFileA("CONOUT$", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
    }
    DWORD written = 0;
    // A write that fails falls through to the box, so the text is not lost with it.
    if (output != nullptr && output != INVALID_HANDLE_VALUE &&
        WriteFile(output, text.data(), static_cast<DWORD>(text.size()), &written, nullptr)) {
        return;
    }
    ShowBox(nullptr, text, applicationTitle, MB_OK | (isFault ? MB_ICONERROR : MB_ICONINFORMATION),
            true);
}
