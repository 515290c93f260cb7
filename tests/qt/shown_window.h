#pragma once

#include "app/form1_window.h"
#include "platform/qt/main_window.h"

#include <QApplication>

// ShownMainWindow: the window that QtDesktopRuntime::Open made, found as a
// user's tools find it, among the application's top-level windows by the
// name it was given; none before Open.
inline MainWindow* ShownMainWindow() {
    const QString name = QString::fromStdString(Form1Window().name);
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = dynamic_cast<MainWindow*>(widget);
            window && window->objectName() == name) {
            return window;
        }
    }
    return nullptr;
}
