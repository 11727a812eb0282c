#include "file_watch.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace pv {

TFileWatch::TFileWatch(std::function<void()> changed, int quietMs, QObject* parent)
    : QObject(parent), changed_(std::move(changed)) {
    quiet_.setSingleShot(true);
    quiet_.setInterval(quietMs);
    connect(&quiet_, &QTimer::timeout, this, [this] { Quiet(); });
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, [this] { Touched(); });
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { Touched(); });
}

void TFileWatch::Watch(const QString& fileName) {
    Watch(fileName, StampOf(fileName));
}

void TFileWatch::Watch(const QString& fileName, const TStamp& seen) {
    quiet_.stop();
    if (!watcher_.files().isEmpty()) watcher_.removePaths(watcher_.files());
    if (!watcher_.directories().isEmpty()) watcher_.removePaths(watcher_.directories());
    file_ = fileName.isEmpty() ? QString() : QFileInfo(fileName).absoluteFilePath();
    if (file_.isEmpty()) return;
    Rewatch();
    seen_ = seen;
    if (StampNow() != seen_) quiet_.start();
}

TFileWatch::TStamp TFileWatch::StampOf(const QString& fileName) {
    TStamp stamp;
    struct stat info {};
    if (fileName.isEmpty() || ::stat(QFile::encodeName(fileName).constData(), &info) != 0)
        return stamp;
    stamp.Exists = true;
    stamp.Device = info.st_dev;
    stamp.Inode = info.st_ino;
    stamp.Size = static_cast<unsigned long long>(info.st_size);
    stamp.Seconds = info.st_mtim.tv_sec;
    stamp.Nanoseconds = info.st_mtim.tv_nsec;
    return stamp;
}

void TFileWatch::Rewatch() {
    // A file replaced by a rename is a new file: the watch on the old one has gone with it.
    const QString folder = QFileInfo(file_).absolutePath();
    if (!watcher_.directories().contains(folder)) watcher_.addPath(folder);
    if (!watcher_.files().contains(file_) && QFileInfo::exists(file_)) watcher_.addPath(file_);
}

void TFileWatch::Touched() {
    if (file_.isEmpty()) return;
    Rewatch();
    // Every change starts the quiet spell again; a change of another file of the folder
    // that leaves ours as it was is dropped when the spell ends.
    quiet_.start();
}

void TFileWatch::Quiet() {
    Rewatch();
    const TStamp now = StampNow();
    if (now == seen_) return;
    seen_ = now;
    changed_();
}

} // namespace pv
