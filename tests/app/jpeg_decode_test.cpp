/*
 * Decodes the picture at POLYVANE_ABOUT_JPEG and checks its format, its size and the colours of a
 * few pixels, then checks that text, empty input and a cut file each raise JpegError. The tests
 * share no state: each reads the file again where it needs it.
 */
#include "app/jpeg_decode.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

namespace pv {
namespace {

std::vector<unsigned char> ReadAboutPicture() {
    std::ifstream in(POLYVANE_ABOUT_JPEG, std::ios::binary);
    // A file that cannot be opened gives an empty vector and no error, hence the check for
    // emptiness in the first test.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Rgb {
    int r, g, b;
};

Rgb At(const TJpegPicture& image, int x, int y) {
    // Rows follow each other without padding, three bytes a pixel: (12, 42) in a picture 88 wide
    // starts at (42 * 88 + 12) * 3 = 11124. The position is not checked against the size.
    const auto* p = &image.Pixels[(static_cast<std::size_t>(y) * image.Width + x) * 3];
    return {p[0], p[1], p[2]};
}

TEST(AboutPictureTest, IsBaselineJpegOf88By72WithThreeComponents) {
    const std::vector<unsigned char> data = ReadAboutPicture();
    ASSERT_FALSE(data.empty());
    // Baseline DCT: the frame header is SOF0 (FF C0); no progressive or extended frame.
    bool sof0 = false;
    // Within compressed data an FF is followed by 00 or a restart marker, so the search can run on
    // through it.
    for (std::size_t i = 0; i + 1 < data.size(); ++i) {
        if (data[i] != 0xFF) continue;
        EXPECT_NE(data[i + 1], 0xC2) << "progressive frame";
        EXPECT_NE(data[i + 1], 0xC1) << "extended sequential frame";
        sof0 = sof0 || data[i + 1] == 0xC0;
    }
    EXPECT_TRUE(sof0);

    const TJpegPicture image = DecodeJpeg(data.data(), data.size());
    EXPECT_EQ(image.Width, 88);
    EXPECT_EQ(image.Height, 72);
    EXPECT_EQ(image.SourceComponents, 3);
    EXPECT_FALSE(image.Progressive);
    ASSERT_EQ(image.Pixels.size(), 88u * 72u * 3u);
}

TEST(AboutPictureTest, ShowsRedCubeGreenConeBlueSphereOnWhite) {
    const std::vector<unsigned char> data = ReadAboutPicture();
    const TJpegPicture image = DecodeJpeg(data.data(), data.size());
    const Rgb corner = At(image, 1, 1);
    EXPECT_GT(corner.r, 240);
    EXPECT_GT(corner.g, 240);
    EXPECT_GT(corner.b, 240);
    // Columns through the three solids, a little below the middle.
    const Rgb cube = At(image, 12, 42);
    // JPEG is lossy, so the tests ask for a clear lead of one channel instead of exact values.
    EXPECT_GT(cube.r, cube.g + 60);
    EXPECT_GT(cube.r, cube.b + 60);
    const Rgb cone = At(image, 44, 42);
    EXPECT_GT(cone.g, cone.r + 60);
    EXPECT_GT(cone.g, cone.b + 60);
    const Rgb sphere = At(image, 75, 42);
    EXPECT_GT(sphere.b, sphere.r + 60);
    EXPECT_GT(sphere.b, sphere.g + 60);
}

TEST(DecodeJpegTest, RejectsWhatIsNotJpeg) {
    const unsigned char text[] = "this is not a picture";
    EXPECT_THROW(DecodeJpeg(text, sizeof text), JpegError);
    EXPECT_THROW(DecodeJpeg(text, 0), JpegError);
    const std::vector<unsigned char> data = ReadAboutPicture();
    EXPECT_THROW(DecodeJpeg(data.data(), 40), JpegError); // cut inside the headers
}

} // namespace
} // namespace pv
