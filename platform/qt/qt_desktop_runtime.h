#pragma once

#include "platform/desktop_runtime.h"
#include "platform/qt/file_watch.h"
#include "platform/qt/main_window.h"
#include "platform/qt/single_window.h"

#include <QApplication>
#include <QInputDialog>
#include <memory>

// The desktop runtime on Qt Widgets.
class QtDesktopRuntime : public DesktopRuntime {
public:
    // Uses the running QApplication, or makes one from the command line.
    QtDesktopRuntime(int& argc, char** argv);
    ~QtDesktopRuntime() override;

    void SetApplicationTitle(const std::string& title) override;
    CatalogueClaim ClaimCatalogue(const std::string& application,
                                  const std::string& fileName) override;
    void CatalogueSaved() override;
    int Run(const WindowDescription& window, const EventTable& events) override;

    // Builds the window, runs its Load handler and shows it: Run without
    // the event loop, for a caller that runs the loop itself.
    void Open(const WindowDescription& window, const EventTable& events);

    std::string PromptText(const std::string& prompt, const std::string& title,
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
    static std::string Display();
    QWidget* ShownWindow() const; // the boxes' parent: the window, once it is on the screen
    QInputDialog& Prompt();
    ProgramStart Started(ProgramStart start);
    // Over the program just started, if one was.
    void InFrontOfProgramJustStarted(QWidget& box);

    std::unique_ptr<QApplication> ownedApplication_; // before the window: it outlives it
    std::unique_ptr<SingleWindow> singleWindow_;
    std::unique_ptr<MainWindow> window_;
    std::unique_ptr<QInputDialog> prompt_; // over window_, and so gone before it
    std::unique_ptr<FileWatch> fileWatch_; // tells window_ of changes: gone before it
    std::string windowName_;
    std::string applicationTitle_;
    // A program was started by the handler that is running: a box or prompt
    // it opens next keeps in front of that program's window.
    bool programJustStarted_ = false;
};
