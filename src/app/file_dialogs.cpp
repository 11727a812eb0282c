#include "file_dialogs.h"

#include "file_names.h"

#include <QFileDialog>
#include <QFileInfo>

namespace pv {

namespace {

// Starts `dialog` in the folder of `fileName`, with that name filled in.
void StartAt(QFileDialog& dialog, const std::string& fileName) {
    if (fileName.empty()) return;
    const QFileInfo file(FromFileSystem(fileName));
    dialog.setDirectory(file.absolutePath());
    dialog.selectFile(file.fileName());
}

} // namespace

bool TOpenDialog::Execute(QWidget* parent) {
    // Qt's own dialog on every desktop: a platform dialog would check the name itself.
    QFileDialog dialog(parent);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(Filter);
    StartAt(dialog, FileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    FileName = ToFileSystem(dialog.selectedFiles().front());
    return true;
}

bool TPictureDialog::Execute(QWidget* parent) {
    QFileDialog dialog(parent, QStringLiteral("Save picture"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(Filter);
    dialog.setDefaultSuffix(QStringLiteral("png"));
    StartAt(dialog, FileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    FileName = ToFileSystem(dialog.selectedFiles().front());
    return true;
}

} // namespace pv
