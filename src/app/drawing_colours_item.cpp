#include "drawing_colours_item.h"

#include <QLineEdit>

#include <cmath>

namespace pv {

void ShowDrawingColours(QWidget& window, TViewerModel& model, bool on) {
    model.DrawingColours = on;
    for (const char* name : {"objectRed", "objectGreen", "objectBlue"}) {
        auto* edit = window.findChild<QLineEdit*>(QString::fromLatin1(name));
        if (edit == nullptr) continue;
        // The edit's own tool tip is kept aside while the other one shows.
        const char* const own = "ownToolTip";
        if (!edit->property(own).isValid()) edit->setProperty(own, edit->toolTip());
        edit->setEnabled(!on);
        edit->setToolTip(on ? QString::fromUtf8(kObjectColourOffTip)
                            : edit->property(own).toString());
    }
}

void AskDrawingColours(TOpenSettings& settings, const TViewerModel& model) {
    settings.DrawingColours = model.DrawingColours;
    const TViewState state = model.ViewState();
    const auto channel = [](float v) {
        return static_cast<std::uint8_t>(std::lround(std::fmin(std::fmax(v, 0.0f), 1.0f) * 255));
    };
    settings.Background = {channel(state.Background[0]), channel(state.Background[1]),
                           channel(state.Background[2])};
}

} // namespace pv
