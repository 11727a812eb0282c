// The program's small windows: their hints, and showing a modeless one.
#pragma once

#include <QWidget>

namespace pv {

/// The window-manager hints of the program's small windows: a caption and a close button,
/// neither minimise nor maximise.
inline constexpr Qt::WindowFlags kCaptionAndClose =
    Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

/// Shows `dialog` without blocking and brings it to the front; a dialog that was minimised
/// comes back as it was.
inline void ShowDialog(QWidget& dialog) {
    dialog.setWindowState(dialog.windowState() & ~Qt::WindowMinimized);
    dialog.show();
    dialog.raise();
    dialog.activateWindow();
}

} // namespace pv
