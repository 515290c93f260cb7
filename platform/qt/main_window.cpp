#include "platform/qt/main_window.h"

#include "platform/qt/accessible_list.h"
#include "platform/qt/banner_link.h"
#include "platform/qt/list_box.h"
#include "platform/qt/list_scroll_bar.h"
#include "platform/qt/row_picture_delegate.h"
#include "platform/qt/text_bytes.h"
#include "platform/qt/window_fit.h"
#include "platform/qt/window_manager_hints.h"
#include "platform/shared/list_rows_change.h"
#include "platform/shared/twips.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QIcon>
#include <QImageReader>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cmath>

namespace {

// Reads a picture kept in the program with the format its name ends in.
// Naming the format spares Qt from loading every image plugin to find it.
QPixmap ResourcePicture(const std::string& file) {
    const std::string format = file.substr(file.rfind('.') + 1);
    QImageReader reader(":/resources/" + ToQString(file), format.c_str());
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

int ToPixels(int twips, double scale) {
    return static_cast<int>(std::lround(TwipsToPixels(twips) * scale));
}

QRect ToPixels(const TwipsRect& twips, double scale) {
    return QRect(ToPixels(twips.left, scale), ToPixels(twips.top, scale),
                 ToPixels(twips.width, scale), ToPixels(twips.height, scale));
}

// The window's font at its scale; the prompts and boxes, windows of their
// own, keep the desktop's.
QFont ScaledFont(QFont font, double scale) {
    if (font.pointSizeF() > 0) {
        font.setPointSizeF(font.pointSizeF() * scale);
    } else {
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(font.pixelSize() * scale))));
    }
    return font;
}

// A fixed dialog frame with the close box as its only title-bar button. A
// dialog, as the window manager sees it: window managers such as openbox
// pass over a normal window that skips the task bar, neither focusing it
// when it opens nor giving the focus back to it after a prompt closes.
constexpr Qt::WindowFlags FixedDialogFrame =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
    Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;

// The states a window manager may give the window that are not its own size.
constexpr Qt::WindowStates NotOwnSize =
    Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen;

// Screen readers see the window as a frame named by its caption: a plain
// widget would show as a nameless filler. Its list's rows open as a
// double-click opens them, and its banner is a link.
QAccessibleInterface* AccessibleWindow(const QString&, QObject* object) {
    if (auto* window = dynamic_cast<MainWindow*>(object)) {
        return new QAccessibleWidget(window, QAccessible::Window);
    }
    if (QAccessibleInterface* link = BannerLink::Accessible(object)) {
        return link;
    }
    auto* list = qobject_cast<QListWidget*>(object);
    auto* window = list != nullptr ? dynamic_cast<MainWindow*>(list->parent()) : nullptr;
    if (window != nullptr && list == &window->List()) {
        return new AccessibleList(list, [window](int row) { window->OpenRow(row); });
    }
    return nullptr;
}

// Once, before the first window is made.
void ShowWindowsAsFramesToScreenReaders() {
    static const bool installed = [] {
        QAccessible::installFactory(AccessibleWindow);
        return true;
    }();
    (void)installed;
}

} // namespace

MainWindow::MainWindow(const WindowDescription& window, const EventTable& events)
    : QWidget(nullptr, FixedDialogFrame), name_(window.name), events_(events) {
    ShowWindowsAsFramesToScreenReaders();
    setObjectName(ToQString(window.name));
    setWindowTitle(ToQString(window.caption));
    // XPM is read by Qt itself; an .ico would load an image plugin at start.
    setWindowIcon(QIcon(ResourcePicture(window.icon + ".xpm")));
    scale_ = ScaleToFitWorkArea(
        QSize(TwipsToPixels(window.clientWidthTwips), TwipsToPixels(window.clientHeightTwips)));
    if (scale_ < 1) {
        setFont(ScaledFont(QApplication::font(this), scale_));
    }
    setFixedSize(ToPixels(window.clientWidthTwips, scale_),
                 ToPixels(window.clientHeightTwips, scale_));
    WatchPointer(*this);

    QWidget* previous = nullptr;
    for (const ControlDescription& control : ControlsInTabOrder(window)) {
        QWidget* widget = AddControl(control);
        if (previous != nullptr) {
            setTabOrder(previous, widget);
        } else {
            widget->setFocus(); // the first control in tab order starts with the focus
        }
        previous = widget;
    }
    SkipTaskBar(*this);
    OfferNoResizing(*this);
    setAcceptDrops(Handles(events_, name_, WindowEvent::FilesDropped));
}

QWidget* MainWindow::AddControl(const ControlDescription& control) {
    QWidget* widget = nullptr;
    switch (control.kind) {
    case ControlKind::PushButton: {
        auto* button = new QPushButton(ToQString(control.caption), this);
        // Enter and Escape press no button, wherever the focus is.
        button->setAutoDefault(false);
        button->setDefault(false);
        connect(button, &QPushButton::clicked, this,
                [this, name = control.name] { Fire(name, WindowEvent::Click); });
        widget = button;
        break;
    }
    case ControlKind::ListBox: {
        list_ = new ListBox(this);
        list_->setSelectionMode(QAbstractItemView::SingleSelection);
        list_->setSortingEnabled(false);
        // One height for every row, taken from the first: Qt does not
        // measure each row's text again after every change, which at 1000
        // rows took most of a change's time. As in the list box of Windows,
        // a row wider than the list is cut at its edge, with no scroll bar
        // across.
        list_->setUniformItemSizes(true);
        list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        list_->setItemDelegate(new RowPictureDelegate(list_));
        list_->setVerticalScrollBar(new ListScrollBar(list_));
        list_->setAccessibleName(ToQString(control.accessibleName));
        WatchPointer(*list_);
        for (QWidget* part : list_->findChildren<QWidget*>()) {
            WatchPointer(*part); // the rows' viewport and the scroll bars
        }
        widget = list_;
        break;
    }
    case ControlKind::PictureBox: {
        auto* picture =
            new BannerLink(ResourcePicture(control.image), ToQString(control.accessibleName), this);
        connect(picture, &QAbstractButton::clicked, this,
                [this, name = control.name] { Fire(name, WindowEvent::Click); });
        WatchPointer(*picture);
        widget = picture;
        break;
    }
    }
    widget->setObjectName(ToQString(control.name));
    widget->setGeometry(ToPixels(control.bounds, scale_));
    return widget;
}

void MainWindow::Fire(const std::string& control, WindowEvent event) const {
    FireEvent(events_, control, event);
}

// Only the rows that differ are replaced: after a change of one row, putting
// every row back would take longer the longer the list.
void MainWindow::ShowListRows(const std::vector<std::string>& rows) {
    const QModelIndex top = list_->indexAt(QPoint(0, 0));
    const ListRowsChange change =
        ChangeListRows(shownRows_, rows, top.isValid() ? static_cast<std::size_t>(top.row()) : 0);
    QStringList inserted;
    inserted.reserve(static_cast<qsizetype>(change.inserted));
    for (std::size_t row = change.first; row < change.first + change.inserted; ++row) {
        inserted.push_back(ToQString(rows[row]));
    }
    const auto first = static_cast<int>(change.first);
    // Qt draws the list once, at the next paint, however many rows change;
    // turning its updates off and on would draw its frame, its scroll bar
    // and the window behind them too.
    list_->selectionModel()->clear(); // none selected, and no row current
    for (std::size_t removed = 0; removed < change.removed; ++removed) {
        delete list_->takeItem(first);
    }
    list_->insertItems(first, inserted);
    if (QListWidgetItem* atTop = list_->item(static_cast<int>(change.top))) {
        list_->scrollToItem(atTop, QAbstractItemView::PositionAtTop);
    }
    shownRows_ = rows;
    list_->viewport()->repaint(); // drawn now: the save that follows may wait on a slow disk
}

std::string MainWindow::ControlUnder(QWidget* deepest) const {
    for (QWidget* widget = deepest; widget != nullptr && widget != this;
         widget = widget->parentWidget()) {
        if (widget->parentWidget() == this) {
            return ToBytes(widget->objectName());
        }
    }
    return name_;
}

void MainWindow::WatchPointer(QWidget& widget) {
    widget.setMouseTracking(true);
    widget.installEventFilter(this);
    pointerWatched_.push_back(&widget);
}

void MainWindow::OnPointerMove(QObject* watched, QPoint globalPosition) {
    // Qt hands a move that a widget ignores on to its parent. A move counts
    // once, at the nearest watched widget under the pointer, and only when
    // that widget belongs to the control under the pointer: so a move over a
    // push button never reaches the window's own handler.
    QWidget* deepest = childAt(mapFromGlobal(globalPosition));
    QWidget* under = deepest != nullptr ? deepest : this;
    QWidget* receiver = under;
    while (receiver != this && std::find(pointerWatched_.begin(), pointerWatched_.end(),
                                         receiver) == pointerWatched_.end()) {
        receiver = receiver->parentWidget();
    }
    const std::string control = ControlUnder(under);
    if (watched == receiver && ControlUnder(receiver) == control) {
        Fire(control, WindowEvent::PointerMove);
    }
}

// As a double-click on the row: the row is selected, then the list's
// double-click handler runs.
void MainWindow::OpenRow(int row) {
    list_->setCurrentRow(row);
    Fire(ToBytes(list_->objectName()), WindowEvent::DoubleClick);
}

void MainWindow::BringToFront() {
    for (QWidget* shown : {static_cast<QWidget*>(this), QApplication::activeModalWidget()}) {
        if (shown != nullptr) {
            shown->setWindowState(shown->windowState() & ~Qt::WindowMinimized);
            shown->raise();
            shown->activateWindow();
        }
    }
}

// Only the primary button's double-click opens a row, as in a list box on
// Windows.
void MainWindow::OnDoubleClick(QObject* watched, const QMouseEvent& mouse) {
    if (list_ != nullptr && watched == list_->viewport() && mouse.button() == Qt::LeftButton) {
        Fire(ToBytes(list_->objectName()), WindowEvent::DoubleClick);
    }
}

namespace {

// The local files a drop carries, as the system names them, in its order.
std::vector<std::string> LocalFiles(const QMimeData& data) {
    std::vector<std::string> files;
    for (const QUrl& url : data.urls()) {
        if (url.isLocalFile()) {
            files.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
        }
    }
    return files;
}

} // namespace

// Qt itself refuses a drag over a window that a prompt or a box blocks.
void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData() != nullptr && !LocalFiles(*event->mimeData()).empty()) {
        event->acceptProposedAction();
    }
}

// The drop is done with at once, so that the file manager is not kept
// waiting while the prompts are open: they come once it has returned.
void MainWindow::dropEvent(QDropEvent* event) {
    if (event->mimeData() == nullptr) {
        return;
    }
    std::vector<std::string> files = LocalFiles(*event->mimeData());
    if (files.empty()) {
        return;
    }
    event->acceptProposedAction();
    QTimer::singleShot(0, this, [this, files = std::move(files)] {
        if (QApplication::activeModalWidget() != nullptr) {
            return; // the prompts of an earlier drop, or a box, opened in between
        }
        droppedFiles_ = files;
        Fire(name_, WindowEvent::FilesDropped);
        droppedFiles_.clear();
    });
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (!Handles(events_, name_, WindowEvent::CloseRequest)) {
        QWidget::closeEvent(event);
        return;
    }
    event->ignore(); // the handler ends the program when it should
    Fire(name_, WindowEvent::CloseRequest);
}

// With no task-bar entry to bring it back from, a minimised window is lost
// to all but Alt+Tab, and openbox offers to minimise every dialog: the
// window comes straight back. Full screen, which openbox and icewm offer
// every dialog whatever its hints, would stretch the fixed window's frame
// round its controls: it goes back to its own size.
void MainWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        Fire(name_, WindowEvent::Activate);
    }
    if (event->type() == QEvent::WindowStateChange && (windowState() & NotOwnSize) != 0) {
        QTimer::singleShot(0, this, [this] {
            setWindowState(windowState() & ~NotOwnSize);
            activateWindow();
        });
    }
    QWidget::changeEvent(event);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseMove:
        OnPointerMove(watched, static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        break;
    case QEvent::MouseButtonDblClick:
        OnDoubleClick(watched, *static_cast<QMouseEvent*>(event));
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
