#include "colour_dialog.h"

#include "error_box.h"
#include "main_window.h"
#include "ui_colour_dialog.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace pv {

TColour::TColour(TForm1& form1, QWidget* parent)
    : QDialog(parent, Qt::Tool), form1_(form1), ui(std::make_unique<Ui::TColour>()) {
    ui->setupUi(this);
    move(192, 107);
    setFixedSize(size());
    connect(ui->Button1, &QPushButton::clicked, this,
            [this] { Guarded([this] { Button1Click(); }); });
    connect(ui->Button2, &QPushButton::clicked, this,
            [this] { Guarded([this] { Button2Click(); }); });
}

TColour::~TColour() = default;

void TColour::Button1Click() {
    for (int i = 1; i <= 6; ++i) {
        QLineEdit* target = form1_.ColourEdit(i);
        const QString text = ColourEdit(i)->text();
        // An assignment of the text already there is no change and runs nothing.
        if (target->text() != text) target->setText(text);
    }
    form1_.ChangeColour(ui->Button1);
    hide();
}

void TColour::Button2Click() {
    hide();
}

QLineEdit* TColour::ColourEdit(int number) const {
    QLineEdit* const edits[6] = {ui->Edit1, ui->Edit2, ui->Edit3, ui->Edit4, ui->Edit5, ui->Edit6};
    return number >= 1 && number <= 6 ? edits[number - 1] : nullptr;
}

void TColour::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace pv
