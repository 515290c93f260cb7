#include "platform/qt/in_front_of_started_program.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

InFrontOfStartedProgram::InFrontOfStartedProgram(QWidget& box) : QObject(&box), box_(box) {
    box.installEventFilter(this);
}

bool InFrontOfStartedProgram::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &box_ || done_) {
        return false;
    }
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
        done_ = true; // the user answers it: where the focus goes next is theirs
        break;
    case QEvent::WindowDeactivate:
        done_ = true;
        // Once the window manager has done with the other program's window.
        QTimer::singleShot(0, &box_, [box = QPointer<QWidget>(&box_)] {
            if (box != nullptr && box->isVisible()) {
                box->raise();
                box->activateWindow();
            }
        });
        break;
    default:
        break;
    }
    return false;
}
