// What the window shows after an opening: one table of every way an opening starts and ends.
#include "app/opening_outcome.h"
#include "viewer/read_summary.h"

#include <gtest/gtest.h>

#include <string>

namespace pv {
namespace {

// Each row is a positional aggregate: the columns from Cause to ShownEndsWithEof are copied into
// the inputs of DecideOpeningOutcome, and the last three are what it must return. A column that is
// added or moved has to be matched in every row, since neighbouring bools would swap without a
// compile error.
struct TOutcomeCase {
    const char* Name;
    TOpeningCause Cause;
    bool Cancelled;
    const char* Error; ///< null: none
    bool EndsWithEof;
    bool ModelShown;
    // Matters for a reload: a new reading without an end is kept out while the shown one has its
    // end, but replaces a shown one that had none either.
    bool ShownEndsWithEof;
    TOpeningAction Action;
    bool ErrorBox;
    const char* Summary;
};

constexpr TOpeningCause kOpen = TOpeningCause::Open;
constexpr TOpeningCause kReload = TOpeningCause::Reload;
constexpr TOpeningCause kOnChange = TOpeningCause::ReloadOnChange;
constexpr TOpeningAction kInstall = TOpeningAction::Install;
constexpr TOpeningAction kReplace = TOpeningAction::Replace;
constexpr TOpeningAction kKeep = TOpeningAction::Keep;

// Rules the rows pin down: a cancelled opening keeps the view whatever its cause. A plain open
// installs what was read, even after an error. A failed reload keeps the shown model, or installs
// the partial reading if there is none. A failed reload on change keeps the view in both cases and
// raises no error box, unlike a reload that was asked for.
const TOutcomeCase kCases[] = {
    {"open", kOpen, false, nullptr, true, true, true, kInstall, false, "12 faces, 8 points read"},
    {"open of a file cut short", kOpen, false, nullptr, false, true, true, kInstall, false,
     "12 faces, 8 points read"},
    {"open cancelled", kOpen, true, nullptr, false, true, true, kKeep, false, "Opening cancelled"},
    {"first open cancelled", kOpen, true, nullptr, false, false, false, kKeep, false,
     "Opening cancelled"},
    {"open failed", kOpen, false, "File not found", false, true, true, kInstall, true,
     "Opening broken off: 12 faces, 8 points read"},
    {"reload", kReload, false, nullptr, true, true, true, kReplace, false,
     "12 faces, 8 points read"},
    {"reload cancelled", kReload, true, nullptr, false, true, true, kKeep, false,
     "Opening cancelled"},
    {"reload failed", kReload, false, "File not found", false, true, true, kKeep, true,
     "Not reloaded: File not found."},
    {"reload of a file cut short", kReload, false, nullptr, false, true, true, kKeep, false,
     "Not reloaded: the file ends early"},
    {"reload, the shown file had no end either", kReload, false, nullptr, false, true, false,
     kReplace, false, "12 faces, 8 points read"},
    {"reload with nothing shown", kReload, false, nullptr, false, false, false, kInstall, false,
     "12 faces, 8 points read"},
    {"reload failed with nothing shown", kReload, false, "'x' is not a valid integer value", false,
     false, false, kInstall, true, "Opening broken off: 12 faces, 8 points read"},
    {"change", kOnChange, false, nullptr, true, true, true, kReplace, false,
     "12 faces, 8 points read"},
    {"change failed", kOnChange, false, "File not found", false, true, true, kKeep, false,
     "Not reloaded: File not found."},
    {"change, file cut short", kOnChange, false, nullptr, false, true, true, kKeep, false,
     "Not reloaded: the file ends early"},
    {"change failed with nothing shown", kOnChange, false, "File not found", false, false, false,
     kKeep, false, "Not reloaded: File not found."},
    {"change with nothing shown", kOnChange, false, nullptr, true, false, false, kInstall, false,
     "12 faces, 8 points read"},
    {"change cancelled", kOnChange, true, nullptr, false, true, true, kKeep, false,
     "Opening cancelled"},
};

TEST(OpeningOutcomeTest, EveryWayAnOpeningEnds) {
    for (const TOutcomeCase& c : kCases) {
        SCOPED_TRACE(c.Name);
        TReadReport report;
        report.EntitiesFound = true;
        // The end of the new reading goes into the report, while that of the model already shown
        // goes into TOpeningEnd below; mixing them up would upset the cut-short rows.
        report.EndsWithEof = c.EndsWithEof;
        TOpeningEnd end;
        end.Cause = c.Cause;
        end.Cancelled = c.Cancelled;
        // Left unset for a null, so that the default stands for an opening without an error.
        if (c.Error) end.Error = c.Error;
        end.Faces = 12;
        end.Points = 8;
        // Only the address is passed, so the report has to stay alive until the decision is made.
        end.Report = &report;
        end.ModelShown = c.ModelShown;
        end.ShownEndsWithEof = c.ShownEndsWithEof;
        const TOpeningOutcome outcome = DecideOpeningOutcome(end);
        EXPECT_EQ(outcome.Action, c.Action);
        EXPECT_EQ(outcome.ErrorBox, c.ErrorBox);
        EXPECT_EQ(outcome.Summary, c.Summary);
        // No row expects text across the view, not even those with nothing shown, because each
        // reading has faces.
        EXPECT_EQ(outcome.Overlay, "");
    }
}

// A 3DFACE reading that found nothing names the other reading in the status bar and across
// the view, whatever started it; a reading of all mesh entities says what it built.
TEST(OpeningOutcomeTest, TextsTellWhatWasRead) {
    TReadReport other;
    other.EndsWithEof = true;
    // Other has to hold a value before the next line reaches into it; its counts are indexed by
    // face source, and the 2 set there is the 2 in the expected text.
    other.Other = TMeshStats{};
    other.Other->Faces[static_cast<int>(TFaceSource::Polyface)] = 2;
    for (const TOpeningCause cause : {kOpen, kReload, kOnChange}) {
        // Faces and Points stay at their defaults, which makes this a reading that found nothing.
        TOpeningEnd end;
        end.Cause = cause;
        end.Report = &other;
        end.ModelShown = true;
        end.ShownEndsWithEof = true;
        const TOpeningOutcome outcome = DecideOpeningOutcome(end);
        EXPECT_EQ(outcome.Summary, "No 3DFACE read; 2 faces in polyface meshes: File > Read all "
                                   "mesh entities");
        // The view carries the whole wording, which can be longer than the status bar's Summary.
        EXPECT_EQ(outcome.Overlay, outcome.SummaryWhole);
    }

    TReadReport all;
    all.AllMeshes = true;
    all.EndsWithEof = true;
    TOpeningEnd end;
    end.Faces = 5328;
    end.Points = 2700;
    end.Report = &all;
    const TOpeningOutcome outcome = DecideOpeningOutcome(end);
    // rfind with position 0 matches only at the start, so this fixes the grouped count 5,328 and
    // leaves the rest of the text free.
    EXPECT_EQ(outcome.Summary.rfind("5,328 faces", 0), 0u) << outcome.Summary;
    EXPECT_EQ(outcome.Overlay, "");

    // Nothing to show: the view says why, for either reading.
    TReadReport solids = all;
    // Copied from the reading of all mesh entities, so it has its end and differs only in the
    // seven skipped solids; the faces are left out of the TOpeningEnd below.
    solids.Stats.Skipped["3DSOLID"] = 7;
    TReadReport faces;
    faces.EndsWithEof = true;
    for (const TReadReport* report : {&solids, &faces}) {
        TOpeningEnd none;
        none.Report = report;
        const TOpeningOutcome empty = DecideOpeningOutcome(none);
        EXPECT_EQ(empty.Overlay, empty.SummaryWhole);
        EXPECT_FALSE(empty.Overlay.empty());
    }
    TOpeningEnd none;
    none.Report = &solids;
    // Skipped solids must be explained by name, not just by a general text that nothing was found.
    EXPECT_NE(DecideOpeningOutcome(none).Overlay.find("ACIS"), std::string::npos);
}

// Several layers or colours are named after the counts, by either reading; one of each, or a
// reading broken off, says nothing of them.
TEST(OpeningOutcomeTest, TheSummaryNamesSeveralLayersAndColours) {
    struct TCase {
        bool AllMeshes;
        std::size_t Layers, Colours;
        const char* Summary;
    };
    // Layers and colours are judged separately, and each is named from two up: 1 layer with 4
    // colours gives only "4 colours". The short text for all mesh entities also drops the points
    // and the word "read".
    const TCase cases[] = {
        {false, 5, 3, "2,048 faces, 1,024 points, 5 layers, 3 colours read"},
        {false, 2, 1, "2,048 faces, 1,024 points, 2 layers read"},
        {false, 1, 4, "2,048 faces, 1,024 points, 4 colours read"},
        {false, 1, 1, "2,048 faces, 1,024 points read"},
        {false, 0, 0, "2,048 faces, 1,024 points read"},
        {true, 5, 3, "2,048 faces, 5 layers, 3 colours"},
        {true, 1, 1, "2,048 faces"},
    };
    for (const TCase& c : cases) {
        TReadReport report;
        report.AllMeshes = c.AllMeshes;
        report.EndsWithEof = true;
        TOpeningEnd end;
        end.Faces = 2048;
        end.Points = 1024;
        end.Layers = c.Layers;
        end.Colours = c.Colours;
        end.Report = &report;
        const TOpeningOutcome outcome = DecideOpeningOutcome(end);
        EXPECT_EQ(outcome.Summary, c.Summary);
        if (!c.AllMeshes) continue;
        // The layer and colour part comes from LayerColourCounts, so this checks its place between
        // the point count and "read", not its wording.
        const std::string whole =
            "2,048 faces and 1,024 points" + LayerColourCounts(c.Layers, c.Colours) + " read";
        EXPECT_EQ(outcome.SummaryWhole.rfind(whole, 0), 0u) << outcome.SummaryWhole;
    }
    TReadReport report;
    TOpeningEnd broken;
    broken.Error = "Broken";
    broken.Faces = 2;
    broken.Points = 3;
    // 4 layers and 5 colours would both be named after a full reading, so their absence below is
    // due to the error.
    broken.Layers = 4;
    broken.Colours = 5;
    broken.Report = &report;
    EXPECT_EQ(DecideOpeningOutcome(broken).Summary, "Opening broken off: 2 faces, 3 points read");
}

// A binary file leaves the 3DFACE reading empty without an error: the status bar and the
// view say which reading reads it; the reading of all mesh entities just says what it built.
TEST(OpeningOutcomeTest, ABinaryFileNamesTheReadingThatReadsIt) {
    const std::string hint =
        "Binary DXF file: its meshes are read with File > Read all mesh entities";
    TReadReport binary;
    binary.Binary = true;
    binary.EndsWithEof = true;
    for (const TOpeningCause cause : {kOpen, kReload, kOnChange}) {
        TOpeningEnd end;
        end.Cause = cause;
        end.Report = &binary;
        const TOpeningOutcome outcome = DecideOpeningOutcome(end);
        EXPECT_EQ(outcome.Summary, hint);
        EXPECT_EQ(outcome.SummaryWhole, hint);
        EXPECT_EQ(outcome.Overlay, hint);
    }
    // The same report with only the reading switched: Binary is still set, and the hint must go
    // all the same.
    binary.AllMeshes = true;
    TOpeningEnd end;
    end.Faces = 2;
    end.Points = 4;
    end.Report = &binary;
    const TOpeningOutcome all = DecideOpeningOutcome(end);
    EXPECT_EQ(all.Summary.find("Binary"), std::string::npos) << all.Summary;
    EXPECT_EQ(all.Overlay, "");
}

} // namespace
} // namespace pv
