// Captions measured in the font in use: the width a control needs to show its caption
// whole, the growing of hand-placed layouts to those widths, and the check that finds any
// caption still cut.
#pragma once

#include <QStringList>

class QWidget;

namespace pv {

/// The width that `control` needs to show its caption whole in its own font, frame and
/// margins included: the text of a label (its widest line), of a button, or the widest
/// colour value ("255" and its like) of an edit. 0 for a control without a caption.
int CaptionNeed(const QWidget* control);

/// Grows the hand-placed children of `container` whose caption needs more room
/// (GrowToCaptions) and returns how much wider their row became; the caller widens the
/// container by that much.
int FitCaptions(QWidget* container);

/// The visible controls under `root` (itself included) whose caption does not fit their
/// width, each as "name: needs N, has W". Empty when every caption shows whole.
QStringList ClippedCaptions(const QWidget* root);

} // namespace pv
