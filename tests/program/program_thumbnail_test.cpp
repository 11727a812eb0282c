// `polyvane --thumbnail` as a file manager runs it: a square picture with a transparent
// background, or, for a file too large or too slow to draw, exit code 1 and no picture.
#include "run_program.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace pv::test {
namespace {

namespace fs = std::filesystem;

const std::string kSamples = POLYVANE_SAMPLES_DIR;

// Pixels holds four bytes a pixel, row after row from the top with no padding. Width and Height
// stay 0 unless the whole read succeeds, so a check of the size also catches a failed read.
struct RgbaPicture {
    int Width = 0, Height = 0;
    // Whether the file itself stores alpha. The pixels can't tell: libpng fills in 255 for a file
    // without it.
    bool HadAlpha = false;
    std::vector<std::uint8_t> Pixels;
    // Points at the red byte of a pixel; index 3 from there is its alpha. In a picture 64 wide,
    // (63, 1) starts at byte (1 * 64 + 63) * 4 = 508. The range isn't checked, so callers assert
    // the size first.
    const std::uint8_t* At(int x, int y) const {
        return &Pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(Width) +
                        static_cast<std::size_t>(x)) *
                       4];
    }
};

// The picture through libpng, as RGBA; empty when it is no PNG.
RgbaPicture ReadRgba(const fs::path& file) {
    RgbaPicture picture;
    png_image png{};
    // libpng refuses the structure unless the version is set before the first call.
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&png, file.c_str()) == 0) return picture;
    // Must be read here: the next assignment replaces the file's format with the one asked for.
    picture.HadAlpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    png.format = PNG_FORMAT_RGBA;
    // The size depends on the format just set: 64 x 64 in RGBA takes 16384 bytes.
    picture.Pixels.resize(PNG_IMAGE_SIZE(png));
    // A row stride of 0 means rows packed without gaps, which At relies on. No background colour
    // is needed, since the alpha is kept.
    if (png_image_finish_read(&png, nullptr, picture.Pixels.data(), 0, nullptr) == 0) {
        png_image_free(&png);
        return {};
    }
    picture.Width = static_cast<int>(png.width);
    picture.Height = static_cast<int>(png.height);
    return picture;
}

// Sorted because a directory is listed in no particular order, and the tests compare whole lists.
std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class Thumbnail : public ::testing::Test {
protected:
    const ScratchFolder scratch;
    // Refers into scratch, so it must be declared after it.
    const fs::path& folder = scratch.Path();
};

TEST_F(Thumbnail, SamplesGiveASquareOnATransparentBackground) {
    for (const char* sample : {"cube", "torus", "house"})
        for (const int size : {64, 128}) {
            SCOPED_TRACE(std::string(sample) + " at " + std::to_string(size));
            // Both sizes write to the same name, so the second run also has to replace an existing
            // picture.
            const fs::path output = folder / (std::string(sample) + ".png");
            const ProgramRun run = RunProgram({"--thumbnail", kSamples + "/" + sample + ".dxf",
                                               output.string(), std::to_string(size)});
            ASSERT_EQ(run.ExitCode, 0) << HowItEnded(run) << "\n" << run.Err;
            EXPECT_EQ(run.Out + run.Err, "");
            const RgbaPicture picture = ReadRgba(output);
            // These two stop the test on a wrong or unreadable picture, before At could index
            // outside Pixels.
            ASSERT_EQ(picture.Width, size);
            ASSERT_EQ(picture.Height, size);
            EXPECT_TRUE(picture.HadAlpha);
            for (const auto& [x, y] : {std::pair{0, 0}, std::pair{size - 1, 0},
                                       std::pair{0, size - 1}, std::pair{size - 1, size - 1}})
                EXPECT_EQ(picture.At(x, y)[3], 0) << "corner " << x << ", " << y;
            // The fitted model covers much of the square, opaque, and nothing is half seen.
            int opaque = 0;
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x) {
                    const std::uint8_t alpha = picture.At(x, y)[3];
                    EXPECT_TRUE(alpha == 0 || alpha == 255) << x << ", " << y;
                    opaque += alpha == 255 ? 1 : 0;
                }
            // More than a fifth: at 64 the division gives 819, so at least 820 opaque pixels.
            EXPECT_GT(opaque, size * size / 5);
        }
    // The exact list also shows that no temporary file was left beside the pictures.
    EXPECT_EQ(Names(folder), (std::vector<std::string>{"cube.png", "house.png", "torus.png"}));
}

struct GiveUpCase {
    std::string Name;
    std::vector<std::string> Options;
    std::string Message; ///< after "polyvane: "
};

// A model too large to read, or too slow: exit 1 with the reason, and no picture, not even
// a part of one beside.
TEST_F(Thumbnail, GivesUpOnAHostileModel) {
    const fs::path cube = folder / "cube.dxf";
    fs::copy_file(kSamples + "/cube.dxf", cube);
    // One 3DFACE quadrilateral placed 3000 x 3000 times: 18M faces, many seconds of reading.
    const fs::path array = folder / "array.dxf";
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the program reads it.
    std::ofstream(array, std::ios::binary)
        << "0\r\nSECTION\r\n2\r\nBLOCKS\r\n0\r\nBLOCK\r\n2\r\nB\r\n10\r\n0\r\n20\r\n0\r\n30\r\n0\r"
           "\n"
           "0\r\n3DFACE\r\n10\r\n0\r\n20\r\n0\r\n30\r\n0\r\n11\r\n1\r\n21\r\n0\r\n31\r\n0\r\n"
           "12\r\n1\r\n22\r\n1\r\n32\r\n0\r\n13\r\n0\r\n23\r\n1\r\n33\r\n0\r\n"
           "0\r\nENDBLK\r\n0\r\nENDSEC\r\n0\r\nSECTION\r\n2\r\nENTITIES\r\n"
           "0\r\nINSERT\r\n2\r\nB\r\n10\r\n0\r\n20\r\n0\r\n30\r\n0\r\n70\r\n3000\r\n71\r\n3000\r\n"
           "44\r\n2\r\n45\r\n2\r\n0\r\nENDSEC\r\n0\r\nEOF\r\n";
    // The two cases also put the limiting option once after --thumbnail and its values and once
    // before. The first works only while cube.dxf is larger than 700 bytes.
    const GiveUpCase cases[] = {
        {"larger than --max-input",
         {"--thumbnail", cube.string(), (folder / "out.png").string(), "128", "--max-input", "700"},
         "'" + cube.string() + "' is larger than 700 bytes"},
        {"slower than --time-limit",
         {"--time-limit", "0.5", "--thumbnail", array.string(), (folder / "out.png").string(),
          "128"},
         "Gave up after 0.5 seconds"},
    };
    for (const GiveUpCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const ProgramRun run = RunProgram(c.Options);
        EXPECT_EQ(run.ExitCode, 1) << HowItEnded(run);
        EXPECT_EQ(run.Out, "");
        EXPECT_EQ(run.Err, "polyvane: " + c.Message + "\n");
        // Only the two inputs may remain. The captured output of the run lies in a scratch folder
        // of its own and doesn't show up here.
        EXPECT_EQ(Names(folder), (std::vector<std::string>{"array.dxf", "cube.dxf"}));
    }
}

} // namespace
} // namespace pv::test
