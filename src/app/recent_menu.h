// File > "Open Recent": the files opened last, newest first, remembered between runs.
#pragma once

#include <QObject>
#include <QStringList>

#include <functional>
#include <string>

class QMenu;

namespace pv {

class TSettings;

class TRecentMenu : public QObject {
public:
    /// Fills `menu` with the files that `settings` remember. A chosen item calls `open` with
    /// its file name; a file for which `isFile` is false stays listed but cannot be chosen.
    TRecentMenu(QMenu& menu, TSettings& settings, std::function<bool(const std::string&)> isFile,
                std::function<void(const std::string&)> open);

    /// `fileName` was opened: an existing file heads the list, which is written only when it
    /// changes (opening the newest file again writes nothing).
    void Opened(const std::string& fileName);
    /// The files, newest first.
    const QStringList& Files() const { return files_; }

private:
    void Fill();

    QMenu& menu_;
    TSettings& settings_;
    std::function<bool(const std::string&)> isFile_;
    std::function<void(const std::string&)> open_;
    QStringList files_;
};

} // namespace pv
