/*
 * Keeps a list of check boxes in step with the layers of the shown model. Fill rebuilds the list
 * from the entity, and each item carries its layer's number, which is how a click finds the layer
 * again. A check by the user goes through itemChanged to Checked and on to the model, while
 * changes made by the code block the list's signals so that they do not come back as clicks. Call
 * Fill whenever the model's entity changes.
 */
#include "layers_dock.h"

#include "viewer/drawing_layers.h"
#include "viewer/mesh_summary.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace pv {

namespace {

constexpr int kLayerRole = Qt::UserRole; ///< the layer's number in Tentity::Layers

/// A square of `colour` with a thin dark border, crisp at the screen's pixel ratio.
QIcon Swatch(const TRgb& colour, int size, qreal ratio) {
    // The pixmap is size times ratio device pixels but is painted in logical units: size 12 at
    // ratio 2 gives 24 by 24 pixels, drawn as 12 by 12.
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QColor(64, 64, 64));
    painter.setBrush(QColor(colour.R, colour.G, colour.B));
    // The pen is one unit wide and centred on the outline, so the inset of 0.5 keeps the whole
    // border inside the pixmap.
    painter.drawRect(QRectF(0.5, 0.5, size - 1.0, size - 1.0));
    return QIcon(pixmap);
}

} // namespace

TLayersDock::TLayersDock(TViewerModel& model, QWidget* parent)
    : QDockWidget(QStringLiteral("Layers"), parent), model_(model) {
    setObjectName(QStringLiteral("layersDock"));
    setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(4, 2, 4, 4);
    list_ = new QTreeWidget(body);
    list_->setObjectName(QStringLiteral("layersList"));
    list_->setColumnCount(2);
    list_->setHeaderLabels({QStringLiteral("Layer"), QStringLiteral("Faces")});
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->header()->setStretchLastSection(false);
    list_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    list_->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    // The view keeps the keyboard: its keys turn and fit the model while layers are chosen
    // with the mouse.
    list_->setFocusPolicy(Qt::NoFocus);
    column->addWidget(list_);
    note_ = new QLabel(body);
    note_->setObjectName(QStringLiteral("layersNote"));
    note_->setWordWrap(true);
    column->addWidget(note_);
    auto* buttons = new QHBoxLayout;
    all_ = new QPushButton(QStringLiteral("All"), body);
    all_->setObjectName(QStringLiteral("layersAll"));
    none_ = new QPushButton(QStringLiteral("None"), body);
    none_->setObjectName(QStringLiteral("layersNone"));
    for (QPushButton* button : {all_, none_}) {
        button->setFocusPolicy(Qt::NoFocus);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    column->addLayout(buttons);
    setWidget(body);

    // itemChanged also reports changes of text, icon and data, not only of the check box, so code
    // that edits items must block the list's signals.
    connect(list_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        if (column == 0) Checked(item);
    });
    connect(all_, &QPushButton::clicked, this, [this] { ShowAll(true); });
    connect(none_, &QPushButton::clicked, this, [this] { ShowAll(false); });
    Fill();
}

void TLayersDock::Fill() {
    // Without the blocker the first setText on a new item would reach Checked before its layer
    // number and check state are set, and so would hide layer 0.
    const QSignalBlocker quiet(list_);
    list_->clear();
    const Tentity* entity = model_.HasManipulator() ? model_.Entity.get() : nullptr;
    const std::vector<TLayerFaces> layers =
        entity ? LayersWithFaces(*entity) : std::vector<TLayerFaces>{};
    const int swatch = fontMetrics().height() * 3 / 4;
    for (const TLayerFaces& layer : layers) {
        auto* item = new QTreeWidgetItem(list_);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setText(0, QString::fromStdString(layer.Name));
        item->setIcon(0, Swatch(layer.Colour, swatch, devicePixelRatioF()));
        item->setText(1, QString::fromStdString(Thousands(layer.Faces)));
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        item->setData(0, kLayerRole, layer.Layer);
        // layer.Layer indexes the entity's own Layers, so the box starts with what the view shows,
        // whatever the drawing says of the layer.
        item->setCheckState(0, entity->Layers[layer.Layer].Shown ? Qt::Checked : Qt::Unchecked);
        if (!layer.On) item->setToolTip(0, QStringLiteral("Off or frozen in the drawing"));
    }
    note_->setText(entity == nullptr ? QStringLiteral("No model")
                   : layers.empty()  ? QStringLiteral("The model's faces have no layers")
                                     : QString());
    note_->setVisible(layers.empty());
    all_->setEnabled(!layers.empty());
    none_->setEnabled(!layers.empty());
}

// The comparison is exact, including case, and the first match wins.
QTreeWidgetItem* TLayersDock::Item(const QString& name) const {
    for (int i = 0; i < list_->topLevelItemCount(); ++i)
        if (list_->topLevelItem(i)->text(0) == name) return list_->topLevelItem(i);
    return nullptr;
}

void TLayersDock::Checked(QTreeWidgetItem* item) {
    model_.ShowLayer(item->data(0, kLayerRole).toUInt(), item->checkState(0) == Qt::Checked);
}

// The model is changed in one call, then the boxes follow silently; unblocked, each box that
// changed would call ShowLayer as well.
void TLayersDock::ShowAll(bool shown) {
    model_.ShowAllLayers(shown);
    const QSignalBlocker quiet(list_);
    for (int i = 0; i < list_->topLevelItemCount(); ++i)
        list_->topLevelItem(i)->setCheckState(0, shown ? Qt::Checked : Qt::Unchecked);
}

} // namespace pv
