/*
 * Keeps a menu of recently opened files in step with the list in the settings. Opened works a new
 * name into the list, stores it and refills the menu; Fill rebuilds the entries from files_, also
 * each time the menu is about to show.
 */
#include "recent_menu.h"

#include "error_box.h"
#include "file_names.h"
#include "settings.h"
#include "viewer/recent_files.h"

#include <QAction>
#include <QMenu>

#include <utility>
#include <vector>

namespace pv {

TRecentMenu::TRecentMenu(QMenu& menu, TSettings& settings,
                         std::function<bool(const std::string&)> isFile,
                         std::function<void(const std::string&)> open)
    : menu_(menu), settings_(settings), isFile_(std::move(isFile)), open_(std::move(open)),
      files_(settings.RecentFiles()) {
    // A file may have come or gone since the menu was last filled.
    connect(&menu_, &QMenu::aboutToShow, this, [this] { Fill(); });
    Fill();
}

void TRecentMenu::Opened(const std::string& fileName) {
    if (!isFile_(fileName)) return;
    std::vector<std::string> list;
    for (const QString& file : files_)
        list.push_back(ToFileSystem(file));
    QStringList recent;
    for (const std::string& file : WithRecentFile(std::move(list), Absolute(fileName)))
        recent << FromFileSystem(file);
    // An unchanged list is neither stored nor shown again.
    if (recent == files_) return;
    files_ = recent;
    settings_.SetRecentFiles(recent);
    settings_.Sync();
    Fill();
}

void TRecentMenu::Fill() {
    menu_.clear();
    int number = 0;
    for (const QString& file : files_) {
        // Skipped names take no number: an empty name followed by two files still gives entries 1
        // and 2.
        if (file.isEmpty() || number == static_cast<int>(kRecentFileCount)) continue;
        ++number;
        QString text = file;
        text.replace(QLatin1Char('&'), QStringLiteral("&&"));
        // The number goes in first, so a "%1" within a file name is not replaced by it.
        QAction* item = menu_.addAction(QStringLiteral("&%1 %2").arg(number).arg(text));
        item->setData(file);
        const std::string name = ToFileSystem(file);
        item->setEnabled(isFile_(name));
        connect(item, &QAction::triggered, this, [this, name] { Guarded([&] { open_(name); }); });
    }
    menu_.setEnabled(number > 0);
}

} // namespace pv
