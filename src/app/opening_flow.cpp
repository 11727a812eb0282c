#include "opening_flow.h"

#include "error_box.h"
#include "file_watch.h"
#include "opening_progress.h"
#include "viewer/drawing_layers.h"
#include "viewer/viewer_model.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <exception>
#include <utility>

namespace pv {

namespace {

/// How long an opening runs before its progress shows, how often the progress is shown
/// anew, and how often the end of the reading is looked for.
constexpr int kProgressAfterMs = 300;
constexpr int kProgressEveryMs = 50;
constexpr int kDoneEveryMs = 5;

QString FromFileSystem(const std::string& name) {
    return QFile::decodeName(QByteArray::fromStdString(name));
}

std::optional<std::string> ErrorMessage(const std::exception_ptr& error) {
    if (!error) return std::nullopt;
    try {
        std::rethrow_exception(error);
    } catch (const std::bad_alloc&) {
        return "Out of memory";
    } catch (const std::exception& e) {
        return MessageOf(e);
    } catch (...) {
        return "Unknown error";
    }
}

bool IsCancel(const std::exception_ptr& error) {
    if (!error) return false;
    try {
        std::rethrow_exception(error);
    } catch (const TCancelled&) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

TOpeningFlow::TOpeningFlow(QWidget& window, TOpeningHost& host, const TViewerModel& model,
                           TProgressPanel& progressPanel, QWidget& helpPanel)
    : window_(window), host_(host), model_(model), progressPanel_(progressPanel),
      helpPanel_(helpPanel),
      watch_(std::make_unique<TFileWatch>([this] { Guarded([this] { FileChanged(); }); })) {
    connect(progressPanel_.CancelButton(), &QPushButton::clicked, this, [this] { Cancel(); });
}

TOpeningFlow::~TOpeningFlow() = default;

void TOpeningFlow::Open(const std::string& fileName, TOpeningCause cause) {
    if (opening_ || fileName.empty()) return; // one opening at a time
    const TFileWatch::TStamp before = TFileWatch::StampOf(FromFileSystem(fileName));
    TOpening::TResult read = Run(fileName);

    TOpeningEnd end;
    end.Cause = cause;
    end.Cancelled = IsCancel(read.Error);
    if (!end.Cancelled) end.Error = ErrorMessage(read.Error);
    end.Faces = read.Entity ? read.Entity->Faces.size() : 0;
    end.Points = read.Entity ? read.Entity->Points.size() : 0;
    if (read.Entity) {
        end.Layers = LayersWithFaces(*read.Entity).size();
        end.Colours = DistinctFaceColours(*read.Entity);
    }
    end.Report = &read.Report;
    end.ModelShown = model_.HasManipulator();
    end.ShownEndsWithEof = model_.Report.EndsWithEof;
    const TOpeningOutcome outcome = DecideOpeningOutcome(end);
    const std::exception_ptr error = read.Error;

    if (outcome.Action != TOpeningAction::Keep && fileName != shownFile_) {
        // Another file takes the view: a change of the old one no longer matters, and one of
        // the new file since its reading began is a change all the same.
        shownFile_ = fileName;
        changePending_ = false;
        if (reloadOnChange_) watch_->Watch(FromFileSystem(fileName), before);
    }
    host_.ShowOpening(fileName, std::move(read), outcome);

    if (closeAsked_) {
        closeAsked_ = false;
        changePending_ = false;
        QTimer::singleShot(0, this, [this] { host_.CloseNow(); });
    } else if (changePending_) {
        changePending_ = false;
        QTimer::singleShot(0, this, [this] { Guarded([this] { FileChanged(); }); });
    }
    if (outcome.ErrorBox && error) std::rethrow_exception(error);
}

TOpening::TResult TOpeningFlow::Run(const std::string& fileName) {
    // Whatever happens here, the opening is over when this function is left: its thread is
    // joined, its progress hidden and the input let through again.
    struct TEnd {
        TOpeningFlow& Flow;
        ~TEnd() {
            Flow.host_.Reading(false);
            Flow.ShowProgress(false);
            // The window that stands in for the main window stays until that one shows: no
            // moment without a window of the program.
            if (Flow.progressWindow_ && Flow.progressWindow_->isVisible() &&
                !Flow.window_.isVisible())
                Flow.progressWindow_->Finished();
            else
                Flow.progressWindow_.reset();
            Flow.opening_.reset();
        }
    } end{*this};

    host_.Reading(true);
    opening_ = std::make_unique<TOpening>(fileName, host_.OpeningSettings());
    // Before the main window shows (the file named on the command line), a small window of
    // its own shows the progress.
    if (!window_.isVisible())
        progressWindow_ =
            std::make_unique<TProgressWindow>(FromFileSystem(fileName), [this] { Cancel(); });
    if (!opening_->Done()) {
        const TInputBlock block([this] { Cancel(); },
                                {progressPanel_.CancelButton(),
                                 progressWindow_ ? progressWindow_->CancelButton() : nullptr});
        QEventLoop loop;
        QElapsedTimer clock;
        clock.start();
        QTimer done;
        done.setInterval(kDoneEveryMs);
        connect(&done, &QTimer::timeout, &loop, [this, &loop] {
            if (opening_->Done()) loop.quit();
        });
        QTimer progress;
        progress.setInterval(kProgressEveryMs);
        connect(&progress, &QTimer::timeout, &loop, [this, &clock] {
            if (clock.elapsed() >= kProgressAfterMs) ShowProgress(true);
        });
        done.start();
        progress.start();
        loop.exec();
    }
    return opening_->Take();
}

void TOpeningFlow::ShowProgress(bool shown) {
    if (!shown) {
        progressPanel_.hide();
        helpPanel_.show();
        return;
    }
    if (progressWindow_) {
        progressWindow_->Show(opening_->Progress());
        return;
    }
    progressPanel_.Show(opening_->Progress());
    // In place of the help text, which does not apply while the reading holds the input
    // back: the bar and Cancel fit even the narrowest window.
    helpPanel_.hide();
    progressPanel_.show();
}

void TOpeningFlow::WindowShown() {
    progressWindow_.reset();
}

void TOpeningFlow::Cancel() {
    if (opening_) opening_->Cancel();
}

QPushButton* TOpeningFlow::CancelButton() const {
    if (!opening_) return nullptr;
    if (progressWindow_)
        return progressWindow_->isVisible() ? progressWindow_->CancelButton() : nullptr;
    return progressPanel_.isVisible() ? progressPanel_.CancelButton() : nullptr;
}

bool TOpeningFlow::MayClose() {
    if (!opening_) return true;
    closeAsked_ = true;
    opening_->Cancel();
    return false;
}

void TOpeningFlow::SetReloadOnChange(bool on) {
    reloadOnChange_ = on;
    changePending_ = false;
    watch_->Watch(on ? FromFileSystem(shownFile_) : QString());
}

void TOpeningFlow::FileChanged() {
    if (!reloadOnChange_ || shownFile_.empty()) return;
    if (opening_) {
        changePending_ = true;
        return;
    }
    // A failure shows in the status bar only (DecideOpeningOutcome): no box for a change
    // that the user did not ask for.
    Open(shownFile_, TOpeningCause::ReloadOnChange);
}

} // namespace pv
