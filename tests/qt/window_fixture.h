#pragma once

#include "app/form1.h"
#include "app/form1_window.h"
#include "platform/qt/qt_desktop_runtime.h"

#include <QApplication>
#include <QListWidget>
#include <gtest/gtest.h>

// The real window of the program, shown offscreen, driven by Form1.
class RealWindow : public testing::Test {
protected:
    void SetUp() override { runtime.Open(Form1Window(), form.Events()); }

    template <typename Widget = QWidget> Widget& Control(const char* name) {
        auto* widget = runtime.Window()->findChild<Widget*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return *widget;
    }
    QWidget& Window() { return *runtime.Window(); }

    int argc = 0;
    QtDesktopRuntime runtime{argc, nullptr};
    Form1 form{runtime};
};
