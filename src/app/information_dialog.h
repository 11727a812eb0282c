// The model information dialog of the View menu: what the open model is and what its reading
// found, as lines of text, with a button that copies them.
#pragma once

#include "viewer/model_information.h"

#include <QDialog>
#include <QString>

class QPlainTextEdit;
class QPushButton;

namespace pv {

class TInformationDialog : public QDialog {
    Q_OBJECT
public:
    /// A tool window of `parent`, not modal.
    explicit TInformationDialog(QWidget* parent);

    /// Shows `info` (ModelInformationText).
    void SetInformation(const TModelInformation& info);
    /// The text shown, which Copy puts on the clipboard.
    QString Text() const;
    QPushButton* CopyButton() const { return copy_; }

private:
    QPlainTextEdit* text_ = nullptr;
    QPushButton* copy_ = nullptr;
};

} // namespace pv
