// The web link of the About box: opens an address in the user's default web browser, as a
// separate process that gets the address as one argument (no shell reads it).
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace pv {

enum TBrowserState { gwNormal, gwMaximized };

class TGoToWeb {
public:
    /// Starts `program` with `arguments`, detached from this process; true when it started.
    using TLauncher = std::function<bool(const QString& program, const QStringList& arguments)>;

    /// Starts the default web browser with Url as its last argument; true when a browser
    /// process started. Nothing is reported when none could be started.
    bool Execute() const;

    QString Url;
    /// The window state asked of the browser: maximised where the browser takes such a
    /// request on its command line, else the browser's own choice.
    TBrowserState BrowserState = gwMaximized;
    /// How processes are started (tests record the calls).
    TLauncher Launcher;
    /// The Exec line of the default browser's desktop entry, or empty when it is not known;
    /// looked up on every Execute unless set (tests set it).
    std::function<QString()> DefaultBrowserExec;
};

/// Program and arguments that open `url`: the desktop entry's `exec` line with its field codes
/// replaced by the address, with the browser's maximise option added for gwMaximized when the
/// browser is known to take one; "xdg-open" and the address when `exec` is empty or cannot be
/// used.
QStringList BrowserCommand(const QString& exec, const QString& url, TBrowserState state);

/// Splits a desktop entry's Exec value into program and arguments (quoting rules of the
/// desktop entry format); empty when the quoting is broken.
QStringList SplitExec(const QString& exec);

/// The Exec line of the desktop entry that handles https addresses, from the mimeapps.list
/// files of the XDG directories; empty when none is found.
QString FindDefaultBrowserExec();

} // namespace pv
