#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

// Tells of changes to one file as the system's notices give them: the file
// itself and the folder that holds it, since an editor, a sync tool or
// another Tarnwell replaces the file by a rename, which ends a watch on the
// file alone. A burst of notices is told once, a moment after the last.
class FileWatch : public QObject {
public:
    FileWatch(const QString& name, std::function<void()> changed);

private:
    void Noticed();

    QString path_;
    QFileSystemWatcher watcher_;
    QTimer settled_;
};
