// Reading the command line: options in any order, the file name after them, and one message
// for each way a command line can be wrong.
#include "app/cli.h"
#include "app/cli_draw.h"

#include <gtest/gtest.h>

#include <sstream>

namespace pv {
namespace {

using Args = std::vector<std::string>;

// Puts each argument in its own brackets, so that blanks and empty arguments can be seen in a
// failure's trace: {" a ", "", "b"} shows as "[ a ][][b]". Even an empty argument adds "[]", so
// "(none)" stands only for a command line with no arguments at all.
std::string Show(const Args& args) {
    std::string text;
    for (const std::string& a : args)
        text += "[" + a + "]";
    return text.empty() ? "(none)" : text;
}

// The rows fill these fields by position, so their order is part of every row. AllMeshes comes
// last with a default, which lets a row without --all-meshes stop after the file name.
struct ReadCase {
    Args Arguments;
    TCommand Command;
    std::string File;
    bool AllMeshes = false;
};

// Compares three results of the reading: the command, the joined file name and the --all-meshes
// flag. The values of --snapshot and --export are only there to be stepped over. Joining puts one
// blank between words and trims nothing, so " a ", "" and "b" become " a", three blanks and "b".
// Only the first "--" is dropped: "--info -- -- x" names the file "-- x".
TEST(CommandLine, OptionsInAnyOrderThenTheFileName) {
    const ReadCase cases[] = {
        {{}, TCommand::Viewer, ""},
        {{"model.dxf"}, TCommand::Viewer, "model.dxf"},
        {{"--all-meshes", "model.dxf"}, TCommand::Viewer, "model.dxf", true},
        {{"--all-meshes"}, TCommand::Viewer, "", true},
        {{"--info", "--all-meshes", "a.dxf"}, TCommand::Info, "a.dxf", true},
        {{"--all-meshes", "--info", "a.dxf"}, TCommand::Info, "a.dxf", true},
        {{"--snapshot", "o.png", "--all-meshes", "a.dxf"}, TCommand::Snapshot, "a.dxf", true},
        {{"--all-meshes", "--snapshot", "o.png", "a.dxf"}, TCommand::Snapshot, "a.dxf", true},
        // From the first argument that is no option on, everything is the file name, joined by
        // single blanks and taken as it is.
        {{"my", "model.dxf"}, TCommand::Viewer, "my model.dxf"},
        {{"--info", "a.dxf", "--all-meshes"}, TCommand::Info, "a.dxf --all-meshes"},
        {{"model.dxf", "--info"}, TCommand::Viewer, "model.dxf --info"},
        {{" a ", "", "b"}, TCommand::Viewer, " a   b"},
        {{"-x.dxf"}, TCommand::Viewer, "-x.dxf"},
        {{"./--info"}, TCommand::Viewer, "./--info"},
        // After "--", even what looks like an option.
        {{"--"}, TCommand::Viewer, ""},
        {{"--", "--info"}, TCommand::Viewer, "--info"},
        {{"--info", "--", "--all-meshes"}, TCommand::Info, "--all-meshes"},
        {{"--info", "--", "--", "x"}, TCommand::Info, "-- x"},
        {{"--all-meshes", "--export", "o.stl", "a.dxf"}, TCommand::Export, "a.dxf", true},
        {{"--export", "o.PLY", "my", "a.dxf"}, TCommand::Export, "my a.dxf"},
        // --help and --version answer where they stand, whatever follows.
        {{"--help", "--frobnicate"}, TCommand::Help, ""},
        {{"--all-meshes", "-h"}, TCommand::Help, "", true},
        {{"--info", "--version"}, TCommand::Version, ""},
    };
    for (const ReadCase& c : cases) {
        // Names the row in any failure below, since the expectations are the same lines for all
        // rows.
        SCOPED_TRACE(Show(c.Arguments));
        // A usage error thrown here ends the whole test, so the rows after it are not run.
        const TCommandLine line = ParseCommandLine(c.Arguments);
        EXPECT_EQ(line.Command, c.Command);
        EXPECT_EQ(line.FileName(), c.File);
        EXPECT_EQ(line.AllMeshes, c.AllMeshes);
    }
}

// Every value is checked after a reading in mixed order, then the defaults of a bare --snapshot.
TEST(CommandLine, SnapshotValues) {
    // --colour and --size stand before --snapshot, so an option cannot be judged against the
    // command until the command is known. The values -30,0.5,1e3 and -2.5 begin with a single dash
    // and must still be taken as values; the table of faults has the opposite case, where a
    // following option such as --size is refused as a value.
    const TCommandLine line = ParseCommandLine(
        {"--colour", "1,2,3", "--size", "64x48", "--snapshot", "out.png", "--mode", "points",
         "--rotate", "-30,0.5,1e3", "--z", "-2.5", "--background", "0,128,255", "model.dxf"});
    EXPECT_EQ(line.Command, TCommand::Snapshot);
    const SnapshotOptions& s = line.Snapshot;
    EXPECT_EQ(s.Output, "out.png");
    EXPECT_EQ(s.Width, 64);
    EXPECT_EQ(s.Height, 48);
    EXPECT_EQ(s.Mode, rmPoints);
    // The three numbers, with 1e3 read as 1000, have exact float values, so plain equality is
    // enough here and for Z.
    EXPECT_EQ(s.Rotation, (TVec3{-30, 0.5f, 1000}));
    EXPECT_EQ(s.Z, -2.5f);
    EXPECT_EQ(s.Background, (TRgb{0, 128, 255}));
    EXPECT_EQ(s.Colour, (TRgb{1, 2, 3}));
    EXPECT_EQ(line.FileName(), "model.dxf");

    // With no drawing options the picture is 639 by 425 and solid.
    const SnapshotOptions plain = ParseCommandLine({"--snapshot", "o.png", "m.dxf"}).Snapshot;
    EXPECT_EQ(plain.Width, 639);
    EXPECT_EQ(plain.Height, 425);
    EXPECT_EQ(plain.Mode, rmSolid);
    // A colour that was not given tests as false, which keeps it apart from a given black, 0,0,0.
    EXPECT_FALSE(plain.Background);
    EXPECT_FALSE(plain.Colour);
}

TEST(CommandLine, DrawingColoursAndLayersOff) {
    // Names are split at commas only, so the blank in "my glass" stays within one name.
    const TCommandLine snapshot = ParseCommandLine(
        {"--drawing-colours", "--snapshot", "o.png", "--layers-off", "Wall,my glass", "a.dxf"});
    EXPECT_TRUE(snapshot.DrawingColours);
    EXPECT_EQ(snapshot.LayersOff, (std::vector<std::string>{"Wall", "my glass"}));
    // The drawing's colours are also accepted by --info and by the viewer, and are off unless
    // asked for. --export refuses them, as the table of faults shows.
    EXPECT_TRUE(ParseCommandLine({"--info", "--drawing-colours", "a.dxf"}).DrawingColours);
    EXPECT_TRUE(ParseCommandLine({"--drawing-colours", "a.dxf"}).DrawingColours);
    EXPECT_FALSE(ParseCommandLine({"--info", "a.dxf"}).DrawingColours);
    // One name without a comma gives a list of one. "0" is kept as text, as it is a layer's name
    // and not a number or a switch.
    EXPECT_EQ(ParseCommandLine({"--export", "o.ply", "--layers-off", "0", "a.dxf"}).LayersOff,
              (std::vector<std::string>{"0"}));
}

// --thumbnail takes three values in a fixed order: model, picture, size. Its limits may stand on
// either side of it, and a model name with a single leading dash is still a value.
TEST(CommandLine, ThumbnailValues) {
    const TCommandLine line = ParseCommandLine(
        {"--max-input", "1000", "--thumbnail", "-in.dxf", "out.png", "256", "--time-limit", "2.5"});
    EXPECT_EQ(line.Command, TCommand::Thumbnail);
    EXPECT_EQ(line.Thumbnail.Input, "-in.dxf");
    EXPECT_EQ(line.Thumbnail.Output, "out.png");
    EXPECT_EQ(line.Thumbnail.Size, 256);
    EXPECT_EQ(line.Thumbnail.TimeLimit, 2.5);
    EXPECT_EQ(line.Thumbnail.MaxInput, 1000u);
    // The model came in as the first value of --thumbnail, so no words are left over for a file
    // name. A word after the three values is a fault, as with b.dxf in the table of faults.
    EXPECT_TRUE(line.FileWords.empty());

    // Without the two limits, the time limit is 5 and the largest input 50,000,000 bytes.
    const TThumbnailOptions plain =
        ParseCommandLine({"--thumbnail", "in.dxf", "out.png", "128"}).Thumbnail;
    EXPECT_EQ(plain.TimeLimit, 5);
    EXPECT_EQ(plain.MaxInput, 50'000'000u);
}

// Message is compared as a whole, so a change to the wording or to a hint in brackets has to be
// made here too.
struct ErrorCase {
    Args Arguments;
    std::string Message;
};

// Several rows sit just past a limit: a width of 0 or 16385 where 1 to 16384 is allowed, a colour
// part of 256, a thumbnail size of 4097, a time limit of 86401. 1e39 is a valid number in text but
// exceeds the largest float, about 3.4e38, and so is refused like nan and inf.
TEST(CommandLine, EachFaultHasItsMessage) {
    // The hints that several rows share. A bad value is repeated in the message just as it was
    // typed, before the hint, so " 64x48" leaves two blanks after the colon.
    const std::string size = "(WxH, each from 1 to 16384)";
    const std::string colour = "(R,G,B, each from 0 to 255)";
    const ErrorCase cases[] = {
        {{"--frobnicate"},
         "unknown option --frobnicate (a file of that name opens as ./--frobnicate)"},
        {{"--all-meshes", "--INFO", "a.dxf"},
         "unknown option --INFO (a file of that name opens as ./--INFO)"},
        {{"--info"}, "--info needs a model file"},
        {{"--all-meshes", "--info", "--"}, "--info needs a model file"},
        {{"--snapshot"}, "--snapshot needs a value (OUT.png)"},
        {{"--snapshot", "out.png"}, "--snapshot needs a model file"},
        // A value is never taken from the next option.
        {{"--snapshot", "--size", "9x9", "a.dxf"}, "--snapshot needs a value (OUT.png)"},
        {{"--snapshot", "o.png", "--z"}, "--z needs a value (a number)"},
        {{"--snapshot", "o.png", "--size", "--all-meshes", "a.dxf"},
         "--size needs a value " + size},
        {{"--snapshot", "o.png", "--size", "640", "a.dxf"}, "bad value for --size: 640 " + size},
        {{"--size", "640x", "--snapshot", "o.png", "a.dxf"}, "bad value for --size: 640x " + size},
        {{"--size", "0x480", "--snapshot", "o.png", "a.dxf"},
         "bad value for --size: 0x480 " + size},
        {{"--size", "16385x1", "--snapshot", "o.png", "a.dxf"},
         "bad value for --size: 16385x1 " + size},
        {{"--size", "64x48x2", "--snapshot", "o.png", "a.dxf"},
         "bad value for --size: 64x48x2 " + size},
        {{"--size", " 64x48", "--snapshot", "o.png", "a.dxf"},
         "bad value for --size:  64x48 " + size},
        {{"--mode", "shaded", "--snapshot", "o.png", "a.dxf"},
         "bad value for --mode: shaded (solid, wireframe, points or edges)"},
        {{"--mode", "edge", "--snapshot", "o.png", "a.dxf"},
         "bad value for --mode: edge (solid, wireframe, points or edges)"},
        {{"--view", "sideways", "--snapshot", "o.png", "a.dxf"},
         "bad value for --view: sideways (front, back, left, right, top, bottom or iso)"},
        {{"--pan", "1", "--snapshot", "o.png", "a.dxf"},
         "bad value for --pan: 1 (X,Y in the view's units)"},
        {{"--ortho", "a.dxf"}, "--ortho is not an option of the viewer"},
        {{"--rotate", "1,2", "--snapshot", "o.png", "a.dxf"},
         "bad value for --rotate: 1,2 (RX,RY,RZ in degrees)"},
        {{"--rotate", "1,inf,2", "--snapshot", "o.png", "a.dxf"},
         "bad value for --rotate: 1,inf,2 (RX,RY,RZ in degrees)"},
        {{"--z", "1e39", "--snapshot", "o.png", "a.dxf"}, "bad value for --z: 1e39 (a number)"},
        {{"--z", "nan", "--snapshot", "o.png", "a.dxf"}, "bad value for --z: nan (a number)"},
        {{"--colour", "1,2,256", "--snapshot", "o.png", "a.dxf"},
         "bad value for --colour: 1,2,256 " + colour},
        {{"--background", "-1,2,3", "--snapshot", "o.png", "a.dxf"},
         "bad value for --background: -1,2,3 " + colour},
        {{"--all-meshes", "--info", "--all-meshes", "a.dxf"}, "--all-meshes is given twice"},
        {{"--snapshot", "a.png", "--snapshot", "b.png", "a.dxf"}, "--snapshot is given twice"},
        {{"--info", "--snapshot", "o.png", "a.dxf"},
         "--info and --snapshot cannot be used together"},
        {{"--size", "64x48", "a.dxf"}, "--size is not an option of the viewer"},
        {{"--export", "o.3ds", "a.dxf"},
         "bad value for --export: o.3ds (OUT.stl, OUT.obj or OUT.ply)"},
        {{"--export", "o.stl"}, "--export needs a model file"},
        {{"--export", "o.stl", "--size", "9x9", "a.dxf"}, "--size is not an option of --export"},
        {{"--info", "--mode", "solid", "a.dxf"}, "--mode is not an option of --info"},
        {{"--drawing-colours", "--export", "o.stl", "a.dxf"},
         "--drawing-colours is not an option of --export"},
        {{"--layers-off", "A", "--info", "a.dxf"}, "--layers-off is not an option of --info"},
        {{"--layers-off", "A,,B", "--export", "o.stl", "a.dxf"},
         "bad value for --layers-off: A,,B (layer names separated by commas)"},
        {{"--layers-off", "A,", "--export", "o.stl", "a.dxf"},
         "bad value for --layers-off: A, (layer names separated by commas)"},
        {{"--thumbnail", "a.dxf", "o.png"},
         "--thumbnail needs 3 values (FILE.dxf OUT.png SIZE, SIZE from 1 to 4096)"},
        {{"--thumbnail", "a.dxf", "o.png", "4097"},
         "bad value for --thumbnail: a.dxf o.png 4097 (FILE.dxf OUT.png SIZE, SIZE from 1 to "
         "4096)"},
        {{"--thumbnail", "a.dxf", "o.png", "128", "b.dxf"},
         "--thumbnail takes its model as its first value; unexpected: b.dxf"},
        {{"--thumbnail", "a.dxf", "o.png", "128", "--time-limit", "0"},
         "bad value for --time-limit: 0 (seconds, above 0 and at most 86400)"},
        {{"--thumbnail", "a.dxf", "o.png", "128", "--time-limit", "86401"},
         "bad value for --time-limit: 86401 (seconds, above 0 and at most 86400)"},
        {{"--thumbnail", "a.dxf", "o.png", "128", "--max-input", "-1"},
         "bad value for --max-input: -1 (a number of bytes)"},
        {{"--all-meshes", "--thumbnail", "a.dxf", "o.png", "128"},
         "--all-meshes is not an option of --thumbnail"},
        {{"--time-limit", "1", "--info", "a.dxf"}, "--time-limit is not an option of --info"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(Show(c.Arguments));
        try {
            // Only the exception matters, so the result is dropped. Reaching the next line means
            // that the faulty command line was accepted.
            ParseCommandLine(c.Arguments);
            // Records the failure without leaving the test, so the remaining rows are still tried.
            ADD_FAILURE() << "no error";
        } catch (const TUsageError& e) {
            EXPECT_EQ(std::string(e.what()), c.Message);
        }
    }
}

// A Code of nullopt means that RunOwnOption did not handle the command and leaves it to its
// caller. The two texts are beginnings only, because the usage text and the JSON go on after them;
// an empty one matches whatever was written.
struct RunCase {
    Args Arguments;
    std::optional<int> Code;
    std::string OutStart;
    std::string ErrStart;
};

// 0 is a command answered, 1 a command that ran and failed, 2 a command line that could not be
// read. A missing model under --info gives 1 and still writes its JSON to the output stream, while
// a usage error writes its message to the error stream.
TEST(CommandLine, ExitCodes) {
    const RunCase cases[] = {
        {{}, std::nullopt, "", ""},
        {{"--all-meshes", "model.dxf"}, std::nullopt, "", ""},
        {{"--version"}, 0, "Polyvane 1.3\n", ""},
        {{"--help"}, 0, "Usage: polyvane", ""},
        {{"--info", "/nonexistent-folder/x.dxf"}, 1, "{\"file\": ", ""},
        // The commands that draw are left to the drawing executable.
        {{"--snapshot", "/nonexistent-folder/o.png", "/nonexistent-folder/x.dxf"},
         std::nullopt,
         "",
         ""},
        {{"--thumbnail", "x.dxf", "o.png", "64"}, std::nullopt, "", ""},
        {{"--info"}, 2, "", "polyvane: --info needs a model file\nUsage: polyvane"},
        {{"--size", "640", "--snapshot", "o.png", "x.dxf"},
         2,
         "",
         "polyvane: bad value for --size: 640"},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(Show(c.Arguments));
        // New streams for each row, so that the text of one command cannot satisfy the check of
        // the next.
        std::ostringstream out, err;
        EXPECT_EQ(RunOwnOption(c.Arguments, out, err), c.Code);
        // If the output is shorter than the expected beginning, substr returns what there is and
        // the comparison fails instead of throwing.
        EXPECT_EQ(out.str().substr(0, c.OutStart.size()), c.OutStart);
        EXPECT_EQ(err.str().substr(0, c.ErrStart.size()), c.ErrStart);
    }
}

// One command line with what each of the two runners makes of it. Err and PlainErrStart are both
// compared as beginnings.
struct DrawingCase {
    Args Arguments;
    int Code;      // of RunDrawingCommand
    int PlainCode; // of RunCommand
    std::string Err;
    std::string PlainErrStart;
};

// RunCommand runs none of the commands that draw; RunDrawingCommand runs those and the rest.
TEST(CommandLine, OnlyTheDrawingRunnerDraws) {
    const DrawingCase cases[] = {
        {{"--snapshot", "/nonexistent-folder/o.png", "/nonexistent-folder/x.dxf"},
         1,
         1,
         "polyvane: Invalid filename\n",
         "polyvane: --snapshot draws with OpenGL"},
        {{"x.dxf"}, 1, 1, "polyvane: the viewer draws with OpenGL", "polyvane: the viewer draws"},
        {{"--version"}, 0, 0, "", ""},
    };
    for (const DrawingCase& c : cases) {
        SCOPED_TRACE(Show(c.Arguments));
        const TCommandLine line = ParseCommandLine(c.Arguments);
        std::ostringstream out, err, plainOut, plainErr;
        // For --snapshot both runners return 1, so only the error text tells them apart: this one
        // gets as far as the missing model and reports "Invalid filename", while RunCommand stops
        // at the remark that the command draws with OpenGL.
        EXPECT_EQ(RunDrawingCommand(line, out, err), c.Code);
        EXPECT_EQ(err.str().substr(0, c.Err.size()), c.Err);
        EXPECT_EQ(RunCommand(line, plainOut, plainErr), c.PlainCode);
        EXPECT_EQ(plainErr.str().substr(0, c.PlainErrStart.size()), c.PlainErrStart);
        // Whichever runner is used, the output stream must get the same text, as with the version
        // line.
        EXPECT_EQ(plainOut.str(), out.str());
    }
}

TEST(CommandLine, TheViewerGetsTheFileAndTheReading) {
    std::ostringstream out, err;
    TCommandLine viewer;
    // The last argument receives the parsed command line, so a caller that gets nullopt can open
    // the viewer without reading the arguments a second time.
    EXPECT_EQ(RunOwnOption({"--all-meshes", "my", "model.dxf"}, out, err, &viewer), std::nullopt);
    // The words are kept apart here, as they were given; FileName() is what joins them with
    // blanks.
    EXPECT_EQ(viewer.FileWords, (Args{"my", "model.dxf"}));
    EXPECT_TRUE(viewer.AllMeshes);
    // Joining the two texts checks in one step that nothing was written to either stream.
    EXPECT_EQ(out.str() + err.str(), "");
}

} // namespace
} // namespace pv
