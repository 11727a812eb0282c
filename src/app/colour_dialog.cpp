/*
 * Passes six colour texts from the dialog to the main window's edits, then has the main window
 * apply them. The texts are handed over as typed, with no check here.
 */
#include "colour_dialog.h"

#include "dialog_show.h"
#include "error_box.h"
#include "main_window.h"
#include "ui_colour_dialog.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace pv {

TColour::TColour(TForm1& form1, QWidget* parent)
    : QDialog(parent, Qt::Dialog | kCaptionAndClose), form1_(form1),
      ui(std::make_unique<Ui::TColour>()) {
    ui->setupUi(this);
    move(192, 107);
    // setupUi has set the size by now, so this freezes the dialog at it.
    setFixedSize(size());
    connect(ui->okButton, &QPushButton::clicked, this, [this] { Guarded([this] { onOk(); }); });
    connect(ui->cancelButton, &QPushButton::clicked, this,
            [this] { Guarded([this] { onCancel(); }); });
}

TColour::~TColour() = default;

void TColour::onOk() {
    // The two ColourEdit methods are paired by number alone, so both must keep the same order.
    for (int i = 1; i <= 6; ++i) {
        QLineEdit* target = form1_.ColourEdit(i);
        const QString text = ColourEdit(i)->text();
        // An assignment of the text already there is no change and runs nothing.
        if (target->text() != text) target->setText(text);
    }
    form1_.ChangeColour(ui->okButton);
    hide();
}

void TColour::onCancel() {
    hide();
}

QLineEdit* TColour::ColourEdit(int number) const {
    QLineEdit* const edits[6] = {ui->backgroundRed, ui->backgroundGreen, ui->backgroundBlue,
                                 ui->objectRed,     ui->objectGreen,     ui->objectBlue};
    // Numbers count from 1: 4 gives edits[3], objectRed. Anything outside 1 to 6 gives null, which
    // the loop in onOk never asks for.
    return number >= 1 && number <= 6 ? edits[number - 1] : nullptr;
}

void TColour::keyPressEvent(QKeyEvent* event) {
    // QDialog would close the dialog on Escape, so the key is accepted here and not passed on.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace pv
