// The drawing's own colours in the window: openings ask for them, and the object colour edits,
// which would paint one colour over them, are disabled with a tool tip that says why.
#pragma once

#include "viewer/model_load.h"
#include "viewer/viewer_model.h"

#include <QWidget>

namespace pv {

/// The tool tip of an object colour edit while the drawing's colours are shown.
inline constexpr const char* kObjectColourOffTip =
    "The drawing's own colours are shown: the object colour does not apply";

/// Shows the drawing's colours (`on`) or the one object colour: sets the model's
/// DrawingColours and enables the object colour edits of `window` (objectRed, objectGreen,
/// objectBlue) only when off, with their own tool tips then and kObjectColourOffTip while on.
void ShowDrawingColours(QWidget& window, TViewerModel& model, bool on);

/// Asks an opening for the drawing's colours when the model shows them, index 7 drawn on the
/// background in use.
void AskDrawingColours(TOpenSettings& settings, const TViewerModel& model);

} // namespace pv
