#include "platform/qt/file_watch.h"

#include <QFileInfo>

namespace {

// Long enough for a save's few steps to be one change, short enough to show
// it at once.
constexpr int SettleMilliseconds = 200;

} // namespace

FileWatch::FileWatch(const QString& name, std::function<void()> changed)
    : path_(QFileInfo(name).absoluteFilePath()) {
    settled_.setSingleShot(true);
    settled_.setInterval(SettleMilliseconds);
    connect(&settled_, &QTimer::timeout, this, std::move(changed));
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &FileWatch::Noticed);
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &FileWatch::Noticed);
    watcher_.addPath(QFileInfo(path_).absolutePath());
    Noticed();
    settled_.stop(); // nothing has changed yet
}

void FileWatch::Noticed() {
    // A file replaced or made since is a new file to watch.
    if (!watcher_.files().contains(path_) && QFileInfo::exists(path_)) {
        watcher_.addPath(path_);
    }
    settled_.start();
}
