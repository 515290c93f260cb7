#pragma once

#include "platform/desktop_runtime.h"
#include "platform/win32/file_watch.h"
#include "platform/win32/main_window.h"
#include "platform/win32/single_window.h"

#include <memory>

// The desktop runtime on the Win32 API, through its wide (W) functions: the
// catalogue's bytes are shown and typed as UTF-16 by the one rule of
// platform/shared/text_encoding.h, whatever the system's code page.
class Win32DesktopRuntime : public DesktopRuntime {
public:
    void SetApplicationTitle(const std::string& title) override;
    CatalogueClaim ClaimCatalogue(const std::string& application,
                                  const std::string& fileName) override;
    void CatalogueSaved() override;
    int Run(const WindowDescription& window, const EventTable& events) override;
    std::string PromptText(const std::string& prompt, const std::string& title,
                           const std::string& defaultText) override;
    std::string PromptPath(const std::string& prompt, const std::string& title,
                           const std::string& defaultText) override;
    void ShowMessage(const std::string& text) override;
    bool AskYesOrNo(const std::string& question) override;
    ProgramStart LaunchProgram(const std::string& programLine,
                               const std::string& argument) override;
    ProgramStart OpenAsZipArchive(const std::string& path) override;
    UserRecord ReadUserRecord(const std::string& name) override;
    std::optional<std::string> WriteUserRecord(const std::string& name,
                                               const std::string& bytes) override;
    bool OpenWebAddress(const std::string& address) override;
    void SetCaption(const std::string& caption) override;
    void ShowListRows(const std::vector<std::string>& rows) override;
    int SelectedListRow() const override;
    void SelectListRow(int row) override;
    void WatchFile(const std::string& name) override;
    std::vector<std::string> DroppedFiles() const override;
    void EndProgram() override;

private:
    HWND Owner() const; // of the boxes: the window, once it is shown
    ProgramStart Started(ProgramStart start);
    // The box or prompt about to open answers what the user did while
    // another program was in front: files dropped from it, or a program
    // just started, whose window comes over the box.
    bool AnswersUserElsewhere();

    std::unique_ptr<SingleWindow> singleWindow_;
    std::unique_ptr<MainWindow> window_;
    std::unique_ptr<FileWatch> fileWatch_; // posts to the window: goes first
    std::string applicationTitle_;
};
