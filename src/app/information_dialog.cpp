/*
 * Shows a model's information as plain text and copies it on request. SetInformation replaces the
 * whole text, and the text box is the only place it is kept, so Text and the Copy button return
 * whatever is on show.
 */
#include "information_dialog.h"

#include "dialog_show.h"

#include <QClipboard>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pv {

TInformationDialog::TInformationDialog(QWidget* parent)
    : QDialog(parent, Qt::Tool | kCaptionAndClose) {
    setObjectName(QStringLiteral("informationDialog"));
    setWindowTitle(QStringLiteral("Model information"));
    auto* layout = new QVBoxLayout(this);
    text_ = new QPlainTextEdit(this);
    text_->setObjectName(QStringLiteral("informationText"));
    text_->setReadOnly(true);
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // The metrics are taken after the fixed font is set, so the minimum size is 64 characters by
    // 16 lines of that font.
    const QFontMetrics metrics(text_->font());
    text_->setMinimumSize(metrics.horizontalAdvance(QLatin1Char('x')) * 64, metrics.height() * 16);
    layout->addWidget(text_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // A button with the action role does not raise rejected, so Copy leaves the dialog open and
    // needs its own connection.
    copy_ = buttons->addButton(QStringLiteral("&Copy"), QDialogButtonBox::ActionRole);
    copy_->setObjectName(QStringLiteral("informationCopy"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    connect(copy_, &QPushButton::clicked, this,
            [this] { QGuiApplication::clipboard()->setText(Text()); });
}

void TInformationDialog::SetInformation(const TModelInformation& info) {
    text_->setPlainText(QString::fromStdString(ModelInformationText(info)));
}

QString TInformationDialog::Text() const {
    return text_->toPlainText();
}

} // namespace pv
