// What the window shows and holds back while a model is read on a thread of its own: the
// share of the file read, with a Cancel button; and no user input to the viewer's windows
// other than what stops the reading.
#pragma once

#include "dxf/read_progress.h"

#include <QObject>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;

namespace pv {

/// The share of an opening done, from 0 to 1, and what is being done: the bytes of the file
/// read, then (reading all mesh entities) the block placements made. Negative when the size
/// of the file is not known.
struct TProgressShare {
    double Share = 0;
    bool Placing = false;
};
TProgressShare ProgressShare(const TReadProgress& progress);

/// A bar and a Cancel button, side by side, to be put in a status bar.
class TProgressPanel : public QWidget {
public:
    explicit TProgressPanel(QWidget* parent = nullptr);
    void Show(const TReadProgress& progress);
    QPushButton* CancelButton() const { return cancel_; }
    QProgressBar* Bar() const { return bar_; }

private:
    QProgressBar* bar_;
    QPushButton* cancel_;
};

/// A small window of its own that stands in for the main window's panel while the main
/// window is not yet shown (the opening of the file named on the command line). Its close
/// box asks the opening to stop, as Cancel does.
class TProgressWindow : public QWidget {
public:
    TProgressWindow(const QString& fileName, std::function<void()> cancel);
    void Show(const TReadProgress& progress);
    /// The reading has ended: nothing left to cancel; the window stays until the main window
    /// shows.
    void Finished();
    QPushButton* CancelButton() const { return panel_->CancelButton(); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    TProgressPanel* panel_;
    std::function<void()> cancel_;
};

/// While it lives, user input to the program's windows is dropped, except for the widgets
/// `allowed` (the Cancel buttons) and Esc, which calls `cancel`. Window close boxes are not
/// input: the windows handle their close events themselves.
class TInputBlock : public QObject {
public:
    TInputBlock(std::function<void()> cancel, std::vector<QWidget*> allowed);
    ~TInputBlock() override;
    TInputBlock(const TInputBlock&) = delete;
    TInputBlock& operator=(const TInputBlock&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Allowed(QObject* watched) const;

    std::function<void()> cancel_;
    std::vector<QWidget*> allowed_;
};

} // namespace pv
