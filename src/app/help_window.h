// The help window of Help > "Mouse and keys": the mouse and keys of the view, from the table
// the README repeats.
#pragma once

#include <QDialog>

namespace pv {

class THelpWindow : public QDialog {
    Q_OBJECT
public:
    /// A tool window of `parent`, not modal, listing HelpRows.
    explicit THelpWindow(QWidget* parent);
};

} // namespace pv
