// Showing a modeless dialog of the main window.
#pragma once

#include <QWidget>

namespace pv {

/// Shows `dialog` without blocking and brings it to the front; a dialog that was minimised
/// comes back as it was.
inline void ShowDialog(QWidget& dialog) {
    dialog.setWindowState(dialog.windowState() & ~Qt::WindowMinimized);
    dialog.show();
    dialog.raise();
    dialog.activateWindow();
}

} // namespace pv
