// The shipped executable on the command line: what it prints, and how it exits.
#include "polyvane_version.h"
#include "run_program.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace pv::test {
namespace {

namespace fs = std::filesystem;

const std::string kSamples = POLYVANE_SAMPLES_DIR;

// The text of one value of the one-line JSON object that --info prints: from after
// `"key": ` to the next `, "` or the closing brace.
std::string Field(const std::string& json, const std::string& key) {
    const std::string label = "\"" + key + "\": ";
    const std::size_t at = json.find(label);
    if (at == std::string::npos) return "(no " + key + ")";
    const std::size_t start = at + label.size();
    std::size_t end = json.find(", \"", start);
    if (end == std::string::npos) end = json.rfind('}');
    return json.substr(start, end - start);
}

// One object on one line, with the fields that the README names in the form it gives them.
::testing::AssertionResult IsInfoObject(const std::string& out) {
    static const std::pair<const char*, std::regex> fields[] = {
        {"file", std::regex(R"("[^"]*")")},
        {"faces", std::regex(R"(\d+)")},
        {"points", std::regex(R"(\d+)")},
        {"bbox_min", std::regex(R"(null|\[[^,\]]+, [^,\]]+, [^,\]]+\])")},
        {"bbox_max", std::regex(R"(null|\[[^,\]]+, [^,\]]+, [^,\]]+\])")},
        {"digest", std::regex(R"("[0-9a-f]{64}")")},
        {"error", std::regex(R"(null|"[^"]*")")},
        {"read_seconds", std::regex(R"(\d+\.\d+)")},
        {"normals_seconds", std::regex(R"(\d+\.\d+)")},
        {"centre_seconds", std::regex(R"(\d+\.\d+)")},
    };
    if (out.rfind("{\"file\": ", 0) != 0 || out.size() < 3 || out.substr(out.size() - 2) != "}\n" ||
        out.find('\n') != out.size() - 1)
        return ::testing::AssertionFailure() << "not one object on one line: " << out;
    for (const auto& [key, form] : fields)
        if (!std::regex_match(Field(out, key), form))
            return ::testing::AssertionFailure()
                   << key << " is " << Field(out, key) << " in " << out;
    return ::testing::AssertionSuccess();
}

TEST(Program, VersionAndHelp) {
    const ProgramRun version = RunProgram({"--version"});
    EXPECT_EQ(version.ExitCode, 0) << HowItEnded(version);
    EXPECT_EQ(version.Out, "Polyvane " POLYVANE_VERSION "\n");
    EXPECT_EQ(version.Err, "");

    const ProgramRun help = RunProgram({"--help"});
    EXPECT_EQ(help.ExitCode, 0) << HowItEnded(help);
    EXPECT_EQ(help.Out.rfind("Usage: polyvane ", 0), 0u) << help.Out;
    for (const char* option :
         {"--info", "--snapshot", "--size", "--mode", "--rotate", "--z", "--background", "--colour",
          "--view", "--ortho", "--fit", "--pan", "--help", "--version"})
        EXPECT_NE(help.Out.find(option), std::string::npos) << option;
    EXPECT_EQ(help.Err, "");
    EXPECT_EQ(RunProgram({"-h"}).Out, help.Out);
}

struct SampleCase {
    std::string File;
    std::string Faces, Points, BoxMin, BoxMax, Digest;
};

void PrintTo(const SampleCase& c, std::ostream* os) {
    *os << c.File;
}

class InfoOnSample : public ::testing::TestWithParam<SampleCase> {};

// The digests are those of the first release that printed them; they must stay.
TEST_P(InfoOnSample, DescribesTheModel) {
    const SampleCase& c = GetParam();
    const std::string file = kSamples + "/" + c.File;
    const ProgramRun run = RunProgram({"--info", file});
    EXPECT_EQ(run.ExitCode, 0) << HowItEnded(run) << "\n" << run.Err;
    EXPECT_EQ(run.Err, "");
    ASSERT_TRUE(IsInfoObject(run.Out));
    EXPECT_EQ(Field(run.Out, "file"), "\"" + file + "\"");
    EXPECT_EQ(Field(run.Out, "faces"), c.Faces);
    EXPECT_EQ(Field(run.Out, "points"), c.Points);
    EXPECT_EQ(Field(run.Out, "bbox_min"), c.BoxMin);
    EXPECT_EQ(Field(run.Out, "bbox_max"), c.BoxMax);
    EXPECT_EQ(Field(run.Out, "digest"), "\"" + c.Digest + "\"");
    EXPECT_EQ(Field(run.Out, "error"), "null");
}

INSTANTIATE_TEST_SUITE_P(
    Samples, InfoOnSample,
    ::testing::Values(
        SampleCase{"cube.dxf", "12", "8", "[-1, -1, -1]", "[1, 1, 1]",
                   "3d2b306cdcf1787dbd443c75cb5399d079d1246e6f1ef4740aaa841572f2a60d"},
        SampleCase{"cylinder.dxf", "128", "66", "[-1, -1, -1.25]", "[1, 1, 1.25]",
                   "ee579d1f52197cb2032ec227ee5191e563b45c0e877f14d2f375ec8e6a2c7460"},
        SampleCase{"house.dxf", "16", "10", "[-1.5, -2, -1.6]", "[1.5, 2, 1.6]",
                   "fdfe513cecd02f890c5d2548ca2eed46ed4eaacf840af6e8ea839fbd3e78d1f2"},
        SampleCase{"torus.dxf", "2000", "1000", "[-2.24, -2.23558, -0.64]", "[2.24, 2.23558, 0.64]",
                   "5211c1a79302c0071d0f69a78e14ca062e469195c64293326040c8a90337bf7d"}),
    [](const ::testing::TestParamInfo<SampleCase>& info) {
        return info.param.File.substr(0, info.param.File.find('.'));
    });

class ProgramInFolder : public ::testing::Test {
protected:
    const ScratchFolder scratch;
    const fs::path& folder = scratch.Path();
};

TEST_F(ProgramInFolder, InfoOnAMissingFile) {
    // In a folder that exists, so the file itself is what is missing.
    const std::string file = (folder / "no-such-model.dxf").string();
    const ProgramRun run = RunProgram({"--info", file});
    EXPECT_EQ(run.ExitCode, 1) << HowItEnded(run);
    EXPECT_EQ(run.Err, "");
    ASSERT_TRUE(IsInfoObject(run.Out));
    EXPECT_EQ(Field(run.Out, "error"), "\"File not found\"");
    EXPECT_EQ(Field(run.Out, "faces"), "0");
    EXPECT_EQ(Field(run.Out, "bbox_min"), "null");
    // The digest of nothing.
    EXPECT_EQ(Field(run.Out, "digest"),
              "\"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855\"");
}

TEST_F(ProgramInFolder, SnapshotOfAMissingModelWritesNothing) {
    const fs::path output = folder / "out.png";
    const ProgramRun run =
        RunProgram({"--snapshot", output.string(), (folder / "no-such-model.dxf").string()});
    EXPECT_EQ(run.ExitCode, 1) << HowItEnded(run);
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err, "polyvane: File not found\n");
    EXPECT_FALSE(fs::exists(output));
}

// A square as a polyface mesh: two faces for the reading of all mesh entities, none for the
// reading of 3DFACEs.
const char* const kPolyfaceSquare =
    "0\r\nSECTION\r\n2\r\nENTITIES\r\n0\r\nPOLYLINE\r\n70\r\n64\r\n"
    "0\r\nVERTEX\r\n10\r\n0\r\n20\r\n0\r\n70\r\n192\r\n"
    "0\r\nVERTEX\r\n10\r\n2\r\n20\r\n0\r\n70\r\n192\r\n"
    "0\r\nVERTEX\r\n10\r\n2\r\n20\r\n2\r\n70\r\n192\r\n"
    "0\r\nVERTEX\r\n10\r\n0\r\n20\r\n2\r\n70\r\n192\r\n"
    "0\r\nVERTEX\r\n70\r\n128\r\n71\r\n1\r\n72\r\n2\r\n73\r\n3\r\n74\r\n4\r\n"
    "0\r\nSEQEND\r\n0\r\nENDSEC\r\n0\r\nEOF\r\n";

void Write(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

// The JSON without the seconds, which differ from run to run.
std::string WithoutSeconds(const std::string& json) {
    return json.substr(0, json.find(", \"read_seconds\": "));
}

TEST_F(ProgramInFolder, OptionsInAnyOrderMeanTheSame) {
    const std::string file = (folder / "square.dxf").string();
    Write(file, kPolyfaceSquare);
    const ProgramRun after = RunProgram({"--info", "--all-meshes", file});
    EXPECT_EQ(after.ExitCode, 0) << HowItEnded(after) << "\n" << after.Err;
    ASSERT_TRUE(IsInfoObject(after.Out));
    EXPECT_EQ(Field(after.Out, "faces"), "2");
    EXPECT_EQ(Field(after.Out, "reading"), "\"all\"");
    const ProgramRun before = RunProgram({"--all-meshes", "--info", file});
    EXPECT_EQ(before.ExitCode, 0) << HowItEnded(before) << "\n" << before.Err;
    EXPECT_EQ(before.Err, "");
    EXPECT_EQ(WithoutSeconds(before.Out), WithoutSeconds(after.Out));

    // The reading of 3DFACEs: no face, and no "reading".
    const ProgramRun faces = RunProgram({"--info", file});
    ASSERT_TRUE(IsInfoObject(faces.Out));
    EXPECT_EQ(Field(faces.Out, "faces"), "0");
    EXPECT_EQ(faces.Out.find("\"reading\""), std::string::npos) << faces.Out;
}

TEST_F(ProgramInFolder, TheFileNameIsTheRestJoinedByBlanks) {
    Write(folder / "my square.dxf", kPolyfaceSquare);
    Write(folder / "--square.dxf", kPolyfaceSquare);
    struct Case {
        std::vector<std::string> Args;
        std::string File;
    } cases[] = {
        {{"--all-meshes", "--info", "my", "square.dxf"}, "my square.dxf"},
        {{"--info", "--all-meshes", "--", "--square.dxf"}, "--square.dxf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.File);
        const ProgramRun run = RunProgram(c.Args, {.Folder = folder});
        EXPECT_EQ(run.ExitCode, 0) << HowItEnded(run) << "\n" << run.Out << run.Err;
        EXPECT_EQ(Field(run.Out, "file"), "\"" + c.File + "\"");
        EXPECT_EQ(Field(run.Out, "faces"), "2");
    }
}

// An option of the viewer before the file starts the viewer, which here finds no display: it
// says so, with the reason Qt gives, and ends.
TEST_F(ProgramInFolder, TheViewerWithItsOptionSaysWhyItHasNoDisplay) {
    const std::string file = (folder / "square.dxf").string();
    Write(file, kPolyfaceSquare);
    const ProgramRun run = RunProgram({"--all-meshes", file});
    EXPECT_EQ(run.ExitCode, 1) << HowItEnded(run);
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err, "polyvane: no display to show the viewer on; without one, use --snapshot "
                       "OUT.png FILE.dxf to draw a model or --info FILE.dxf to describe it\n"
                       "polyvane: Qt: qt.qpa.plugin: Could not find the Qt platform plugin "
                       "\"no-display-in-command-line-tests\" in \"\"\n");
}

// A failure that is not the reader's (here: memory runs out while blocks are placed) still
// gives the JSON, with the error, and exit code 1, wherever in the building of the faces and
// points the memory runs out (several limits).
TEST_F(ProgramInFolder, InfoReportsAnAllocationFailure) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers reserve more address space than the limit allows";
#endif
    // One 3DFACE quadrilateral placed 1500 x 1500 times: 4.5M faces, well over 1 GB.
    const std::string file = (folder / "array.dxf").string();
    Write(file, "0\r\nSECTION\r\n2\r\nBLOCKS\r\n0\r\nBLOCK\r\n2\r\nB\r\n"
                "10\r\n0\r\n20\r\n0\r\n30\r\n0\r\n0\r\n3DFACE\r\n"
                "10\r\n0\r\n20\r\n0\r\n30\r\n0\r\n11\r\n1\r\n21\r\n0\r\n31\r\n0\r\n"
                "12\r\n1\r\n22\r\n1\r\n32\r\n0\r\n13\r\n0\r\n23\r\n1\r\n33\r\n0\r\n"
                "0\r\nENDBLK\r\n0\r\nENDSEC\r\n0\r\nSECTION\r\n2\r\nENTITIES\r\n"
                "0\r\nINSERT\r\n2\r\nB\r\n10\r\n0\r\n20\r\n0\r\n30\r\n0\r\n"
                "70\r\n1500\r\n71\r\n1500\r\n44\r\n2\r\n45\r\n2\r\n"
                "0\r\nENDSEC\r\n0\r\nEOF\r\n");
    for (const std::uint64_t megabytes : {192, 256, 384, 640}) {
        SCOPED_TRACE(std::to_string(megabytes) + " MB");
        const ProgramRun run =
            RunProgram({"--all-meshes", "--info", file}, {.AddressSpace = megabytes << 20});
        EXPECT_EQ(run.ExitCode, 1) << HowItEnded(run) << "\n" << run.Err;
        EXPECT_EQ(run.Err, "");
        ASSERT_TRUE(IsInfoObject(run.Out));
        EXPECT_EQ(Field(run.Out, "error"), "\"Out of memory\"");
    }
}

TEST_F(ProgramInFolder, ExportWritesTheFileAndNothingElse) {
    for (const char* name : {"cube.stl", "cube.obj", "cube.PLY"}) {
        SCOPED_TRACE(name);
        const fs::path output = folder / name;
        const ProgramRun run = RunProgram({"--export", output.string(), kSamples + "/cube.dxf"});
        EXPECT_EQ(run.ExitCode, 0) << HowItEnded(run) << "\n" << run.Err;
        EXPECT_EQ(run.Out + run.Err, "");
        EXPECT_TRUE(fs::is_regular_file(output));
    }
    // 84 bytes of header and count, 50 a facet.
    EXPECT_EQ(fs::file_size(folder / "cube.stl"), 84u + 12 * 50);
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder))
        ++files;
    EXPECT_EQ(files, 3u) << "nothing left beside the files";
}

struct ExportFailure {
    std::string Name;
    std::string Output; ///< below the test's folder
    RunSettings Settings;
    std::string Reason; ///< after "polyvane: Cannot write '<output>': "
};

// A write that fails says why and leaves no file: not the file, not a part of it beside.
TEST_F(ProgramInFolder, ExportThatCannotWriteLeavesNoFile) {
    // Everyone may enter the folder and read the model; no one but root may write in "closed".
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    const std::string model = (folder / "torus.dxf").string();
    fs::copy_file(kSamples + "/torus.dxf", model);
    fs::create_directory(folder / "closed");
    fs::permissions(folder / "closed", fs::perms::owner_read | fs::perms::owner_exec |
                                           fs::perms::group_read | fs::perms::group_exec |
                                           fs::perms::others_read | fs::perms::others_exec);
    // Run as nobody from a copy in the folder: the build tree may lie where nobody may not
    // enter (a clone in a folder of `mktemp -d`, mode 700).
    const fs::path copy = folder / "polyvane";
    fs::copy_file(ProgramPath(), copy);
    const ExportFailure cases[] = {
        {"no such folder", "missing/torus.stl", {}, "No such file or directory"},
        {"no permission",
         "closed/torus.obj",
         {.Program = copy, .AsNobody = true},
         "Permission denied"},
        // The torus makes 100 kB of STL; the limit stops it on the way, as a full disk would.
        {"the file size limit", "torus.stl", {.FileSize = 20000}, "File too large"},
        {"the file size limit, PLY", "torus.ply", {.FileSize = 20000}, "File too large"},
    };
    for (const ExportFailure& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string output = (folder / c.Output).string();
        const ProgramRun run = RunProgram({"--export", output, model}, c.Settings);
        EXPECT_EQ(run.ExitCode, 1) << HowItEnded(run);
        EXPECT_EQ(run.Out, "");
        EXPECT_EQ(run.Err, "polyvane: Cannot write '" + output + "': " + c.Reason + "\n");
        for (const fs::path& f : {folder, folder / "closed"})
            for (const auto& entry : fs::directory_iterator(f))
                EXPECT_TRUE(entry.path().filename() == "torus.dxf" ||
                            entry.path().filename() == "closed" || entry.path() == copy)
                    << "left behind: " << entry.path();
    }
}

struct UsageCase {
    std::string Name;
    std::vector<std::string> Args;
    std::string Message; ///< the first line of standard error
};

void PrintTo(const UsageCase& c, std::ostream* os) {
    *os << c.Name;
}

class UsageError : public ::testing::TestWithParam<UsageCase> {};

// One line that says what is wrong, then the usage; nothing on standard output; exit 2.
TEST_P(UsageError, IsOneLineAndTheUsage) {
    const std::string usage = RunProgram({"--help"}).Out;
    const ProgramRun run = RunProgram(GetParam().Args);
    EXPECT_EQ(run.ExitCode, 2) << HowItEnded(run) << "\n" << run.Err;
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err, GetParam().Message + "\n" + usage);
}

const std::string kCube = kSamples + "/cube.dxf";

// Every bad value, missing value and misplaced option gives the same exit code, 2.
INSTANTIATE_TEST_SUITE_P(
    Options, UsageError,
    ::testing::Values(
        UsageCase{"Unknown",
                  {"--frobnicate"},
                  "polyvane: unknown option --frobnicate (a file of that name opens as "
                  "./--frobnicate)"},
        // Not an option of ours though the rest reads as one.
        UsageCase{"UnknownBeforeAFile",
                  {"--INFO", kCube},
                  "polyvane: unknown option --INFO (a file of that name opens as ./--INFO)"},
        UsageCase{"UnknownAfterAnOption",
                  {"--all-meshes", "--square.dxf"},
                  "polyvane: unknown option --square.dxf (a file of that name opens as "
                  "./--square.dxf)"},
        UsageCase{"InfoWithoutFile", {"--info"}, "polyvane: --info needs a model file"},
        UsageCase{"SnapshotWithoutModel",
                  {"--snapshot", "out.png"},
                  "polyvane: --snapshot needs a model file"},
        UsageCase{"SnapshotWithoutOutput",
                  {"--snapshot", "--all-meshes", kCube},
                  "polyvane: --snapshot needs a value (OUT.png)"},
        UsageCase{"SizeOfOneNumber",
                  {"--size", "640", "--snapshot", "out.png", kCube},
                  "polyvane: bad value for --size: 640 (WxH, each from 1 to 16384)"},
        UsageCase{"SizeOutOfRange",
                  {"--snapshot", "out.png", "--size", "0x480", kCube},
                  "polyvane: bad value for --size: 0x480 (WxH, each from 1 to 16384)"},
        UsageCase{"UnknownMode",
                  {"--snapshot", "out.png", "--mode", "shaded", kCube},
                  "polyvane: bad value for --mode: shaded (solid, wireframe, points or edges)"},
        UsageCase{"ColourOutOfRange",
                  {"--snapshot", "out.png", "--colour", "1,2,256", kCube},
                  "polyvane: bad value for --colour: 1,2,256 (R,G,B, each from 0 to 255)"},
        UsageCase{"ValueMissingAtTheEnd",
                  {"--snapshot", "out.png", "--z"},
                  "polyvane: --z needs a value (a number)"},
        UsageCase{"GivenTwice",
                  {"--all-meshes", "--info", "--all-meshes", kCube},
                  "polyvane: --all-meshes is given twice"},
        UsageCase{"TwoCommands",
                  {"--info", "--snapshot", "out.png", kCube},
                  "polyvane: --info and --snapshot cannot be used together"},
        UsageCase{"ExportOfAnUnknownKind",
                  {"--export", "out.3ds", kCube},
                  "polyvane: bad value for --export: out.3ds (OUT.stl, OUT.obj or OUT.ply)"},
        UsageCase{"ThumbnailWithoutItsSize",
                  {"--thumbnail", kCube, "out.png"},
                  "polyvane: --thumbnail needs 3 values (FILE.dxf OUT.png SIZE, SIZE from 1 to "
                  "4096)"},
        UsageCase{"OptionOfAnotherCommand",
                  {"--info", "--size", "64x48", kCube},
                  "polyvane: --size is not an option of --info"}),
    [](const ::testing::TestParamInfo<UsageCase>& info) { return info.param.Name; });

} // namespace
} // namespace pv::test
