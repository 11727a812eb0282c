#include "opening_outcome.h"

#include "error_text.h"
#include "viewer/mesh_summary.h"
#include "viewer/read_summary.h"
#include "viewer/status_texts.h"

namespace pv {

namespace {

// The texts of an opening whose result takes the view: what was read, or where the faces are
// that the other reading would show.
void DescribeRead(const TOpeningEnd& end, const TReadReport& report, TOpeningOutcome& outcome) {
    const bool complete = !end.Error;
    const std::string more = complete ? LayerColourCounts(end.Layers, end.Colours) : "";
    if (complete && report.AllMeshes) {
        const TSummaryText summary = AllMeshesSummary(end.Faces, end.Points, report.Stats, more);
        outcome.Summary = summary.Short;
        outcome.SummaryWhole = summary.Whole;
        return;
    }
    if (complete && report.Binary && !report.AllMeshes) {
        // The 3DFACE reading reads text only: say where this file's meshes are read.
        outcome.Summary = BinaryFileHint();
        outcome.SummaryWhole = outcome.Summary;
        outcome.Overlay = outcome.Summary;
        return;
    }
    if (complete && report.Other) {
        if (const std::optional<TSummaryText> hint = OtherReadingHint(*report.Other)) {
            outcome.Summary = hint->Short;
            outcome.SummaryWhole = hint->Whole;
            outcome.Overlay = hint->Whole;
            return;
        }
    }
    outcome.Summary = OpeningSummary(end.Faces, end.Points, complete, report.EntitiesFound, more);
    outcome.SummaryWhole = outcome.Summary;
}

TOpeningOutcome Keep(std::string text, bool errorBox = false) {
    TOpeningOutcome outcome;
    outcome.Action = TOpeningAction::Keep;
    outcome.ErrorBox = errorBox;
    outcome.SummaryWhole = text;
    outcome.Summary = std::move(text);
    return outcome;
}

} // namespace

std::string NotReloadedText(const std::string& message) {
    return "Not reloaded: " + ErrorBoxText(message);
}

TOpeningOutcome DecideOpeningOutcome(const TOpeningEnd& end) {
    static const TReadReport kNothingRead;
    const TReadReport& report = end.Report ? *end.Report : kNothingRead;
    const bool reload = end.Cause != TOpeningCause::Open;

    if (end.Cancelled) return Keep("Opening cancelled");
    if (end.Error) {
        if (end.Cause == TOpeningCause::ReloadOnChange) return Keep(NotReloadedText(*end.Error));
        if (end.Cause == TOpeningCause::Reload && end.ModelShown)
            return Keep(NotReloadedText(*end.Error), true);
    } else if (reload && end.ModelShown && end.ShownEndsWithEof && !report.EndsWithEof) {
        return Keep("Not reloaded: the file ends early");
    }

    TOpeningOutcome outcome;
    outcome.Action =
        reload && end.ModelShown && !end.Error ? TOpeningAction::Replace : TOpeningAction::Install;
    outcome.ErrorBox = end.Error.has_value();
    DescribeRead(end, report, outcome);
    // A view without a face says why across itself, not only in the status bar.
    if (!end.Error && end.Faces == 0 && outcome.Overlay.empty())
        outcome.Overlay = outcome.SummaryWhole;
    return outcome;
}

} // namespace pv
