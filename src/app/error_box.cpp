#include "error_box.h"

#include "dialog_show.h"
#include "error_text.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <QString>

#include <cstdio>

namespace pv {

namespace {

// Enough to read the start and the end of any message; a conversion error quoting a line of
// a gigabyte must not make the box lay out a gigabyte of text.
constexpr std::size_t kShownHead = 120;
constexpr std::size_t kShownTail = 60;
/// Room beside a caption for the window manager's buttons and margins, in pixels.
constexpr int kCaptionAllowance = 120;

ErrorSink& Sink() {
    static ErrorSink sink;
    return sink;
}

// Only the shown part of the message is copied: a report must not double a huge message.
void ShowBox(std::string_view message) {
    std::string shown = ElideMiddle(message, kShownHead, kShownTail);
    if (NeedsFullStop(message)) shown += '.';
    const QString title = QString::fromUtf8(kApplicationTitle);
    QMessageBox box(QMessageBox::Critical, title,
                    QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size())),
                    QMessageBox::Ok, QApplication::activeWindow(), Qt::Dialog | kCaptionAndClose);
    box.setTextFormat(Qt::PlainText);
    // Wide enough for the caption, which the window manager would otherwise cut short.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        const int width =
            QFontMetrics(QApplication::font()).horizontalAdvance(title) + kCaptionAllowance;
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    box.exec();
}

} // namespace

ErrorSink SetErrorSink(ErrorSink sink) {
    return std::exchange(Sink(), std::move(sink));
}

void ReportError(std::string_view message) noexcept {
    try {
        if (Sink())
            Sink()(ErrorBoxText(message));
        else
            ShowBox(message);
    } catch (...) {
        // Nothing is left to report with; the event loop goes on.
        std::fputs("polyvane: an error could not be reported\n", stderr);
    }
}

} // namespace pv
