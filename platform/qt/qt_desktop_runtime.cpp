#include "platform/qt/qt_desktop_runtime.h"

#include "platform/gio/default_application.h"
#include "platform/posix/file_names.h"
#include "platform/posix/program_launch.h"
#include "platform/posix/user_records.h"
#include "platform/qt/box_sizes.h"
#include "platform/qt/in_front_of_started_program.h"
#include "platform/qt/other_windows.h"
#include "platform/qt/prompt_frame.h"
#include "platform/qt/prompt_keys.h"
#include "platform/qt/text_bytes.h"
#include "platform/qt/window_fit.h"
#include "platform/shared/catalogue_key.h"
#include "platform/shared/prompt_answer.h"

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QInputDialog>
#include <QListWidget>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <cstdlib>
#include <unistd.h>
#include <utility>

namespace {

// The icon the program is built with (QtRuntime.cmake), which its window
// shows too.
constexpr const char* ProgramIcon = ":/resources/tarnwell.xpm";

// A message box with no icon inside it. One shown before the window is on
// the screen (a start-up problem) has no window to stand over: it takes the program's icon and
// stands in the middle of the screen the window would open on, where window managers such as icewm
// would put it in a corner.
class StartUpBox : public QMessageBox {
public:
    // Over the window when it is shown.
    explicit StartUpBox(QWidget* window)
        : QMessageBox(window), beforeTheWindow_(window == nullptr) {
        if (beforeTheWindow_) {
            setWindowIcon(QIcon(ProgramIcon));
        }
    }

protected:
    // After the box has its size, before it is mapped.
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);
        if (!beforeTheWindow_) {
            return;
        }
        if (QScreen* screen = OpeningScreen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }

private:
    bool beforeTheWindow_;
};

} // namespace

QtDesktopRuntime::QtDesktopRuntime(int& argc, char** argv) {
    if (QApplication::instance() == nullptr) {
        ownedApplication_ = std::make_unique<QApplication>(argc, argv);
    }
}

QtDesktopRuntime::~QtDesktopRuntime() = default;

void QtDesktopRuntime::Open(const WindowDescription& window, const EventTable& events) {
    QApplication::setApplicationName(ToQString(window.applicationTitle));
    QApplication::setApplicationVersion(ToQString(window.version));
    windowName_ = window.name;
    prompt_.reset(); // a prompt of an earlier window
    window_ = std::make_unique<MainWindow>(window, events);
    window_->Fire(window.name, WindowEvent::Load);
    window_->setAccessibleDescription(ToQString(
        CatalogueFolderDescription(QFile::encodeName(QDir::currentPath()).toStdString())));
    PlaceBesideOtherWindows(*window_);
    window_->show();
}

void QtDesktopRuntime::SetApplicationTitle(const std::string& title) {
    applicationTitle_ = title;
}

// The display the window goes to, as its platform names it: two starts on
// one X display, even through its screens, give the same answer.
std::string QtDesktopRuntime::Display() {
    const QString platform = QGuiApplication::platformName();
    std::string display = platform.toStdString();
    const char* variable = platform == "xcb"       ? "DISPLAY"
                           : platform == "wayland" ? "WAYLAND_DISPLAY"
                                                   : nullptr;
    const char* value = variable != nullptr ? std::getenv(variable) : nullptr;
    if (value != nullptr) {
        std::string name = value;
        const std::string::size_type colon = name.rfind(':');
        const std::string::size_type dot = name.rfind('.');
        if (platform == "xcb" && colon != std::string::npos && dot != std::string::npos &&
            dot > colon) {
            name.erase(dot); // ":0.1" is screen 1 of ":0"
        }
        display += " " + name;
    }
    return display;
}

CatalogueClaim QtDesktopRuntime::ClaimCatalogue(const std::string& application,
                                                const std::string& fileName) {
    const auto keys = [application, fileName] {
        std::vector<std::string> keys;
        for (const std::string& identity : CatalogueIdentities(fileName)) {
            keys.push_back(CatalogueKey(application, std::to_string(getuid()), identity));
        }
        return keys;
    };
    singleWindow_ = std::make_unique<SingleWindow>(Display(), keys, [this] {
        if (window_ == nullptr) {
            return false;
        }
        window_->BringToFront();
        return true;
    });
    return singleWindow_->Claim();
}

void QtDesktopRuntime::CatalogueSaved() {
    if (singleWindow_ != nullptr) {
        singleWindow_->FollowCatalogue();
    }
}

int QtDesktopRuntime::Run(const WindowDescription& window, const EventTable& events) {
    Open(window, events);
    return QApplication::exec();
}

// One dialog serves every prompt: Qt keeps some memory of every dialog
// ever made, so a new one each time would grow the program with each
// prompt.
QInputDialog& QtDesktopRuntime::Prompt() {
    if (prompt_ == nullptr || prompt_->parentWidget() != ShownWindow()) {
        prompt_ = std::make_unique<QInputDialog>(ShownWindow());
        prompt_->setInputMode(QInputDialog::TextInput);
        HoldAnyLength(*prompt_); // before a default goes in, which would be cut
        WidenForPaths(*prompt_);
        IgnoreAltLetters(*prompt_);
    }
    return *prompt_;
}

std::string QtDesktopRuntime::PromptText(const std::string& prompt, const std::string& title,
                                         const std::string& defaultText) {
    const ShownText shownDefault = ShowBytes(defaultText);
    QInputDialog& dialog = Prompt();
    dialog.setWindowTitle(ToQString(title));
    dialog.setLabelText(ToQString(prompt));
    dialog.setTextValue(shownDefault.text);
    if (const QWidget* window = ShownWindow()) {
        FrameAsPrompt(dialog);
        PlaceOver(dialog, *window);
    }
    if (dialog.exec() != QDialog::Accepted) {
        return {};
    }
    return PromptAnswerBytes(
        dialog.textValue(), shownDefault.text, defaultText,
        [&](const QString& text) { return BytesOf(text, shownDefault.encoding); });
}

void QtDesktopRuntime::ShowMessage(const std::string& text) {
    StartUpBox box(ShownWindow());
    box.setWindowTitle(ToQString(applicationTitle_));
    SetTextWithinTheScreen(box, ToQString(text));
    box.setStandardButtons(QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    WidenForTitle(box);
    if (ShownWindow() != nullptr) {
        FrameAsPrompt(box);
    }
    InFrontOfProgramJustStarted(box);
    box.exec();
}

bool QtDesktopRuntime::AskYesOrNo(const std::string& question) {
    QMessageBox box(QMessageBox::NoIcon, ToQString(applicationTitle_), {},
                    QMessageBox::Yes | QMessageBox::No, ShownWindow());
    box.setTextFormat(Qt::PlainText);
    SetTextWithinTheScreen(box, ToQString(question));
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    WidenForTitle(box);
    if (ShownWindow() != nullptr) {
        FrameAsPrompt(box);
    }
    InFrontOfProgramJustStarted(box);
    return box.exec() == QMessageBox::Yes;
}

// A box over a window not yet shown (its Load handler runs first) would
// take that window's place, which window managers such as openbox and icewm
// give as the screen's top-left corner.
QWidget* QtDesktopRuntime::ShownWindow() const {
    return window_ != nullptr && window_->isVisible() ? window_.get() : nullptr;
}

ProgramStart QtDesktopRuntime::LaunchProgram(const std::string& programLine,
                                             const std::string& argument) {
    return Started(LaunchProgramLine(programLine, argument));
}

ProgramStart QtDesktopRuntime::OpenAsZipArchive(const std::string& path) {
    return Started(OpenInZipApplication(path));
}

// Told until the handler that started it returns to the event loop.
ProgramStart QtDesktopRuntime::Started(ProgramStart start) {
    if (start.outcome == ProgramStart::Outcome::Started && window_ != nullptr) {
        programJustStarted_ = true;
        QTimer::singleShot(0, window_.get(), [this] { programJustStarted_ = false; });
    }
    return start;
}

void QtDesktopRuntime::InFrontOfProgramJustStarted(QWidget& box) {
    if (std::exchange(programJustStarted_, false)) {
        new InFrontOfStartedProgram(box);
    }
}

UserRecord QtDesktopRuntime::ReadUserRecord(const std::string& name) {
    return ::ReadUserRecord(name);
}

std::optional<std::string> QtDesktopRuntime::WriteUserRecord(const std::string& name,
                                                             const std::string& bytes) {
    return ::WriteUserRecord(name, bytes);
}

bool QtDesktopRuntime::OpenWebAddress(const std::string& address) {
    return OpenInBrowser(address);
}

void QtDesktopRuntime::SetCaption(const std::string& caption) {
    window_->setWindowTitle(ToQString(caption));
}

void QtDesktopRuntime::ShowListRows(const std::vector<std::string>& rows) {
    window_->ShowListRows(rows);
}

int QtDesktopRuntime::SelectedListRow() const {
    const QList<QListWidgetItem*> selected = window_->List().selectedItems();
    return selected.isEmpty() ? -1 : window_->List().row(selected.first());
}

void QtDesktopRuntime::SelectListRow(int row) {
    window_->List().setCurrentRow(row);
}

void QtDesktopRuntime::WatchFile(const std::string& name) {
    fileWatch_ = std::make_unique<FileWatch>(QString::fromLocal8Bit(name), [this] {
        window_->Fire(windowName_, WindowEvent::FileChange);
    });
}

std::vector<std::string> QtDesktopRuntime::DroppedFiles() const {
    return window_->DroppedFiles();
}

void QtDesktopRuntime::EndProgram() {
    window_->hide();
    QApplication::exit(0);
}
