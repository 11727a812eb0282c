// The keyboard belongs to the view: at start, after every opening and whenever the window
// comes back from a dialog, a menu or another program, unless the user chose one of the
// window's edits (clicked or tabbed into it) and it still holds the keyboard. A thin mark
// under the tool bars shows while the view has the keyboard.
#pragma once

#include <QObject>
#include <QPointer>

#include <vector>

class QFrame;
class QWidget;

namespace pv {

class TViewFocus : public QObject {
public:
    /// `window` is the main window, `container` the widget that holds the view's native
    /// window; the mark lies along the bottom edge of `markHost`, over nothing but its margin.
    /// `edits` are the widgets that keep the keyboard once the user chose them.
    TViewFocus(QWidget& window, QWidget& container, QWidget& markHost, std::vector<QWidget*> edits);

    /// The view takes the keyboard (now, if its window is active; when it next is otherwise).
    void Give();
    /// When `dialog` closes while it has the keyboard, the main window takes it back: a
    /// window manager may leave no window active, and a bare X server always does.
    void WatchDialog(QWidget& dialog);
    /// The view has the keyboard: its window is active and the view or its container has the
    /// focus.
    bool ViewHasKeyboard() const;
    /// The mark, shown while ViewHasKeyboard.
    QFrame* Mark() const { return mark_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void GiveLater();
    void PlaceMark();
    void ShowMark();

    QWidget& window_;
    QWidget& container_;
    QWidget& markHost_;
    std::vector<QWidget*> edits_;
    std::vector<QPointer<QWidget>> dialogs_;
    QFrame* mark_;             ///< a child of markHost
    QPointer<QWidget> chosen_; ///< the edit the user chose last, if any
};

} // namespace pv
