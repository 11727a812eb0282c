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

    /// What tells one state of a file from another: place on the disk, size and time.
    struct TStamp {
        bool Exists = false;
        unsigned long long Device = 0, Inode = 0, Size = 0;
        long long Seconds = 0, Nanoseconds = 0;
        friend bool operator==(const TStamp&, const TStamp&) = default;
    };
    /// The state of `fileName` now (Exists false when it cannot be looked at).
    static TStamp StampOf(const QString& fileName);

    /// Watches `fileName` from its present state on; an empty name stops watching.
    void Watch(const QString& fileName);
    /// Watches `fileName` as seen in the state `seen`: when it differs now, that is a change
    /// (reported after the quiet spell).
    void Watch(const QString& fileName, const TStamp& seen);
    const QString& FileName() const { return file_; }

private:
    TStamp StampNow() const { return StampOf(file_); }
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
