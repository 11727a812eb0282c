// The colour dialog: six edits for the object and background colours that OK copies into the
// main window's edits, which apply them exactly as if they had been typed there.
#pragma once

#include <QDialog>

#include <memory>

class QLineEdit;

namespace Ui {
class TColour;
}

namespace pv {

class TForm1;

class TColour : public QDialog {
    Q_OBJECT
public:
    /// A tool window, created hidden; `form1` is the main window whose edits it sets.
    explicit TColour(TForm1& form1, QWidget* parent = nullptr);
    ~TColour() override;

    /// OK: copies backgroundRed to objectBlue into the main window's edits of the same names (each
    /// change runs the main window's ChangeColour there and then), applies them once more, hides.
    /// An error of that last application escapes, and the dialog stays open.
    void onOk();
    /// Cancel: hides; nothing is copied.
    void onCancel();

    /// The dialog's edit of that name (`number` 1..6).
    QLineEdit* ColourEdit(int number) const;

protected:
    /// Esc is bound to nothing; Enter acts as OK.
    void keyPressEvent(QKeyEvent* event) override;

private:
    TForm1& form1_;
    std::unique_ptr<Ui::TColour> ui;
};

} // namespace pv
