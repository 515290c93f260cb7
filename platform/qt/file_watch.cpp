#include "platform/qt/file_watch.h"

#include "platform/desktop_runtime.h"

#include <QFileInfo>

FileWatch::FileWatch(const QString& name, std::function<void()> changed)
    : path_(QFileInfo(name).absoluteFilePath()) {
    settled_.setSingleShot(true);
    settled_.setInterval(static_cast<int>(FileChangeSettleMilliseconds));
    connect(&settled_, &QTimer::timeout, this, std::move(changed));
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &FileWatch::Noticed);
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &FileWatch::Noticed);
    watcher_.addPath(QFileInfo(path_).absolutePath());
    // Called for the watch it puts on the file, if the file exists already.
    Noticed();
    settled_.stop(); // nothing has changed yet
}

void FileWatch::Noticed() {
    // A file replaced or made since is a new file to watch. No look first:
    // the watch asked for is its own look, and fails on no file.
    if (!watcher_.files().contains(path_)) {
        watcher_.addPath(path_);
    }
    settled_.start();
}
