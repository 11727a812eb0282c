/*
 * Reads and writes the viewer's remembered choices through one QSettings object that may be
 * absent. The two factories supply it, the default constructor leaves it null, and each accessor
 * tests it before use, so callers need no check of their own. Getters ask the store on every call
 * and name the default as they read, so nothing is cached here and a value never written reads as
 * its default.
 */
#include "settings.h"

#include <QSettings>

namespace pv {

namespace {

// The part before the slash is a QSettings group, a section such as [File] in an INI file. After a
// key is renamed, values saved under the old name are no longer found and read as defaults.
const QString kReloadOnChange = QStringLiteral("File/ReloadOnChange");
const QString kAllMeshes = QStringLiteral("File/ReadAllMeshEntities");
const QString kOrthographic = QStringLiteral("View/Orthographic");
const QString kSimplifyWhileMoving = QStringLiteral("View/SimplifyWhileMoving");
const QString kDrawingColours = QStringLiteral("View/DrawingColours");
const QString kLayersShown = QStringLiteral("View/Layers");
const QString kRecentFiles = QStringLiteral("File/RecentFiles");
const QString kWindowRect = QStringLiteral("Window/Rect");
const QString kWindowMaximized = QStringLiteral("Window/Maximized");

} // namespace

TSettings::TSettings() = default;

TSettings::TSettings(std::unique_ptr<QSettings> store) : store_(std::move(store)) {}

// Defined here because the header only declares QSettings, and the unique_ptr needs the complete
// type to delete it.
TSettings::~TSettings() = default;

std::unique_ptr<TSettings> TSettings::User() {
    // make_unique cannot reach the private constructor, hence the plain new.
    return std::unique_ptr<TSettings>(new TSettings(
        std::make_unique<QSettings>(QStringLiteral("polyvane"), QStringLiteral("polyvane"))));
}

std::unique_ptr<TSettings> TSettings::IniFile(const QString& fileName) {
    return std::unique_ptr<TSettings>(
        new TSettings(std::make_unique<QSettings>(fileName, QSettings::IniFormat)));
}

bool TSettings::Orthographic() const {
    return store_ && store_->value(kOrthographic, false).toBool();
}

void TSettings::SetOrthographic(bool on) {
    if (store_) store_->setValue(kOrthographic, on);
}

bool TSettings::SimplifyWhileMoving() const {
    // The default is on, so the test is turned round: without a store, `!store_` alone gives true,
    // where `store_ && ...` would give false.
    return !store_ || store_->value(kSimplifyWhileMoving, true).toBool();
}

void TSettings::SetSimplifyWhileMoving(bool on) {
    if (store_) store_->setValue(kSimplifyWhileMoving, on);
}

bool TSettings::AllMeshes() const {
    return store_ && store_->value(kAllMeshes, false).toBool();
}

void TSettings::SetAllMeshes(bool on) {
    if (store_) store_->setValue(kAllMeshes, on);
}

bool TSettings::DrawingColours() const {
    return store_ && store_->value(kDrawingColours, false).toBool();
}

void TSettings::SetDrawingColours(bool on) {
    if (store_) store_->setValue(kDrawingColours, on);
}

bool TSettings::LayersShown() const {
    return store_ && store_->value(kLayersShown, false).toBool();
}

void TSettings::SetLayersShown(bool shown) {
    if (store_) store_->setValue(kLayersShown, shown);
}

bool TSettings::ReloadOnChange() const {
    return store_ && store_->value(kReloadOnChange, false).toBool();
}

void TSettings::SetReloadOnChange(bool on) {
    if (store_) store_->setValue(kReloadOnChange, on);
}

QStringList TSettings::RecentFiles() const {
    return store_ ? store_->value(kRecentFiles).toStringList() : QStringList();
}

void TSettings::SetRecentFiles(const QStringList& files) {
    if (store_) store_->setValue(kRecentFiles, files);
}

std::optional<QRect> TSettings::WindowRect() const {
    if (!store_) return std::nullopt;
    const QRect rect = store_->value(kWindowRect).toRect();
    // A missing key reads as a null QRect of width and height 0, which is not valid; a stored
    // rectangle without area counts as none too.
    if (!rect.isValid()) return std::nullopt;
    return rect;
}

void TSettings::SetWindowRect(const QRect& rect) {
    if (store_) store_->setValue(kWindowRect, rect);
}

bool TSettings::WindowMaximized() const {
    return store_ && store_->value(kWindowMaximized, false).toBool();
}

void TSettings::SetWindowMaximized(bool maximized) {
    if (store_) store_->setValue(kWindowMaximized, maximized);
}

void TSettings::Sync() {
    if (store_) store_->sync();
}

} // namespace pv
