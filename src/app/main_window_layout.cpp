// The main window's layout: the bands of the cool bar grown to their captions, the status
// bar's panels, the smallest size and the place on the screen.
#include "caption_room.h"
#include "elided_label.h"
#include "layers_dock.h"
#include "main_window.h"
#include "opening_progress.h"
#include "ui_main_window.h"
#include "viewer/status_texts.h"
#include "viewer/window_place.h"

#include <QAction>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyle>

#include <algorithm>

namespace pv {

namespace {

constexpr int kViewWidth = 639; ///< viewPanel at the window's design size
constexpr int kViewHeight = 425;
/// The least height left to the view when the window is made small.
constexpr int kMinViewHeight = 40;

const char* const kStatusHelp =
    "drag mouse over the rendering. left button controls Rx, Ry. right button Rz and Z.";

// Activates the layouts top down so that the widgets of a hidden window get their sizes.
void ActivateLayouts(QWidget* widget) {
    if (widget->layout()) widget->layout()->activate();
    for (QWidget* child : widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        ActivateLayouts(child);
}

} // namespace

void TForm1::CreateStatusPanels() {
    for (int i = 0; i < 2; ++i) {
        auto* panel = new QLabel(ui->statusBar);
        panel->setObjectName(i == 0 ? QStringLiteral("helpPanel") : QStringLiteral("ratePanel"));
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        ui->statusBar->addWidget(panel);
        statusPanels_[i] = panel;
    }
    // The last panel takes what the others leave and gives way first.
    statusPanel2_ = new TElidedLabel(ui->statusBar);
    statusPanel2_->setObjectName(QStringLiteral("summaryPanel"));
    statusPanel2_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    ui->statusBar->addWidget(statusPanel2_, 1);
    // The coordinates under the cursor and the measurement, shown while there are any.
    pointPanel_ = new QLabel(ui->statusBar);
    pointPanel_->setObjectName(QStringLiteral("pointPanel"));
    pointPanel_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pointPanel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ui->statusBar->addWidget(pointPanel_);
    pointPanel_->hide();
    statusPanels_[0]->setText(kStatusHelp);
    // Shown only while an opening runs.
    progressPanel_ = new TProgressPanel(ui->statusBar);
    ui->statusBar->addPermanentWidget(progressPanel_);
    progressPanel_->hide();
}

void TForm1::FitLayoutToFont() {
    ensurePolished();
    ui->viewPanel->setMinimumHeight(kMinViewHeight);
    // The bands of the cool bar place their controls by hand: each grows by what its
    // captions need beyond the design widths, and the bands after it move along.
    for (QWidget* band :
         {ui->fileBar, ui->renderModeBar, ui->blockPanel, ui->backgroundPanel, ui->objectPanel}) {
        const int growth = FitCaptions(band);
        if (growth > 0) band->setFixedWidth(band->minimumWidth() + growth);
    }
    // The help text whole. The rate panel is as wide as its readout (ShowRate), hidden while
    // there is none; the smallest window leaves room for the widest.
    statusPanels_[0]->setFixedWidth(CaptionNeed(statusPanels_[0]));
    int rateWidth = 0;
    for (const std::string& text : WidestRateTexts(environment_.DecimalSeparator.toStdString())) {
        const QSignalBlocker quiet(statusPanels_[1]);
        statusPanels_[1]->setText(QString::fromStdString(text));
        rateWidth = std::max(rateWidth, CaptionNeed(statusPanels_[1]));
    }
    ShowRate(QString());

    // The smallest window in which nothing overlaps: the wider of the cool bar's rows and
    // the status bar's fixed panels, and the bars' heights with a strip of view between.
    LayOutNow();
    const int width = std::max(ui->coolBar->sizeHint().width(),
                               ui->statusBar->minimumSizeHint().width() + rateWidth);
    const int height = ui->menuBar->sizeHint().height() + ui->coolBar->sizeHint().height() +
                       kMinViewHeight + ui->statusBar->sizeHint().height();
    baseMinimumSize_ = QSize(width, height);
    MakeRoomForLayers();
}

void TForm1::CreateLayersDock() {
    layers_ = new TLayersDock(model_, this);
    addDockWidget(Qt::RightDockWidgetArea, layers_);
    QAction* item = layers_->toggleViewAction();
    item->setObjectName(QStringLiteral("actionLayers"));
    item->setText(QStringLiteral("&Layers"));
    item->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    ui->viewMenu->addAction(item);
    // Shown as the window was closed (closeEvent remembers it).
    layers_->setVisible(settings_->LayersShown());
    connect(layers_, &QDockWidget::visibilityChanged, this, [this] { MakeRoomForLayers(); });
    connect(layers_, &QDockWidget::topLevelChanged, this, [this] { MakeRoomForLayers(); });
}

void TForm1::MakeRoomForLayers() {
    if (!baseMinimumSize_.isValid()) return; // before the layout is fitted to the font
    // Docked, the layers take their width beside the cool bar and the view, which keep theirs.
    const bool beside = !layers_->isHidden() && !layers_->isFloating();
    const int dock = beside ? layers_->minimumSizeHint().width() +
                                  style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent)
                            : 0;
    setMinimumSize(baseMinimumSize_.width() + dock, baseMinimumSize_.height());
    // A window grown for the dock moves left as far as it must to stay on its screen.
    if (!isVisible() || isMaximized() || isFullScreen() || screen() == nullptr) return;
    const QRect room = screen()->availableGeometry();
    const int outerWidth = std::max(width(), minimumWidth()) + frameGeometry().width() - width();
    const int over = pos().x() + outerWidth - (room.x() + room.width());
    if (over > 0) move(std::max(room.x(), pos().x() - over), pos().y());
}

namespace {
/// Room kept for the window manager's frame round the main window, in pixels.
constexpr int kFrameBorder = 4;
constexpr int kFrameCaption = 30;
} // namespace

void TForm1::ShowRate(const QString& text) {
    QLabel* rate = statusPanels_[1];
    rate->setText(text);
    if (text.isEmpty()) {
        rate->hide();
        return;
    }
    rate->setFixedWidth(CaptionNeed(rate));
    rate->show();
}

void TForm1::PlaceWindow() {
    const int height = ui->menuBar->sizeHint().height() + ui->coolBar->sizeHint().height() +
                       kViewHeight + ui->statusBar->sizeHint().height();
    // The place of design, or the one remembered; either brought onto the screen that holds
    // most of it, which may be smaller (or scaled up) since.
    const QRect place = settings_->WindowRect().value_or(QRect(260, 82, kViewWidth, height));
    const QScreen* screen = QGuiApplication::screenAt(place.center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    const QRect room = screen ? screen->availableGeometry() : place;
    // The window manager's frame goes round the window and is not known before the window
    // shows: the room left for it is that of a usual frame (a caption and thin borders).
    const TRect placed = PlaceWithin({place.x(), place.y(), place.width(), place.height()},
                                     {room.x(), room.y(), room.width() - 2 * kFrameBorder,
                                      room.height() - kFrameCaption - kFrameBorder},
                                     minimumWidth(), minimumHeight());
    move(placed.X, placed.Y);
    resize(QSize(placed.Width, placed.Height).expandedTo(minimumSize()));
    // Maximised as it was left, with the place above as the one it is restored to.
    if (settings_->WindowMaximized()) setWindowState(windowState() | Qt::WindowMaximized);
    LayOutNow();
}

void TForm1::LayOutNow() {
    ensurePolished();
    ActivateLayouts(this);
}

} // namespace pv
