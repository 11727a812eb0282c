// What the viewer remembers between runs, behind one small interface: the user's settings
// (QSettings in the user's config folder), an INI file of the caller's choice (tests), or
// nothing at all (every value its default, nothing kept).
#pragma once

#include <QRect>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QSettings;

namespace pv {

class TSettings {
public:
    /// Remembers nothing: reads give the defaults, writes are dropped.
    TSettings();
    ~TSettings();
    TSettings(const TSettings&) = delete;
    TSettings& operator=(const TSettings&) = delete;

    /// The user's settings of the program "polyvane".
    static std::unique_ptr<TSettings> User();
    /// The INI file `fileName`, made when something is written.
    static std::unique_ptr<TSettings> IniFile(const QString& fileName);

    /// File > "Reload when the file changes"; off by default.
    bool ReloadOnChange() const;
    void SetReloadOnChange(bool on);

    /// File > "Read all mesh entities"; off by default.
    bool AllMeshes() const;
    void SetAllMeshes(bool on);

    /// View > "Orthographic"; off by default.
    bool Orthographic() const;
    void SetOrthographic(bool on);
    /// View > "Simplify while moving"; on by default.
    bool SimplifyWhileMoving() const;
    void SetSimplifyWhileMoving(bool on);
    /// View > "Drawing's colours"; off by default.
    bool DrawingColours() const;
    void SetDrawingColours(bool on);

    /// View > "Layers": the dock of layers is shown; not at first.
    bool LayersShown() const;
    void SetLayersShown(bool shown);

    /// The recently opened files, newest first, as stored (absolute names).
    QStringList RecentFiles() const;
    void SetRecentFiles(const QStringList& files);

    /// The main window's place (frame position) and size (client area); none at first. For a
    /// maximised window, the place it is restored to.
    std::optional<QRect> WindowRect() const;
    void SetWindowRect(const QRect& rect);
    /// The main window was maximised; not at first.
    bool WindowMaximized() const;
    void SetWindowMaximized(bool maximized);

    /// Writes what is pending to the store.
    void Sync();

private:
    explicit TSettings(std::unique_ptr<QSettings> store);
    std::unique_ptr<QSettings> store_;
};

} // namespace pv
