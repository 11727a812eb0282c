/*
 * Keeps the menu item, the model's flag and the object colour edits in step. A toggle sets the
 * model before it reads the file again, because AskDrawingColours takes the choice for an opening
 * from the model. A reading that fails puts all three back, and the settings are written only
 * after one that succeeds.
 */
#include "drawing_colours_item.h"

#include <QLineEdit>
#include <QSignalBlocker>

#include <cmath>
#include <utility>

namespace pv {

void ShowDrawingColours(QWidget& window, TViewerModel& model, bool on) {
    model.DrawingColours = on;
    for (const char* name : {"objectRed", "objectGreen", "objectBlue"}) {
        auto* edit = window.findChild<QLineEdit*>(QString::fromLatin1(name));
        if (edit == nullptr) continue;
        // The edit's own tool tip is kept aside while the other one shows.
        const char* const own = "ownToolTip";
        // Saved on the first call only: a later call may find the replacement tip showing and
        // would keep that as the edit's own.
        if (!edit->property(own).isValid()) edit->setProperty(own, edit->toolTip());
        edit->setEnabled(!on);
        edit->setToolTip(on ? QString::fromUtf8(kObjectColourOffTip)
                            : edit->property(own).toString());
    }
}

TDrawingColoursItem::TDrawingColoursItem(QMenu& viewMenu, QWidget& window, TViewerModel& model,
                                         TSettings& settings, bool forThisRun,
                                         std::function<bool()> readAgain)
    : QObject(&window), window_(window), model_(model), settings_(settings),
      forThisRun_(forThisRun), readAgain_(std::move(readAgain)),
      action_(viewMenu.addAction(QStringLiteral("Drawing's colours"))) {
    action_->setObjectName(QStringLiteral("actionDrawingColours"));
    action_->setCheckable(true);
    // Set before the signal is connected, so the initial state neither reads a file nor writes the
    // settings.
    action_->setChecked(forThisRun || settings.DrawingColours());
    ShowDrawingColours(window_, model_, action_->isChecked());
    connect(action_, &QAction::toggled, this, [this](bool on) { Toggled(on); });
}

void TDrawingColoursItem::Toggled(bool on) {
    ShowDrawingColours(window_, model_, on);
    if (!readAgain_()) {
        // Unblocked, setChecked would emit toggled and enter this method again, starting another
        // reading.
        const QSignalBlocker quiet(action_);
        action_->setChecked(!on);
        ShowDrawingColours(window_, model_, !on);
        return;
    }
    // A reading asked for on the command line is for that run; a choice in the menu stays.
    if (!forThisRun_ || !on) {
        settings_.SetDrawingColours(on);
        settings_.Sync();
    }
}

void AskDrawingColours(TOpenSettings& settings, const TViewerModel& model) {
    settings.DrawingColours = model.DrawingColours;
    const TViewState state = model.ViewState();
    const auto channel = [](float v) {
        // Clamping comes first so that the result fits a byte: 0.5 gives 127.5, rounded to 128,
        // and 1.2 gives 255. A NaN becomes 0, since fmax returns its other operand.
        return static_cast<std::uint8_t>(std::lround(std::fmin(std::fmax(v, 0.0f), 1.0f) * 255));
    };
    settings.Background = {channel(state.Background[0]), channel(state.Background[1]),
                           channel(state.Background[2])};
}

} // namespace pv
