// The file dialogs of the File menu: Open and Save picture, Qt's own on every desktop.
#pragma once

#include <QString>

#include <string>

class QWidget;

namespace pv {

/// The file-open dialog: its file name (as the file system spells it) and its one filter.
struct TOpenDialog {
    std::string FileName;
    QString Filter = QStringLiteral("DXF Objects (*.dxf)");
    /// Runs the dialog modally, in the folder of FileName and with its name filled in; a
    /// typed name goes through unchecked, so a missing file reaches the opening and its
    /// report. True when the user chose a name (then in FileName).
    bool Execute(QWidget* parent);
};

/// The dialog that asks where "Save picture..." writes.
struct TPictureDialog {
    std::string FileName;
    QString Filter = QStringLiteral("PNG pictures (*.png)");
    /// Runs the dialog modally, starting at FileName; true when the user chose a name (then
    /// in FileName, ending in ".png" when typed without a suffix).
    bool Execute(QWidget* parent);
};

} // namespace pv
