// Watches one file for changes, its folder too, so that an editor that saves by writing a
// new file and renaming it over the old one is seen. Reports a change once the file has
// stayed the same for a quiet spell.
#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

namespace pv {

class TFileWatch : public QObject {
    Q_OBJECT
public:
    /// `changed` runs when the watched file differs from when it was last seen (written,
    /// replaced, made or removed) and then has not changed for `quietMs` milliseconds.
    explicit TFileWatch(std::function<void()> changed, int quietMs = 300,
                        QObject* parent = nullptr);

    /// Watches `fileName` from its present state on; an empty name stops watching.
    void Watch(const QString& fileName);
    /// Takes the file's present state as seen, so that only later changes count.
    void Seen();
    const QString& FileName() const { return file_; }

private:
    /// What tells one state of the file from another: place on the disk, size and time.
    struct TStamp {
        bool Exists = false;
        unsigned long long Device = 0, Inode = 0, Size = 0;
        long long Seconds = 0, Nanoseconds = 0;
        friend bool operator==(const TStamp&, const TStamp&) = default;
    };
    TStamp StampNow() const;
    void Touched();
    void Quiet();
    void Rewatch();

    std::function<void()> changed_;
    QFileSystemWatcher watcher_;
    QTimer quiet_;
    QString file_;
    TStamp seen_;
};

} // namespace pv
