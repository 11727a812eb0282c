#include "error_box.h"

#include "error_text.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>

#include <cstdio>

namespace pv {

namespace {

// Enough to read the start and the end of any message; a conversion error quoting a line of
// a gigabyte must not make the box lay out a gigabyte of text.
constexpr std::size_t kShownHead = 120;
constexpr std::size_t kShownTail = 60;

ErrorSink& Sink() {
    static ErrorSink sink;
    return sink;
}

void ShowBox(const std::string& text) {
    const std::string shown = ElideMiddle(text, kShownHead, kShownTail);
    QMessageBox box(QMessageBox::Critical, QString::fromUtf8(kApplicationTitle),
                    QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size())),
                    QMessageBox::Ok, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace

ErrorSink SetErrorSink(ErrorSink sink) {
    return std::exchange(Sink(), std::move(sink));
}

void ReportError(std::string_view message) noexcept {
    try {
        const std::string text = ErrorBoxText(message);
        if (Sink())
            Sink()(text);
        else
            ShowBox(text);
    } catch (...) {
        // Nothing is left to report with; the event loop goes on.
        std::fputs("polyvane: an error could not be reported\n", stderr);
    }
}

} // namespace pv
