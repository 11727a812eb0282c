// The opening of a model as the window runs it, from the command that asks for it to what the
// window shows afterwards: the file read on a thread of its own while the window stays alive
// (it repaints, shows the share read with Cancel, holds other input back), a change of the
// watched file during an opening kept for its end, a close box that stops the reading and
// then closes. What an ended opening shows is decided by DecideOpeningOutcome alone; the
// window carries it out (TOpeningHost).
#pragma once

#include "opening_outcome.h"
#include "viewer/opening.h"

#include <QObject>
#include <QString>

#include <memory>
#include <string>

class QPushButton;
class QWidget;

namespace pv {

class TFileWatch;
class TProgressPanel;
class TProgressWindow;
class TViewerModel;

/// What the opening flow asks of the window it works for.
class TOpeningHost {
public:
    virtual ~TOpeningHost() = default;
    /// How the next opening reads: the reading asked for, the source of the file.
    virtual TOpenSettings OpeningSettings() const = 0;
    /// Carries out `outcome` for what the opening of `fileName` read: the model takes the
    /// view, takes the shown model's place or is dropped, and the texts show. Does not throw.
    virtual void ShowOpening(const std::string& fileName, TOpening::TResult read,
                             const TOpeningOutcome& outcome) = 0;
    /// The window is to close (its close box was used while an opening ran, which has ended).
    virtual void CloseNow() = 0;
    /// An opening begins reading (true) or has ended, whatever its outcome (false).
    virtual void Reading(bool) {}
};

class TOpeningFlow : public QObject {
public:
    /// `window` is the main window: while it is hidden (the opening of the file named on the
    /// command line) a small window of its own shows the progress; otherwise `progressPanel`
    /// does, in the status bar, in place of `helpPanel`. `model` is the window's model, whose
    /// state (a model shown, its file complete) the outcome looks at.
    TOpeningFlow(QWidget& window, TOpeningHost& host, const TViewerModel& model,
                 TProgressPanel& progressPanel, QWidget& helpPanel);
    ~TOpeningFlow() override;
    TOpeningFlow(const TOpeningFlow&) = delete;
    TOpeningFlow& operator=(const TOpeningFlow&) = delete;

    /// Opens `fileName` for `cause` and waits for the end in an event loop of its own; the
    /// host then shows the outcome. An opening asked for while one runs is ignored. Throws
    /// the opening's error when the outcome reports it in the error box (after the host has
    /// shown everything else).
    void Open(const std::string& fileName, TOpeningCause cause);
    /// File > Reload: the shown model's file read again, keeping the view.
    void Reload() { Open(shownFile_, TOpeningCause::Reload); }

    /// An opening runs.
    bool Busy() const { return opening_ != nullptr; }
    /// The opening that runs, or null.
    const TOpening* Opening() const { return opening_.get(); }
    /// Asks the opening that runs, if any, to stop.
    void Cancel();
    /// The Cancel button that shows the opening's progress, or null while none shows.
    QPushButton* CancelButton() const;

    /// The main window has shown: the window that stood in for it goes.
    void WindowShown();
    /// The window's close box: true when the window may close now. While an opening runs,
    /// asks it to stop and returns false; the host's CloseNow follows once it has ended.
    bool MayClose();

    /// The file of the model shown (the last opening that took the view), or empty.
    const std::string& ShownFile() const { return shownFile_; }
    /// Reload when the file changes, on or off: the shown file is watched while it is on.
    void SetReloadOnChange(bool on);
    /// The watched file changed and then stayed still: read again (ReloadOnChange), at once
    /// or, while an opening runs, when it has ended.
    void FileChanged();

private:
    TOpening::TResult Run(const std::string& fileName);
    void ShowProgress(bool shown);
    void Watch(const std::string& fileName);

    QWidget& window_;
    TOpeningHost& host_;
    const TViewerModel& model_;
    TProgressPanel& progressPanel_;
    QWidget& helpPanel_;
    std::unique_ptr<TFileWatch> watch_;
    std::unique_ptr<TOpening> opening_;
    std::unique_ptr<TProgressWindow> progressWindow_;
    std::string shownFile_;
    bool reloadOnChange_ = false;
    bool changePending_ = false; ///< the watched file changed while an opening ran
    bool closeAsked_ = false;    ///< the window's close box was used while an opening ran
};

} // namespace pv
