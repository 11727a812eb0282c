// View > "Layers": a dock beside the view that lists the layers of the shown model that hold
// faces, each with a swatch of its colour, its name, its face count and a check box that shows
// or hides its faces (without reading the file again); All and None show or hide them all.
#pragma once

#include "viewer/viewer_model.h"

#include <QDockWidget>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace pv {

class TLayersDock : public QDockWidget {
public:
    /// A dock for the layers of `model`'s entity; empty until Fill.
    TLayersDock(TViewerModel& model, QWidget* parent);

    /// Lists the layers of the model shown now (after an opening, a reading again or the
    /// release of the model): those of the drawing's LAYER table in its order, then the
    /// others by name; checked as the view shows them.
    void Fill();

    QTreeWidget& List() const { return *list_; }
    QPushButton& AllButton() const { return *all_; }
    QPushButton& NoneButton() const { return *none_; }
    /// The item of the layer named `name` (as the drawing spells it), or null.
    QTreeWidgetItem* Item(const QString& name) const;

private:
    void Checked(QTreeWidgetItem* item);
    void ShowAll(bool shown);

    TViewerModel& model_;
    QTreeWidget* list_ = nullptr;
    QLabel* note_ = nullptr; ///< says why the list is empty
    QPushButton* all_ = nullptr;
    QPushButton* none_ = nullptr;
};

} // namespace pv
