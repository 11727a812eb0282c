/*
 * Provides a clickable label and a bevel line for dialogs. The label remembers a left press in
 * pressed_ and emits clicked() only if the matching release falls inside it.
 */
#include "about_widgets.h"

#include <QMouseEvent>
#include <QPainter>

namespace pv {

TLinkLabel::TLinkLabel(QWidget* parent) : QLabel(parent) {}

void TLinkLabel::mousePressEvent(QMouseEvent* event) {
    // Pressing another button in between clears the flag, so the click is dropped.
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void TLinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    const bool click = pressed_ && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    pressed_ = false;
    event->accept();
    if (click) emit clicked();
}

TBevel::TBevel(QWidget* parent) : QFrame(parent) {}

void TBevel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int bottom = height() - 1;
    painter.setPen(palette().color(QPalette::Light));
    // Light row directly above the dark one: at height 10, rows 8 and 9.
    painter.drawLine(0, bottom - 1, width() - 1, bottom - 1);
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(0, bottom, width() - 1, bottom);
}

} // namespace pv
