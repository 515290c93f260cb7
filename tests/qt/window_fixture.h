#pragma once

#include "app/form1.h"
#include "app/form1_window.h"
#include "platform/file_system.h"
#include "platform/qt/qt_desktop_runtime.h"
#include "tests/qt/modal_answers.h"
#include "tests/qt/shown_window.h"
#include "tests/support/faulty_file_system.h"
#include "tests/support/temporary_folder.h"

#include <QApplication>
#include <QListWidget>
#include <QTest>
#include <gtest/gtest.h>

// The real window of the program, shown offscreen, driven by Form1.
class RealWindow : public testing::Test {
protected:
    void SetUp() override {
        PrepareFolder();
        // As the program does before anything can show a box.
        runtime.SetApplicationTitle(Form1Window().applicationTitle);
        runtime.Open(Form1Window(), form.Events());
    }
    // A button left down would turn the next test's pointer moves into drags.
    void TearDown() override {
        EXPECT_EQ(QGuiApplication::mouseButtons(), Qt::NoButton) << "a mouse button is left down";
    }
    // Lays out the current folder before the window loads "ziplog.ini".
    virtual void PrepareFolder() {}

    template <typename Widget = QWidget> Widget& Control(const char* name) {
        auto* widget = Window().findChild<Widget*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return *widget;
    }
    MainWindow& Window() {
        MainWindow* window = ShownMainWindow();
        EXPECT_NE(window, nullptr) << "no window was opened";
        return *window;
    }

    UnexpectedModalGuard unexpectedModal;
    TemporaryFolder folder; // the current directory, for "ziplog.ini"
    int argc = 0;
    QtDesktopRuntime runtime{argc, nullptr};
    FaultyFileSystem files; // the real files, unless a test makes them fail
    Form1 form{runtime, files};
};

// A double-click as a hand makes it: a click, then the second press, which
// the window gets as the double-click, and its release.
inline void DoubleClick(QWidget* widget, Qt::MouseButton button, QPoint at) {
    QTest::mouseClick(widget, button, {}, at);
    QTest::mouseDClick(widget, button, {}, at);
    QTest::mouseRelease(widget, button, {}, at);
}

// Readable captions and texts in test failures.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
