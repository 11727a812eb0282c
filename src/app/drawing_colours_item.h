// The drawing's own colours in the window: openings ask for them, and the object colour edits,
// which would paint one colour over them, are disabled with a tool tip that says why.
#pragma once

#include "viewer/model_load.h"
#include "viewer/viewer_model.h"

#include "settings.h"

#include <QAction>
#include <QMenu>
#include <QObject>
#include <QWidget>

#include <functional>

namespace pv {

/// The tool tip of an object colour edit while the drawing's colours are shown.
inline constexpr const char* kObjectColourOffTip =
    "The drawing's own colours are shown: the object colour does not apply";

/// Shows the drawing's colours (`on`) or the one object colour: sets the model's
/// DrawingColours and enables the object colour edits of `window` (objectRed, objectGreen,
/// objectBlue) only when off, with their own tool tips then and kObjectColourOffTip while on.
void ShowDrawingColours(QWidget& window, TViewerModel& model, bool on);

/// View > "Drawing's colours", added to `viewMenu`: checkable, remembered in `settings` (a
/// choice made with `forThisRun`, as --drawing-colours does, holds for the run and is not
/// remembered when it turns the item on). Its state goes to the model and the object colour
/// edits (ShowDrawingColours). Toggling it calls `readAgain`, which reads the shown file
/// again keeping the view and tells whether the read model took the shown one's place; when
/// it did not (the reading failed or was cancelled), the item and the edits return to their
/// former state.
class TDrawingColoursItem : public QObject {
public:
    TDrawingColoursItem(QMenu& viewMenu, QWidget& window, TViewerModel& model, TSettings& settings,
                        bool forThisRun, std::function<bool()> readAgain);
    QAction& Action() const { return *action_; }

private:
    void Toggled(bool on);

    QWidget& window_;
    TViewerModel& model_;
    TSettings& settings_;
    bool forThisRun_;
    std::function<bool()> readAgain_;
    QAction* action_; ///< owned by the menu
};

/// Asks an opening for the drawing's colours when the model shows them, index 7 drawn on the
/// background in use.
void AskDrawingColours(TOpenSettings& settings, const TViewerModel& model);

} // namespace pv
