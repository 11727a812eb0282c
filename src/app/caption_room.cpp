/*
 * Measures captions in each control's own font and applies the result to real widgets. CaptionNeed
 * gives the width for one control; FitCaptions copies the geometry of a container's direct
 * children into plain records, lets GrowToCaptions rearrange them and writes the geometry back.
 * ClippedCaptions uses the same measure to list what is still cut, so the growing and the check
 * agree on what fits.
 */
#include "caption_room.h"

#include "caption_fit.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>
#include <vector>

namespace pv {

namespace {

int WidestLine(const QFontMetrics& metrics, const QString& text) {
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

// The widest three-digit colour value in the edit's font.
int WidestColourValue(const QFontMetrics& metrics) {
    int digit = 0;
    for (char c = '0'; c <= '9'; ++c)
        digit = std::max(digit, metrics.horizontalAdvance(QLatin1Char(c)));
    // Uses the widest digit three times, so any value up to 255 fits even in a font whose digits
    // differ in width.
    return 3 * digit;
}

// QLineEdit keeps this many pixels free on either side of its text.
constexpr int kLineEditMargin = 2;

} // namespace

int CaptionNeed(const QWidget* control) {
    // Each control is measured by its own font, so the font has to be set before this is called.
    const QFontMetrics metrics = control->fontMetrics();
    if (const auto* label = qobject_cast<const QLabel*>(control)) {
        if (label->text().isEmpty()) return 0;
        // The text goes inside the frame, margins and indent that the contents rectangle
        // leaves (a framed label indents by half an x).
        const int indent = label->indent() >= 0 ? label->indent()
                           : label->frameWidth() > 0
                               ? metrics.horizontalAdvance(QLatin1Char('x')) / 2
                               : 0;
        // The difference between the two widths is what the frame and contents margins take; the
        // label's own margin comes on top, once per side.
        const int around = label->width() - label->contentsRect().width() + 2 * label->margin();
        // A centred caption counts the indent on both sides, a left or right aligned one only
        // once.
        const bool alignedOneSide = !(label->alignment() & Qt::AlignHCenter);
        return WidestLine(metrics, label->text()) + around + (alignedOneSide ? indent : 2 * indent);
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
        if (button->text().isEmpty()) return 0;
        // Inside the frame that the button's style draws around it.
        QStyleOption option;
        option.initFrom(button);
        // The style is asked for the frame width, so the result changes with the style in use and
        // must be measured again after a change of style.
        int around =
            2 * button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, button);
        if (qobject_cast<const QPushButton*>(button))
            around += button->style()->pixelMetric(QStyle::PM_ButtonMargin, &option, button);
        return WidestLine(metrics, button->text()) + around;
    }
    if (const auto* edit = qobject_cast<const QLineEdit*>(control)) {
        QStyleOptionFrame option;
        option.initFrom(edit);
        const int frame =
            edit->hasFrame()
                ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit)
                : 0;
        const QMargins text = edit->textMargins();
        // Reserves room for three digits even while the edit is empty or holds a short value. With
        // digits 7 pixels wide, a frame of 1 and no text margins, the need is 21 + 2 * (2 + 1) =
        // 27.
        return std::max(WidestColourValue(metrics), metrics.horizontalAdvance(edit->text())) +
               2 * (kLineEditMargin + frame) + text.left() + text.right();
    }
    return 0;
}

int FitCaptions(QWidget* container) {
    std::vector<QWidget*> children;
    std::vector<TPlacedControl> placed;
    for (QWidget* child : container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // A child that is a window of its own, such as a dialog, is not part of this layout.
        if (child->isWindow()) continue;
        const QRect r = child->geometry();
        children.push_back(child);
        placed.push_back({r.x(), r.y(), r.width(), r.height(), CaptionNeed(child)});
    }
    // children and placed run in parallel: entry i of one describes entry i of the other, which
    // the write-back below depends on.
    const int growth = GrowToCaptions(placed);
    for (std::size_t i = 0; i < children.size(); ++i)
        children[i]->setGeometry(placed[i].X, placed[i].Y, placed[i].Width, placed[i].Height);
    return growth;
}

QStringList ClippedCaptions(const QWidget* root) {
    QStringList clipped;
    QList<const QWidget*> controls = {root};
    // Unlike FitCaptions, this goes through all levels below root, not only its direct children.
    for (const QWidget* child : root->findChildren<const QWidget*>())
        controls.push_back(child);
    for (const QWidget* control : controls) {
        // Asks whether the control would show if root did, so the check also works on a window
        // that is still hidden. The root is always measured.
        if (!control->isVisibleTo(root) && control != root) continue;
        const int need = CaptionNeed(control);
        if (need > control->width())
            clipped << QStringLiteral("%1: needs %2, has %3")
                           .arg(control->objectName())
                           .arg(need)
                           .arg(control->width());
    }
    return clipped;
}

} // namespace pv
