#include "elided_label.h"

#include <QEvent>
#include <QFontMetrics>

namespace pv {

TElidedLabel::TElidedLabel(QWidget* parent) : QLabel(parent) {
    // The text never asks for width: the panel takes what the others leave.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setTextFormat(Qt::PlainText);
}

void TElidedLabel::SetFullText(const QString& text) {
    SetFullText(text, text);
}

void TElidedLabel::SetFullText(const QString& text, const QString& toolTip) {
    full_ = text;
    // As rich text the tip wraps its lines to a width a reader takes in.
    setToolTip(toolTip.isEmpty()
                   ? QString()
                   : QStringLiteral("<p>") + toolTip.toHtmlEscaped() + QStringLiteral("</p>"));
    Elide();
}

void TElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    Elide();
}

void TElidedLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) Elide();
}

void TElidedLabel::Elide() {
    // The room inside the frame, less the indent that a framed label keeps on the left.
    const int indent = frameWidth() > 0 ? fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 : 0;
    const int room = std::max(0, contentsRect().width() - indent);
    setText(fontMetrics().elidedText(full_, Qt::ElideRight, room));
}

} // namespace pv
