#include "view_focus.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace pv {

namespace {

constexpr int kMarkHeight = 2;

// Focus reasons that come from the user's choice of a widget.
bool Chosen(Qt::FocusReason reason) {
    return reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason ||
           reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
}

} // namespace

TViewFocus::TViewFocus(QWidget& window, QWidget& container, QWindow& view, QWidget& markHost,
                       std::vector<QWidget*> edits)
    : QObject(&window), window_(window), container_(container), view_(view), markHost_(markHost),
      edits_(std::move(edits)), mark_(new QFrame(&markHost)) {
    mark_->setObjectName(QStringLiteral("viewFocusMark"));
    mark_->setAutoFillBackground(true);
    mark_->setBackgroundRole(QPalette::Highlight);
    mark_->setAttribute(Qt::WA_TransparentForMouseEvents);
    mark_->hide();
    markHost_.installEventFilter(this);
    window_.installEventFilter(this);
    container_.installEventFilter(this);
    for (QWidget* edit : edits_)
        edit->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this] { ShowMark(); });
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this] { ShowMark(); });
    PlaceMark();
    Give();
}

void TViewFocus::Give() {
    chosen_ = nullptr;
    container_.setFocus(Qt::OtherFocusReason);
    ShowMark();
}

void TViewFocus::GiveLater() {
    // After the focus change that is being delivered now has ended.
    QTimer::singleShot(0, this, [this] {
        QWidget* focus = QApplication::focusWidget();
        if (focus != nullptr && focus->window() != &window_) return; // another window took it
        if (chosen_ != nullptr && focus == chosen_) return;
        Give();
    });
}

bool TViewFocus::ViewHasKeyboard() const {
    if (!window_.isActiveWindow()) return false;
    return container_.hasFocus() || QGuiApplication::focusWindow() == &view_;
}

bool TViewFocus::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::FocusIn: {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (watched == &container_) {
            chosen_ = nullptr;
        } else if (Chosen(reason)) {
            chosen_ = static_cast<QWidget*>(watched);
        } else if (watched != chosen_.data()) {
            // An edit the window handed the keyboard to by itself: a dialog closed, the
            // window came back to the front.
            GiveLater();
        }
        break;
    }
    case QEvent::WindowActivate:
        if (watched == &window_) GiveLater();
        break;
    case QEvent::Resize:
        if (watched == &markHost_) PlaceMark();
        break;
    default:
        break;
    }
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate)
        ShowMark();
    return false;
}

void TViewFocus::PlaceMark() {
    mark_->setGeometry(0, std::max(0, markHost_.height() - kMarkHeight), markHost_.width(),
                       kMarkHeight);
    mark_->raise();
}

void TViewFocus::ShowMark() {
    mark_->setVisible(ViewHasKeyboard());
}

} // namespace pv
