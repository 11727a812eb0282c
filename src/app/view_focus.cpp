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

TViewFocus::TViewFocus(QWidget& window, QWidget& container, QWidget& markHost,
                       std::vector<QWidget*> edits)
    : QObject(&window), window_(window), container_(container), markHost_(markHost),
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
    // The window system's focus and Qt's active window change in steps of their own: the mark
    // follows each, and the state once the round of events has ended.
    const auto follow = [this] {
        ShowMark();
        QTimer::singleShot(0, this, [this] { ShowMark(); });
    };
    connect(qApp, &QApplication::focusChanged, this, follow);
    connect(qApp, &QGuiApplication::focusWindowChanged, this, follow);
    PlaceMark();
    Give();
}

void TViewFocus::Give() {
    chosen_ = nullptr;
    container_.setFocus(Qt::OtherFocusReason);
    ShowMark();
}

void TViewFocus::WatchDialog(QWidget& dialog) {
    dialogs_.emplace_back(&dialog);
    dialog.installEventFilter(this);
}

void TViewFocus::GiveLater() {
    // After the focus change that is being delivered now has ended.
    QTimer::singleShot(0, this, [this] {
        QWidget* focus = QApplication::focusWidget();
        if (focus != nullptr && focus->window() != &window_) return; // another window took it
        if (chosen_ == nullptr) {
            Give();
            return;
        }
        // The user's edit keeps the keyboard, wherever the window put it on its return. The
        // window may not be active yet: its activation comes back through the window system
        // and brings this round again.
        if (focus != nullptr && focus != chosen_) chosen_->setFocus(Qt::ActiveWindowFocusReason);
    });
}

bool TViewFocus::ViewHasKeyboard() const {
    if (!window_.isActiveWindow()) return false;
    // With no widget focused, the keys go to the window itself, which hands the view's keys to
    // the view; the view's own window may hold the window system's focus meanwhile.
    const QWidget* widget = QApplication::focusWidget();
    return widget == nullptr || widget == &container_;
}

bool TViewFocus::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::FocusIn: {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (watched != &container_ &&
            std::find(edits_.begin(), edits_.end(), watched) == edits_.end())
            break; // a dialog's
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
    case QEvent::Hide: {
        const bool dialog = std::any_of(dialogs_.begin(), dialogs_.end(),
                                        [&](const QPointer<QWidget>& d) { return d == watched; });
        const QWidget* active = QApplication::activeWindow();
        if (dialog && (active == nullptr || active == watched) && window_.isVisible()) {
            window_.activateWindow(); // its activation hands the keyboard on
        }
        break;
    }
    case QEvent::Resize:
        if (watched == &markHost_) PlaceMark();
        break;
    default:
        break;
    }
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate) {
        ShowMark();
        QTimer::singleShot(0, this, [this] { ShowMark(); });
    }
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
