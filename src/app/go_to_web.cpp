/*
 * Opens an address in the user's default browser by following the desktop's configuration files.
 * Execute takes an Exec line from FindDefaultBrowserExec, which goes from the lists of default
 * applications to a desktop entry; BrowserCommand splits that line and builds the program and its
 * arguments, and the launcher starts them. If no usable Exec line is found, xdg-open takes its
 * place, and it is also the second try when the browser's program does not start.
 */
#include "go_to_web.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTextStream>

namespace pv {

namespace {

// Browsers that take a maximised window from their command line.
bool TakesStartMaximized(const QString& program) {
    static const QStringList names = {"chromium",
                                      "chromium-browser",
                                      "google-chrome",
                                      "google-chrome-stable",
                                      "brave-browser",
                                      "microsoft-edge",
                                      "microsoft-edge-stable",
                                      "vivaldi",
                                      "vivaldi-stable",
                                      "opera"};
    // Only the file name is compared, so a full path such as /usr/bin/chromium matches too.
    return names.contains(QFileInfo(program).fileName());
}

bool IsFileField(const QString& arg) {
    return arg == "%u" || arg == "%U" || arg == "%f" || arg == "%F";
}

bool IsDroppedField(const QString& arg) {
    static const QStringList fields = {"%i", "%c", "%k", "%d", "%D", "%n", "%N", "%v", "%m"};
    return fields.contains(arg);
}

// The value of `key` in the named group of a desktop-entry style file.
QString ReadKey(const QString& path, const QString& group, const QString& key) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    QTextStream in(&file);
    bool inGroup = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith('[')) {
            // Each header ends the group before it, so a key of the same name in another group,
            // such as the Exec of an extra action, is not taken.
            inGroup = line == '[' + group + ']';
            continue;
        }
        if (!inGroup) continue;
        const qsizetype eq = line.indexOf('=');
        // The line is split at its first equals sign, so the value may hold more of them:
        // "Exec=app --x=1" yields "app --x=1".
        if (eq > 0 && line.left(eq).trimmed() == key) return line.mid(eq + 1).trimmed();
    }
    return {};
}

QString DesktopEntryExec(const QString& desktopId) {
    for (const QString& dir :
         QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)) {
        const QString path = QDir(dir).filePath(desktopId);
        // The first folder that has the entry decides, even when its file yields no Exec value;
        // later folders are not searched.
        if (QFileInfo::exists(path)) return ReadKey(path, "Desktop Entry", "Exec");
    }
    return {};
}

bool StartDetached(const QString& program, const QStringList& arguments) {
    return QProcess::startDetached(program, arguments);
}

} // namespace

QStringList SplitExec(const QString& exec) {
    QStringList args;
    QString current;
    // hasArg is kept apart from `current` so that an empty pair of quotes still counts as an
    // argument.
    bool inQuotes = false, hasArg = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (inQuotes) {
            // A backslash escapes the next character only inside quotes; elsewhere it is kept as
            // an ordinary character.
            if (c == '\\' && i + 1 < exec.size()) {
                current += exec[++i];
            } else if (c == '"') {
                inQuotes = false;
            } else {
                current += c;
            }
        } else if (c == '"') {
            inQuotes = true;
            hasArg = true;
        } else if (c == ' ' || c == '\t') {
            if (hasArg) args << current;
            current.clear();
            hasArg = false;
        } else {
            current += c;
            hasArg = true;
        }
    }
    if (inQuotes) return {};
    if (hasArg) args << current;
    return args;
}

QStringList BrowserCommand(const QString& exec, const QString& url, TBrowserState state) {
    const QStringList parts = SplitExec(exec);
    if (parts.isEmpty()) return {"xdg-open", url};
    QStringList command;
    for (const QString& part : parts) {
        // Codes for the address are dropped like the others because the address is appended last:
        // "chromium %U" with gwMaximized becomes chromium, --start-maximized and the address.
        if (IsFileField(part) || IsDroppedField(part)) continue;
        QString arg = part;
        // Done after the test for field codes, so that an escaped "%%u" ends up as the literal
        // text "%u".
        arg.replace("%%", "%");
        command << arg;
    }
    // An Exec line made only of field codes leaves no program to start.
    if (command.isEmpty()) return {"xdg-open", url};
    if (state == gwMaximized && TakesStartMaximized(command.front()))
        command.insert(1, "--start-maximized");
    command << url;
    return command;
}

QString FindDefaultBrowserExec() {
    QStringList lists;
    for (const QString& dir :
         QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation))
        lists << QDir(dir).filePath("mimeapps.list");
    for (const QString& dir :
         QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation))
        lists << QDir(dir).filePath("mimeapps.list") << QDir(dir).filePath("defaults.list");
    // Every list is searched for one type before the next type is tried, so an https handler in
    // the last list wins over an http handler in the first.
    for (const char* type : {"x-scheme-handler/https", "x-scheme-handler/http", "text/html"}) {
        for (const QString& list : lists) {
            const QString ids = ReadKey(list, "Default Applications", type);
            // A value can name several entries separated by semicolons; those without a desktop
            // file or an Exec value are passed over.
            for (const QString& id : ids.split(';', Qt::SkipEmptyParts)) {
                QString exec = DesktopEntryExec(id.trimmed());
                if (!exec.isEmpty()) return exec;
            }
        }
    }
    return {};
}

bool TGoToWeb::Execute() const {
    const TLauncher launch = Launcher ? Launcher : TLauncher(StartDetached);
    const QString exec = DefaultBrowserExec ? DefaultBrowserExec() : FindDefaultBrowserExec();
    QStringList command = BrowserCommand(exec, Url, BrowserState);
    // BrowserCommand returns at least a program on every path, which takeFirst relies on.
    const QString program = command.takeFirst();
    if (launch(program, command)) return true;
    // The desktop entry's program could not be started: let the desktop's opener try.
    return program != "xdg-open" && launch("xdg-open", {Url});
}

} // namespace pv
