/*
 * Turns the counts of a running read into a bar with a Cancel button, and drops user input in the
 * meantime. ProgressShare makes the counts a fraction, which TProgressPanel draws; TProgressWindow
 * wraps such a panel in a window that centres itself when it is shown. Its button and close box
 * share one cancel callback, which Finished replaces with one that does nothing. TInputBlock
 * filters the whole application's events from its construction to its destruction.
 */
#include "opening_progress.h"

#include "dialog_show.h"
#include "error_box.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

namespace pv {

namespace {

constexpr int kSteps = 1000; // the bar's range

// Events not listed, such as painting, timers and closing, pass the block, so the windows go on
// repainting.
bool IsUserInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
        return true;
    default:
        return false;
    }
}

} // namespace

// Placements count only while some are still to be made: 250 of 1000 give 0.25 with Placing set.
// Otherwise the bytes decide, and a total of 0 gives -1. Each count is copied once, so the check
// and the division use the same number.
TProgressShare ProgressShare(const TReadProgress& progress) {
    const std::uint64_t placements = progress.Placements,
                        totalPlacements = progress.TotalPlacements;
    if (totalPlacements > 0 && placements < totalPlacements)
        return {static_cast<double>(placements) / static_cast<double>(totalPlacements), true};
    const std::uint64_t bytes = progress.Bytes, total = progress.TotalBytes;
    if (total == 0) return {-1, false};
    return {std::min(1.0, static_cast<double>(bytes) / static_cast<double>(total)), false};
}

TProgressPanel::TProgressPanel(QWidget* parent)
    : QWidget(parent), bar_(new QProgressBar(this)), cancel_(new QPushButton(this)) {
    setObjectName(QStringLiteral("OpeningProgress"));
    bar_->setObjectName(QStringLiteral("OpeningBar"));
    bar_->setRange(0, kSteps);
    bar_->setTextVisible(true);
    bar_->setMinimumWidth(
        bar_->fontMetrics().horizontalAdvance(QStringLiteral("Placing blocks 100%")) + 24);
    cancel_->setObjectName(QStringLiteral("OpeningCancel"));
    cancel_->setText(QStringLiteral("Cancel"));
    cancel_->setToolTip(QStringLiteral("Stop reading the file (Esc)"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(bar_);
    row->addWidget(cancel_);
}

void TProgressPanel::Show(const TReadProgress& progress) {
    const TProgressShare share = ProgressShare(progress);
    if (share.Share < 0) {
        bar_->setRange(0, 0); // size unknown: the bar only shows that work goes on
        return;
    }
    // Set anew each time, since an unknown size leaves the range at 0 to 0. A share of 0.25
    // becomes 250 of 1000, shown as 25%.
    bar_->setRange(0, kSteps);
    bar_->setValue(static_cast<int>(share.Share * kSteps));
    bar_->setFormat(share.Placing ? QStringLiteral("Placing blocks %p%") : QStringLiteral("%p%"));
}

TProgressWindow::TProgressWindow(const QString& fileName, std::function<void()> cancel)
    : QWidget(nullptr, Qt::Dialog | kCaptionAndClose), panel_(new TProgressPanel(this)),
      cancel_(std::move(cancel)) {
    setObjectName(QStringLiteral("OpeningWindow"));
    setWindowTitle(QString::fromUtf8(kApplicationTitle));
    auto* label =
        new QLabel(QStringLiteral("Opening %1").arg(QFileInfo(fileName).fileName()), this);
    label->setToolTip(fileName);
    // A file name that looks like markup is shown as it is.
    label->setTextFormat(Qt::PlainText);
    label->setMaximumWidth(480);
    label->setWordWrap(true);
    auto* column = new QVBoxLayout(this);
    column->addWidget(label);
    column->addWidget(panel_);
    connect(panel_->CancelButton(), &QPushButton::clicked, this, [this] { cancel_(); });
}

void TProgressWindow::Show(const TReadProgress& progress) {
    panel_->Show(progress);
    // Later calls only move the bar on, so a window the user has moved is not centred again.
    if (isVisible()) return;
    // In the middle of the screen, where the main window is about to show.
    setMinimumWidth(360);
    // The size must be settled before the centre is taken: a window 360 wide has its centre at
    // 179, so on a screen centred at 960 it starts at 781.
    adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
}

void TProgressWindow::Finished() {
    panel_->CancelButton()->setEnabled(false);
    // An empty function rather than none: the close box still calls it, and calling an unset
    // std::function throws.
    cancel_ = [] {};
}

void TProgressWindow::closeEvent(QCloseEvent* event) {
    cancel_();
    event->ignore(); // it goes when the opening has ended
}

TInputBlock::TInputBlock(std::function<void()> cancel, std::vector<QWidget*> allowed)
    : cancel_(std::move(cancel)), allowed_(std::move(allowed)) {
    qApp->installEventFilter(this);
}

TInputBlock::~TInputBlock() {
    qApp->removeEventFilter(this);
}

// Children of an allowed widget are allowed too. The pointers are not owned, so the widgets must
// outlive the block; null entries are skipped.
bool TInputBlock::Allowed(QObject* watched) const {
    if (!watched->isWidgetType()) return false;
    const auto* widget = static_cast<QWidget*>(watched);
    for (const QWidget* w : allowed_)
        if (w != nullptr && (w == widget || w->isAncestorOf(widget))) return true;
    return false;
}

// Returning true drops the event before its receiver sees it. Esc is tested before the allowed
// widgets, so it cancels even with the focus on a Cancel button.
bool TInputBlock::eventFilter(QObject* watched, QEvent* event) {
    if (!IsUserInput(event->type())) return false;
    // A window of widgets hands its input on to the widget it is for, where it is judged.
    if (watched->inherits("QWidgetWindow")) return false;
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        cancel_();
        return true;
    }
    if (event->type() == QEvent::ShortcutOverride) {
        // Taken as an ordinary key, which is then dropped: no menu shortcut runs.
        event->accept();
        return !Allowed(watched);
    }
    return !Allowed(watched);
}

} // namespace pv
