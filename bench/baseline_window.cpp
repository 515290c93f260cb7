// The least a Qt program can do to show Tarnwell's window: the same six
// widgets at the same places, the list filled with as many rows, no file
// read and no picture decoded. Start-up of the real program is measured
// against it.
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle("Baseline");
    window.setFixedSize(418, 464);
    const char* captions[] = {"Add...", "Delete...", "Edit...", "Close"};
    const int lefts[] = {8, 80, 160, 248};
    const int widths[] = {65, 73, 81, 81};
    for (int i = 0; i < 4; ++i) {
        (new QPushButton(captions[i], &window))->setGeometry(lefts[i], 8, widths[i], 25);
    }
    auto* list = new QListWidget(&window);
    list->setGeometry(8, 40, 401, 355);
    for (int row = 0; row < 1000; ++row) {
        list->addItem(QString("Archive number %1").arg(row));
    }
    (new QLabel(&window))->setGeometry(24, 400, 372, 64);
    window.show();
    return QApplication::exec();
}
