/*
 * Sets up the About dialog and answers its link, its button and the Esc key. The constructor
 * builds the form first, then replaces its title, colours, picture and credits, and takes the
 * address for goToWeb from the link's text. Clicks reach onLink and onOk through Guarded. OK only
 * hides the dialog, so the object can be shown again.
 */
#include "about_box.h"

#include "dialog_show.h"
#include "error_box.h"
#include "jpeg_decode.h"
#include "ui_about_box.h"

#include <QFile>
#include <QKeyEvent>
#include <QPixmap>

#include <algorithm>
#include <cstdio>

namespace pv {

QImage AboutPicture() {
    QFile file(QStringLiteral(":/forms/about.jpg"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray data = file.readAll();
    try {
        const TJpegPicture decoded =
            DecodeJpeg(reinterpret_cast<const unsigned char*>(data.constData()),
                       static_cast<std::size_t>(data.size()));
        // Wraps the decoded pixels without copying them. The row length is given because the rows
        // are packed: a width of 5 takes 15 bytes, where QImage would otherwise assume rows padded
        // to 16.
        const QImage view(decoded.Pixels.data(), decoded.Width, decoded.Height,
                          qsizetype{decoded.Width} * 3, QImage::Format_RGB888);
        // A deep copy, since the pixel buffer is freed when decoded goes out of scope.
        return view.copy();
    } catch (const JpegError& e) {
        std::fprintf(stderr, "polyvane: the About picture cannot be decoded: %s\n", e.what());
        return {};
    }
}

QString AlignedWithBlanks(const QString& text, const QFontMetrics& metrics) {
    QStringList lines = text.split('\n');
    int column = 0;
    for (const QString& line : lines)
        if (line.contains('\t'))
            column = std::max(column, metrics.horizontalAdvance(line.section('\t', 0, 0)));
    column += 2 * metrics.horizontalAdvance(' ');
    for (QString& line : lines) {
        if (!line.contains('\t')) continue;
        QString name = line.section('\t', 0, 0);
        // Stops at the first width that reaches the column, so a line can end up to a blank too
        // wide. With blanks of 4 pixels and a widest name of 40, the column is 48; a name of 30
        // gets five blanks and ends at 50.
        while (metrics.horizontalAdvance(name) < column)
            name += ' ';
        line = name + line.section('\t', 1);
    }
    return lines.join('\n');
}

TAbout::TAbout(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | kCaptionAndClose),
      ui(std::make_unique<Ui::TAbout>()) {
    ui->setupUi(this);
    // The name and version come from the build, not from the layout.
    setWindowTitle(QStringLiteral("About ") + QString::fromUtf8(kApplicationTitle));
    ui->titleLabel->setText(QString::fromUtf8(kApplicationTitle));
    move(230, 172);
    setFixedSize(size());
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    ui->picture->setPixmap(QPixmap::fromImage(AboutPicture()));
    ui->creditsLabel->setText(
        AlignedWithBlanks(ui->creditsLabel->text(), ui->creditsLabel->fontMetrics()));

    goToWeb.Url = ui->linkLabel->text();
    goToWeb.BrowserState = gwMaximized;

    connect(ui->linkLabel, &TLinkLabel::clicked, this, [this] { Guarded([this] { onLink(); }); });
    connect(ui->okButton, &QPushButton::clicked, this, [this] { Guarded([this] { onOk(); }); });
}

// Defined here because unique_ptr needs the complete Ui::TAbout to delete it, and the header only
// declares that type.
TAbout::~TAbout() = default;

void TAbout::onLink() {
    goToWeb.Execute();
}

void TAbout::onOk() {
    hide();
}

void TAbout::keyPressEvent(QKeyEvent* event) {
    // Stops Esc before QDialog, which would close the box on it.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace pv
