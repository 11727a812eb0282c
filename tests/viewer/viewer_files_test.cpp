// Plain functions behind the window's newer parts: the status texts, the picture written
// whole or not at all, the recent-files list and the remembered window place.
#include "viewer/frame_rate.h"
#include "viewer/picture_file.h"
#include "viewer/recent_files.h"
#include "viewer/status_texts.h"
#include "viewer/window_place.h"

#include "model_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <sys/stat.h>

namespace pv {
namespace {

namespace fs = std::filesystem;

// OpeningSummary tests its flags in a fixed order. An unfinished opening is reported first, even
// when the section flag is false as well; only a complete one is told apart by section and by
// counts.
TEST(StatusTextsTest, TellsAFileWithoutEntitiesSectionFromAnEmptySection) {
    EXPECT_EQ(OpeningSummary(0, 0, true, false), "The file has no ENTITIES section");
    EXPECT_EQ(OpeningSummary(0, 0, true, true),
              "The file holds no 3DFACE entity in its ENTITIES section");
    EXPECT_EQ(OpeningSummary(12, 8, true, true), "12 faces, 8 points read");
    EXPECT_EQ(OpeningSummary(0, 0, false, false), "Opening broken off: 0 faces, 0 points read");
}

// Every readout that a drag can give is at most as long as the longest of the texts that the
// rate panel is sized for, and uses only their characters.
TEST(StatusTextsTest, WidestRateTextsCoverEveryReadout) {
    // Both decimal separators are run, because the separator is one of the characters the panel is
    // measured for.
    for (const char* separator : {".", ","}) {
        const std::vector<std::string> widest = WidestRateTexts(separator);
        std::size_t longest = 0;
        for (const std::string& text : widest)
            longest = std::max(longest, text.size());
        const double start = TimeOfDay(10, 0, 0, 0);
        // The frame counts end at the largest 32-bit signed value and the durations 1 ms short of
        // an hour. No duration is 0: a text without a colon makes find return npos, npos + 2 wraps
        // round to 1, and substr(1) throws on an empty text.
        for (const std::int32_t frames : {0, 1, 7, 30, 999, 123457, 2147483647})
            for (const int ms : {1, 3, 123, 500, 1000, 59999, 3599999}) {
                // Times are fractions of a day, and a day has 86400000 ms, so 500 ms is added as
                // 500 / 86400000.
                const std::string text =
                    FrameRateText(frames, start, start + ms / 86400000.0, separator);
                EXPECT_LE(text.size(), longest) << text;
                // Skips the colon and the blank behind it: "Frames per second : 60" leaves "60".
                // The label is cut off because its letters are not in the set checked next.
                const std::string rate = text.substr(text.find(':') + 2);
                // 'E' and '-' are allowed because very large or small rates may be written with an
                // exponent.
                EXPECT_EQ(rate.find_first_not_of(std::string("0123456789E-") + separator),
                          std::string::npos)
                    << text;
            }
    }
}

class PictureFileTest : public ::testing::Test {
protected:
    // One shade fills all 3 x 2 x 3 = 18 bytes, so two pictures of different shade differ in each
    // byte and an old file cannot pass for a new one.
    static TRgbImage Picture(std::uint8_t shade) {
        return TRgbImage{3, 2, std::vector<std::uint8_t>(18, shade)};
    }
    // Files in the folder other than `keep`.
    std::vector<std::string> Others(const std::string& keep) const {
        std::vector<std::string> names;
        // "x" need not exist; its path only serves to find the folder. The listing has no fixed
        // order, so an exact comparison suits at most one remaining name.
        for (const auto& entry : fs::directory_iterator(fs::path(files.Path("x")).parent_path()))
            if (entry.path().filename() != keep) names.push_back(entry.path().filename());
        return names;
    }
    // The test framework builds a new fixture for each test, so no test sees files left by
    // another.
    test::TempFolder files;
};

TEST_F(PictureFileTest, WritesANewFileAndReplacesAnOldOne) {
    const std::string out = files.Path("view.png");
    WritePngReplacing(out, Picture(10));
    EXPECT_EQ(ReadPng(out).Pixels, Picture(10).Pixels);
    WritePngReplacing(out, Picture(200));
    EXPECT_EQ(ReadPng(out).Pixels, Picture(200).Pixels);
    EXPECT_TRUE(Others("view.png").empty());
    // Made as any new file of the process: the umask decides, not the temporary name.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    // umask can only be read by setting it, hence the pair of calls above that puts the old value
    // back. With a mask of 022 the expected permissions are 0644.
    EXPECT_EQ(fs::status(out).permissions() & fs::perms::all, fs::perms(0666 & ~mask));
}

TEST_F(PictureFileTest, FailedWriteLeavesTheOldFileAndNoTemporary) {
    const std::string out = files.Write("view.png", "old contents");
    try {
        // The size says 3 x 2 but the pixel vector is empty, so the failure comes from the picture
        // and not from the path, which is writable.
        WritePngReplacing(out, TRgbImage{3, 2, {}}); // no pixels: nothing to write
        FAIL() << "no error";
    } catch (const ImageFileError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot write '" + out + "'");
    }
    std::ifstream in(out);
    // The whole file is compared, so a truncated or partly overwritten one would fail here too.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old contents");
    EXPECT_TRUE(Others("view.png").empty());

    for (const std::string& bad : {files.Path("no-folder/view.png"), files.Path(""), std::string()})
        EXPECT_THROW(WritePngReplacing(bad, Picture(1)), ImageFileError) << bad;
    // A folder that bears the target's name cannot be replaced by a picture. The listing below
    // shows that it survives and that no temporary file stays beside it.
    fs::create_directory(files.Path("folder.png"));
    EXPECT_THROW(WritePngReplacing(files.Path("folder.png"), Picture(1)), ImageFileError);
    EXPECT_EQ(Others("view.png"), std::vector<std::string>{"folder.png"});
}

TEST(RecentFilesTest, NewestFirstEachOnceAtMostSix) {
    using List = std::vector<std::string>;
    EXPECT_EQ(WithRecentFile({}, "/a.dxf"), (List{"/a.dxf"}));
    EXPECT_EQ(WithRecentFile({"/a.dxf", "/b.dxf"}, "/b.dxf"), (List{"/b.dxf", "/a.dxf"}));
    // A full list loses its oldest entry, "6", when "7" goes in front.
    EXPECT_EQ(WithRecentFile({"1", "2", "3", "4", "5", "6"}, "7"),
              (List{"7", "1", "2", "3", "4", "5"}));
    // Bad stored entries are dropped on the way: the empty one and the second "1" vanish, and the
    // first "1" keeps its place.
    EXPECT_EQ(WithRecentFile({"1", "", "2", "1"}, "3"), (List{"3", "1", "2"}));
    EXPECT_EQ(WithRecentFile({"1", "2"}, ""), (List{"1", "2"}));
    // The last argument replaces the usual limit of six: with 2, only "4" and "1" remain.
    EXPECT_EQ(WithRecentFile({"1", "2", "3"}, "4", 2), (List{"4", "1"}));
}

struct PlaceCase {
    // Serves as the printed value and as the test's name suffix, so it must be unique and made of
    // letters, digits or underscores.
    const char* name;
    TRect window, screen;
    int minWidth, minHeight;
    TRect placed;
};

// GoogleTest finds this overload through the argument's namespace and prints the case name instead
// of the raw bytes.
void PrintTo(const PlaceCase& c, std::ostream* os) {
    *os << c.name;
}

class PlaceWithinTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(PlaceWithinTest, BringsTheWindowOntoTheScreen) {
    const PlaceCase& c = GetParam();
    EXPECT_EQ(PlaceWithin(c.window, c.screen, c.minWidth, c.minHeight), c.placed);
}

// Rectangles are left, top, width, height. A window past the right edge moves to 1280 - 639 = 641,
// one past the bottom to 1024 - 519 = 505. One larger than the screen shrinks to it. The minimum
// is applied last: width 639 is cut to 600, then raised to 650, while height 400 already exceeds
// 300.
INSTANTIATE_TEST_SUITE_P(
    Places, PlaceWithinTest,
    ::testing::Values(
        PlaceCase{"Inside", {260, 82, 639, 519}, {0, 0, 1280, 1024}, 0, 0, {260, 82, 639, 519}},
        PlaceCase{
            "OffTheRight", {1200, 82, 639, 519}, {0, 0, 1280, 1024}, 0, 0, {641, 82, 639, 519}},
        PlaceCase{
            "AboveAndLeft", {-300, -50, 639, 519}, {0, 0, 1280, 1024}, 0, 0, {0, 0, 639, 519}},
        PlaceCase{"OnAScreenNowGone",
                  {3000, 1500, 639, 519},
                  {0, 0, 1280, 1024},
                  0,
                  0,
                  {641, 505, 639, 519}},
        PlaceCase{"LargerThanTheScreen",
                  {10, 10, 3000, 2000},
                  {0, 0, 1280, 1024},
                  0,
                  0,
                  {0, 0, 1280, 1024}},
        PlaceCase{"ScreenNotAtTheOrigin",
                  {0, 0, 639, 519},
                  {1280, 100, 1920, 1080},
                  0,
                  0,
                  {1280, 100, 639, 519}},
        PlaceCase{"MinimumWinsOverASmallScreen",
                  {0, 0, 639, 519},
                  {0, 0, 600, 400},
                  650,
                  300,
                  {0, 0, 650, 400}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace pv
