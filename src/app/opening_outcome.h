// What the window shows once an opening has ended: whether what was read takes the view, takes
// the shown model's place keeping its view, or is dropped for the shown model; whether an
// error box reports it; and the texts of the status bar and of the view. One function decides
// it for every way an opening starts and ends, so the window only carries it out.
#pragma once

#include "viewer/model_load.h"

#include <cstddef>
#include <optional>
#include <string>

namespace pv {

/// What started an opening.
enum class TOpeningCause {
    Open,           ///< the menu, the open button, a drop, Open Recent or the command line
    Reload,         ///< File > Reload
    ReloadOnChange, ///< the watched file changed on the disk
};

/// How an opening ended, and what the window showed when it began.
struct TOpeningEnd {
    TOpeningCause Cause = TOpeningCause::Open;
    /// The user stopped the reading (Cancel, Esc, a close box).
    bool Cancelled = false;
    /// The message of the error that broke the opening off; none when it finished.
    std::optional<std::string> Error;
    /// What was read, as far as it got.
    std::size_t Faces = 0, Points = 0;
    /// The layers that hold faces and the distinct face colours of what was read: the
    /// summary names them when there are several.
    std::size_t Layers = 0, Colours = 0;
    const TReadReport* Report = nullptr; ///< null reads as an empty report
    /// A model opened completely is shown, and whether its file ended with its 0/EOF pair.
    bool ModelShown = false;
    bool ShownEndsWithEof = false;
};

enum class TOpeningAction {
    Install, ///< what was read takes the view: the controls as an opening leaves them
    Replace, ///< what was read takes the shown model's place, with the shown model's view
    Keep,    ///< the shown model stays as it is
};

/// What the window does with an ended opening.
struct TOpeningOutcome {
    TOpeningAction Action = TOpeningAction::Install;
    /// The error is shown in the error box (only when the opening has one).
    bool ErrorBox = false;
    /// The status bar's text, short and whole (the whole one as a tool tip; the same text
    /// where there is no shorter form).
    std::string Summary, SummaryWhole;
    /// Across the view, until the next opening that takes the view; empty: nothing. A
    /// complete opening that read no face has its whole summary here. Not looked at when the
    /// action is Keep, which leaves the view's text as it is.
    std::string Overlay;
};

/// The one rule for every ended opening:
/// - cancelled: the shown model stays, "Opening cancelled";
/// - an error: an Open installs the model as far as it was read (broken off) with the error
///   box; a Reload keeps a shown model, with the box, and says "Not reloaded: <message>"; a
///   ReloadOnChange keeps what is shown and says so, without a box;
/// - read completely, by a reload of a shown model whose file ended with 0/EOF, a file that
///   no longer does (cut short, or still being written): the shown model stays, "Not
///   reloaded: the file ends early";
/// - else a reload of a shown model replaces it keeping its view, and everything else
///   installs what was read; the texts tell what was read.
TOpeningOutcome DecideOpeningOutcome(const TOpeningEnd& end);

/// The status text of an error in "Not reloaded: <message>", with the error box's full stop.
std::string NotReloadedText(const std::string& message);

} // namespace pv
