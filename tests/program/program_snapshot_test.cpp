// `polyvane --snapshot` as a user runs it: the PNG file it leaves, read back through libpng.
#include "render_support.h"
#include "run_program.h"
#include "viewer/png_image.h"
#include "viewer/snapshot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace pv::test {
namespace {

namespace fs = std::filesystem;

constexpr TRgb kBackground{51, 153, 204};
constexpr TRgb kFacingFace{114, 162, 200}; // 120, 170, 210 lit head-on by light number 1

struct SizeCase {
    std::vector<std::string> SizeArgs;
    int Width, Height;
};

void PrintTo(const SizeCase& c, std::ostream* os) {
    *os << c.Width << 'x' << c.Height;
}

class SnapshotOfCube : public ::testing::TestWithParam<SizeCase> {
protected:
    const ScratchFolder scratch;
    const fs::path& folder = scratch.Path();
};

// The cube's front face fills the middle, facing the eye; the background shows at the corners.
TEST_P(SnapshotOfCube, WritesAPictureOfTheAskedSize) {
    const SizeCase& c = GetParam();
    const std::string output = (folder / "cube.png").string();
    std::vector<std::string> args{"--snapshot", output};
    args.insert(args.end(), c.SizeArgs.begin(), c.SizeArgs.end());
    args.push_back(std::string(POLYVANE_SAMPLES_DIR) + "/cube.dxf");

    const ProgramRun run = RunProgram(args);
    ASSERT_EQ(run.ExitCode, 0) << HowItEnded(run) << "\n" << run.Err;
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err, "");

    const TRgbImage image = ReadPng(output);
    ASSERT_EQ(image.Width, c.Width);
    ASSERT_EQ(image.Height, c.Height);
    EXPECT_TRUE(Near(kFacingFace, PixelAt(image, c.Width / 2, c.Height / 2)));
    EXPECT_EQ(PixelAt(image, 0, 0), kBackground);
    EXPECT_EQ(PixelAt(image, c.Width - 1, c.Height - 1), kBackground);
}

INSTANTIATE_TEST_SUITE_P(Sizes, SnapshotOfCube,
                         ::testing::Values(SizeCase{{}, 639, 425}, // the viewer's panel
                                           SizeCase{{"--size", "64x48"}, 64, 48},
                                           SizeCase{{"--size", "101x77"}, 101, 77}));

// The options of the view reach the snapshot as the options of RenderSnapshot.
TEST(SnapshotOptions, ViewOptionsAsTheyAreNamed) {
    const ScratchFolder scratch;
    const std::string output = (scratch.Path() / "house.png").string();
    const std::string model = std::string(POLYVANE_SAMPLES_DIR) + "/house.dxf";
    const ProgramRun run =
        RunProgram({"--snapshot", output, "--size", "200x150", "--view", "iso", "--ortho", "--fit",
                    "--pan", "0.25,-0.5", "--mode", "edges", "--z", "-12", model});
    ASSERT_EQ(run.ExitCode, 0) << HowItEnded(run) << "\n" << run.Err;
    SnapshotOptions options;
    options.File = model;
    options.Width = 200;
    options.Height = 150;
    options.View = TStandardView::Isometric;
    options.Orthographic = true;
    options.Fit = true;
    options.Pan = std::array<float, 2>{0.25f, -0.5f};
    options.Edges = true;
    options.Z = -12;
    EXPECT_TRUE(SameFrame(RenderSnapshot(options), ReadPng(output)));
}

// A square as a polyface mesh, its corners listed to face the eye: only the reading of all mesh
// entities sees it.
const char* const kPolyfaceSquare =
    "0\r\nSECTION\r\n2\r\nENTITIES\r\n0\r\nPOLYLINE\r\n70\r\n64\r\n"
    "0\r\nVERTEX\r\n10\r\n0\r\n20\r\n0\r\n70\r\n192\r\n"
    "0\r\nVERTEX\r\n10\r\n2\r\n20\r\n0\r\n70\r\n192\r\n"
    "0\r\nVERTEX\r\n10\r\n2\r\n20\r\n2\r\n70\r\n192\r\n"
    "0\r\nVERTEX\r\n10\r\n0\r\n20\r\n2\r\n70\r\n192\r\n"
    "0\r\nVERTEX\r\n70\r\n128\r\n71\r\n1\r\n72\r\n4\r\n73\r\n3\r\n74\r\n2\r\n"
    "0\r\nSEQEND\r\n0\r\nENDSEC\r\n0\r\nEOF\r\n";

// --all-meshes before --snapshot means what it means after it.
TEST(SnapshotOptions, InAnyOrder) {
    const ScratchFolder scratch;
    const fs::path& folder = scratch.Path();
    const std::string model = (folder / "square.dxf").string();
    std::ofstream(model, std::ios::binary) << kPolyfaceSquare;
    const std::string before = (folder / "before.png").string();
    const std::string after = (folder / "after.png").string();
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--all-meshes", "--size", "64x48", "--snapshot", before, model},
          std::vector<std::string>{"--snapshot", after, "--size", "64x48", "--all-meshes",
                                   model}}) {
        const ProgramRun run = RunProgram(args);
        ASSERT_EQ(run.ExitCode, 0) << HowItEnded(run) << "\n" << run.Err;
        EXPECT_EQ(run.Err, "");
    }
    const TRgbImage image = ReadPng(before);
    EXPECT_TRUE(Near(kFacingFace, PixelAt(image, 32, 24)));
    EXPECT_EQ(PixelAt(image, 0, 0), kBackground);
    EXPECT_TRUE(SameFrame(image, ReadPng(after)));
}
} // namespace
} // namespace pv::test
