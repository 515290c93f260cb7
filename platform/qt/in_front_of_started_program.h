#pragma once

#include "platform/shared/in_front_once.h"

#include <QObject>

class QWidget;

// Keeps a box or a prompt in front of a program that Tarnwell started just
// before it opened: that program's window comes a moment later, and window
// managers give it the focus and put it on top, hiding the box the window
// waits on. The first time the box loses the focus before it has taken any
// input, it takes the focus back (InFrontOnce).
class InFrontOfStartedProgram : public QObject {
public:
    explicit InFrontOfStartedProgram(QWidget& box);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& box_;
    InFrontOnce once_;
};
