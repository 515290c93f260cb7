// A stand-in file manager for the drop test: a window titled "Drag source"
// that, pressed with the primary button, drags the files named on its
// command line as a file manager does (their file: addresses).
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>

namespace {

class DragSource : public QWidget {
public:
    explicit DragSource(QList<QUrl> files) : files_(std::move(files)) {
        setWindowTitle("Drag source");
        resize(160, 160);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) {
            return;
        }
        auto* data = new QMimeData;
        data->setUrls(files_);
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        drag->exec(Qt::CopyAction);
    }

private:
    QList<QUrl> files_;
};

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QList<QUrl> files;
    for (int i = 1; i < argc; ++i) {
        files.push_back(QUrl::fromLocalFile(QString::fromLocal8Bit(argv[i])));
    }
    DragSource source(files);
    source.move(0, 0);
    source.show();
    return QApplication::exec();
}
