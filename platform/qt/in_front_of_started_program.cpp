/*
 * Watches a box's own events and, when it is deactivated, lets once_ decide whether a zero-delay
 * timer raises and activates it again.
 */
#include "platform/qt/in_front_of_started_program.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

// Made a child of the box, which deletes it, so the caller need not.
InFrontOfStartedProgram::InFrontOfStartedProgram(QWidget& box) : QObject(&box), box_(box) {
    box.installEventFilter(this);
}

bool InFrontOfStartedProgram::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &box_) {
        return false;
    }
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
        once_.Answered();
        break;
    case QEvent::WindowDeactivate:
        if (!once_.ComesBack()) {
            break;
        }
        // Once the window manager has done with the other program's window.
        QTimer::singleShot(0, &box_, [box = QPointer<QWidget>(&box_)] {
            // A box hidden before the timer runs stays hidden.
            if (box != nullptr && box->isVisible()) {
                box->raise();
                box->activateWindow();
            }
        });
        break;
    default:
        break;
    }
    // The box still handles each event itself.
    return false;
}
