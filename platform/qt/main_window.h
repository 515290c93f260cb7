#pragma once

#include "platform/event_table.h"
#include "platform/window_description.h"

#include <QWidget>
#include <vector>

class QCloseEvent;
class QDragEnterEvent;
class QDropEvent;
class QListWidget;
class QMouseEvent;

// The program's one window, built from its description. It owns its controls
// and turns the Qt events that the event table names into handler calls.
class MainWindow : public QWidget {
public:
    MainWindow(const WindowDescription& window, const EventTable& events);

    QListWidget& List() const { return *list_; }

    // Runs the handler bound to this event of this control, when there is one.
    void Fire(const std::string& control, WindowEvent event) const;
    void ShowListRows(const std::vector<std::string>& rows);
    // Opens a row of the list as a double-click on it does.
    void OpenRow(int row);
    // The window, or the prompt or message box open over it.
    void BringToFront();
    // The files of the drop whose handler is running.
    const std::vector<std::string>& DroppedFiles() const { return droppedFiles_; }

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The close box: the window stays while a handler decides.
    void closeEvent(QCloseEvent* event) override;
    // Files from a file manager, taken when the window handles them and no
    // prompt or box is open.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QWidget* AddControl(const ControlDescription& control);
    // The named control the pointer is over: the window itself, or the
    // control whose surface (or a part of it) is under the pointer.
    std::string ControlUnder(QWidget* deepest) const;
    void OnPointerMove(QObject* watched, QPoint globalPosition);
    void OnDoubleClick(QObject* watched, const QMouseEvent& mouse);
    // Turns on pointer tracking for a widget whose moves the window handles.
    void WatchPointer(QWidget& widget);

    std::string name_;
    EventTable events_;
    double scale_ = 1; // below 1 where the window would not fit the screen's work area
    QListWidget* list_ = nullptr;
    std::vector<const QObject*> pointerWatched_;
    std::vector<std::string> shownRows_; // the bytes of each row the list shows
    std::vector<std::string> droppedFiles_;
};
