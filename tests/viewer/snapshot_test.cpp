/*
 * Renders small DXF drawings through RenderSnapshot and WriteSnapshot and checks single pixels,
 * error messages, the PNG written and whole pictures against baselines. The helpers build the
 * drawings as text, the fixture's Model saves them in a folder that lasts for one test, and a
 * SnapshotOptions names the file. Probes at the default size 639x425 rest on one scale: at
 * distance 10, a model unit in the plane z = 0 covers about 79 pixels, counted from the centre
 * pixel (319, 212). The parameterised suites derive from the same fixture, so each of their cases
 * has its own folder too.
 */
#include "render_support.h"

#include "viewer/snapshot.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace pv::test {
namespace {

namespace fs = std::filesystem;

constexpr TRgb kBackground{51, 153, 204};

/// DXF text with one 3DFACE for each list of four corners, CR LF line ends.
std::string DxfOf(const std::vector<std::array<TVec3, 4>>& faces) {
    std::ostringstream out;
    out << "0\r\nSECTION\r\n2\r\nENTITIES\r\n";
    for (const auto& f : faces) {
        out << "0\r\n3DFACE\r\n8\r\n0\r\n";
        // Corner i takes the codes 10 + i, 20 + i and 30 + i for x, y and z: the second corner of
        // SquareDxf, (-1, 1, 0), goes out under 11, 21 and 31.
        for (int i = 0; i < 4; ++i)
            out << 10 + i << "\r\n"
                << f[i].x << "\r\n"
                << 20 + i << "\r\n"
                << f[i].y << "\r\n"
                << 30 + i << "\r\n"
                << f[i].z << "\r\n";
    }
    out << "0\r\nENDSEC\r\n0\r\nEOF\r\n";
    return out.str();
}

/// A square of side 2 in the plane z = 0, its corners clockwise seen from +z: the viewer
/// shows it from that side.
std::string SquareDxf() {
    return DxfOf({{{{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}}}});
}

/// A torus of rings x tubes quadrilaterals about the z axis, seen from outside.
std::string TorusDxf(int rings, int tubes, double ringRadius, double tubeRadius) {
    // The remainders make the last ring and tube reuse the very corners of the first: with 24
    // rings, i = 24 gives u = 0 and not 2 pi, whose rounded sine is not quite 0, so the surface
    // closes exactly.
    auto at = [&](int i, int j) {
        const double u = 2 * std::numbers::pi * (i % rings) / rings;
        const double v = 2 * std::numbers::pi * (j % tubes) / tubes;
        const double r = ringRadius + tubeRadius * std::cos(v);
        return TVec3{static_cast<float>(r * std::cos(u)), static_cast<float>(r * std::sin(u)),
                     static_cast<float>(tubeRadius * std::sin(v))};
    };
    std::vector<std::array<TVec3, 4>> faces;
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < tubes; ++j)
            faces.push_back({at(i, j + 1), at(i + 1, j + 1), at(i + 1, j), at(i, j)});
    return DxfOf(faces);
}

class SnapshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A folder of its own, made by mkdtemp: a test's name may hold a '/' (parameterised
        // tests), which would nest folders that removing the leaf leaves behind.
        std::string pattern = (fs::temp_directory_path() / "polyvane-snapshot-XXXXXX").string();
        // mkdtemp overwrites the six X in place, so pattern holds the real folder name only after
        // this call. A failure here keeps the test body from running.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string Model(const std::string& name, const std::string& text) {
        const fs::path file = dir / name;
        // The unnamed stream is closed at the end of this statement, so the text is on disk before
        // the path is handed out. Binary mode leaves the CR LF line ends as they are.
        std::ofstream(file, std::ios::binary) << text;
        return file.string();
    }

    fs::path dir;
};

TEST_F(SnapshotTest, OpensTheModelAsTheViewerDoes) {
    SnapshotOptions options;
    options.File = Model("square.dxf", SquareDxf());
    const TRgbImage image = RenderSnapshot(options);
    ASSERT_EQ(image.Width, 639);
    ASSERT_EQ(image.Height, 425);
    EXPECT_EQ(PixelAt(image, 0, 0), kBackground);
    EXPECT_TRUE(Near({114, 162, 200}, PixelAt(image, 319, 212)));
    // Side 2 at distance 10: 79 pixels from the centre to an edge.
    EXPECT_TRUE(Near({114, 162, 200}, PixelAt(image, 319, 212 - 76)));
    // Three pixels beyond the edge, as the probe before is three pixels inside it, so the pair
    // pins the scale and leaves room for rounding.
    EXPECT_EQ(PixelAt(image, 319, 212 - 82), kBackground);
}

// Two squares: the left one on layer Left in red (index 1), the right one on layer Right in
// green (index 3).
std::string TwoLayersDxf() {
    std::string text = "0\r\nSECTION\r\n2\r\nENTITIES\r\n";
    // Code 62 gives the face a colour index of its own. The corners run clockwise from (x0, -1),
    // so the square faces the viewer as SquareDxf's does.
    const auto square = [&](const char* layer, int colour, float x0) {
        text += "0\r\n3DFACE\r\n8\r\n" + std::string(layer) + "\r\n62\r\n" +
                std::to_string(colour) + "\r\n";
        const float xs[4] = {x0, x0, x0 + 2, x0 + 2}, ys[4] = {-1, 1, 1, -1};
        for (int i = 0; i < 4; ++i)
            text += std::to_string(10 + i) + "\r\n" + std::to_string(xs[i]) + "\r\n" +
                    std::to_string(20 + i) + "\r\n" + std::to_string(ys[i]) + "\r\n" +
                    std::to_string(30 + i) + "\r\n0\r\n";
    };
    // The squares span x from -3 to -1 and from 1 to 3. Their centres lie 2 units, or 158 pixels,
    // either side of the view's centre, and the centre itself stays open.
    square("Left", 1, -3);
    square("Right", 3, 1);
    return text + "0\r\nENDSEC\r\n0\r\nEOF\r\n";
}

bool Reddish(const TRgb& c) {
    // The wide limits allow for shading. Neither the default model colour (114, 162, 200) nor the
    // background passes this test or Greenish.
    return c.R > 100 && c.G < 60 && c.B < 60;
}
bool Greenish(const TRgb& c) {
    return c.G > 100 && c.R < 60 && c.B < 60;
}

// The drawing's colours paint each square in its own colour; a layer left out is not drawn,
// and a fit frames what is left.
TEST_F(SnapshotTest, DrawingColoursAndLayersLeftOut) {
    SnapshotOptions options;
    options.File = Model("two.dxf", TwoLayersDxf());
    const int left = 319 - 158, right = 319 + 158, middle = 212;
    const TRgbImage plain = RenderSnapshot(options);
    EXPECT_FALSE(Reddish(PixelAt(plain, left, middle)));
    EXPECT_FALSE(Greenish(PixelAt(plain, right, middle)));

    // The same options object goes on through the test, so this stays set for the layer and fit
    // checks below.
    options.DrawingColours = true;
    const TRgbImage coloured = RenderSnapshot(options);
    EXPECT_TRUE(Reddish(PixelAt(coloured, left, middle)));
    EXPECT_TRUE(Greenish(PixelAt(coloured, right, middle)));

    // The drawing spells this layer Left: names match whatever their case.
    options.LayersOff = {"left"};
    const TRgbImage without = RenderSnapshot(options);
    EXPECT_EQ(PixelAt(without, left, middle), kBackground);
    EXPECT_TRUE(Greenish(PixelAt(without, right, middle)));
    // Unfitted, the centre pixel falls in the gap between the squares; it turns green only if the
    // fit ignores the layer left out.
    options.Fit = true;
    const TRgbImage fitted = RenderSnapshot(options);
    EXPECT_TRUE(Greenish(PixelAt(fitted, 319, middle))); // the green square alone, centred

    // A name that no layer of the drawing bears is an error, not an empty choice.
    options.LayersOff = {"Roof"};
    EXPECT_THROW(RenderSnapshot(options), PvError);
}

// With the drawing's colours, a layer the drawing switches off is not drawn, as the window
// starts it hidden; without them it is drawn, as every layer is.
TEST_F(SnapshotTest, WithTheDrawingsColoursALayerSwitchedOffIsLeftOut) {
    // The negative colour number -3 marks layer Right as switched off. The faces carry their own
    // code 62, so the table changes only whether they show, not their colour.
    const std::string table = "0\r\nSECTION\r\n2\r\nTABLES\r\n0\r\nTABLE\r\n2\r\nLAYER\r\n"
                              "0\r\nLAYER\r\n2\r\nRight\r\n70\r\n0\r\n62\r\n-3\r\n"
                              "0\r\nENDTAB\r\n0\r\nENDSEC\r\n";
    SnapshotOptions options;
    options.File = Model("off.dxf", table + TwoLayersDxf());
    const int left = 319 - 158, right = 319 + 158, middle = 212;
    EXPECT_NE(PixelAt(RenderSnapshot(options), right, middle), kBackground);
    options.DrawingColours = true;
    const TRgbImage coloured = RenderSnapshot(options);
    EXPECT_TRUE(Reddish(PixelAt(coloured, left, middle)));
    EXPECT_EQ(PixelAt(coloured, right, middle), kBackground);
}

// One option changed from the defaults, and the one pixel that proves it.
struct OptionCase {
    std::string Name;
    // A plain function pointer, so the lambdas in the table must capture nothing.
    void (*Set)(SnapshotOptions&);
    int X, Y;   ///< probe
    TRgb Shown; ///< within 1
};

void PrintTo(const OptionCase& c, std::ostream* os) {
    *os << c.Name;
}

class SnapshotOptionTest : public SnapshotTest, public ::testing::WithParamInterface<OptionCase> {};

TEST_P(SnapshotOptionTest, AppliesTheOption) {
    SnapshotOptions options;
    options.File = Model("square.dxf", SquareDxf());
    // Runs after File is set, on options otherwise at their defaults, so a case shows the effect
    // of its own change alone.
    GetParam().Set(options);
    const TRgbImage image = RenderSnapshot(options);
    EXPECT_TRUE(Near(GetParam().Shown, PixelAt(image, GetParam().X, GetParam().Y)));
}

// The edge of the square lies about 40 pixels from the centre at Z = -20 and 159 at Z = -5, so the
// probe at 60 falls outside and the one at 150 inside. The wireframe and points probe (349, 202)
// is 30 right of and 10 above the centre: clear of the outline, the corners and both diagonals.
INSTANTIATE_TEST_SUITE_P(
    Options, SnapshotOptionTest,
    ::testing::Values(OptionCase{"Background",
                                 [](SnapshotOptions& o) {
                                     o.Background = TRgb{255, 0, 0};
                                 },
                                 0,
                                 0,
                                 {255, 0, 0}},
                      OptionCase{"BackgroundKeepsTheModel",
                                 [](SnapshotOptions& o) {
                                     o.Background = TRgb{0, 0, 0};
                                 },
                                 319,
                                 212,
                                 {114, 162, 200}},
                      OptionCase{"Colour",
                                 [](SnapshotOptions& o) {
                                     // White shows the shading factor of a face square to the eye:
                                     // 255 x (0.7 + 0.25) = 242.25, seen as 242.
                                     o.Colour = TRgb{255, 255, 255};
                                 },
                                 319,
                                 212,
                                 {242, 242, 242}},
                      OptionCase{"TurnedAwayIsCulled",
                                 [](SnapshotOptions& o) {
                                     // Half a turn about y brings the back of the square to the
                                     // eye; the background at its centre shows that back faces are
                                     // not drawn.
                                     o.Rotation = {0, 180, 0};
                                 },
                                 319, 212, kBackground},
                      OptionCase{"TiltedFaceIsDarker",
                                 [](SnapshotOptions& o) {
                                     o.Rotation = {60, 0, 0};
                                 },
                                 319,
                                 212,
                                 {99, 140, 173}}, // 0.7 + 0.25 x cos 60
                      OptionCase{"FartherIsSmaller", [](SnapshotOptions& o) { o.Z = -20; }, 319,
                                 212 - 60, kBackground},
                      OptionCase{"NearerIsLarger",
                                 [](SnapshotOptions& o) { o.Z = -5; },
                                 319,
                                 212 - 150,
                                 {114, 162, 200}},
                      OptionCase{"WireframeLeavesTheInsideOpen",
                                 [](SnapshotOptions& o) { o.Mode = rmWireframe; }, 349, 202,
                                 kBackground},
                      OptionCase{"PointsLeaveTheInsideOpen",
                                 [](SnapshotOptions& o) { o.Mode = rmPoints; }, 349, 202,
                                 kBackground},
                      OptionCase{"Size",
                                 [](SnapshotOptions& o) {
                                     o.Width = 100;
                                     o.Height = 60;
                                 },
                                 50,
                                 30,
                                 {114, 162, 200}}),
    [](const auto& info) { return info.param.Name; });

TEST_F(SnapshotTest, WritesThePictureAsPng) {
    SnapshotOptions options;
    options.File = Model("torus.dxf", TorusDxf(24, 12, 2, 0.8));
    options.Rotation = {30, 20, 0};
    options.Width = 200;
    options.Height = 150;
    options.Output = (dir / "out.png").string();
    WriteSnapshot(options);
    const TRgbImage written = ReadPng(options.Output);
    // PNG keeps pixels exactly, so the file read back must match a second rendering of the same
    // options.
    EXPECT_TRUE(SameFrame(RenderSnapshot(options), written));
}

TEST_F(SnapshotTest, ReportsEveryFailureWithItsMessage) {
    auto message = [](const SnapshotOptions& o) -> std::string {
        try {
            // Only PvError is turned into text; an exception of another type escapes and fails the
            // test.
            WriteSnapshot(o);
        } catch (const PvError& e) {
            return e.what();
        }
        return "no error";
    };
    SnapshotOptions o;
    o.File = (dir / "missing.dxf").string();
    o.Output = (dir / "out.png").string();
    EXPECT_EQ(message(o), "File not found");
    EXPECT_FALSE(fs::exists(o.Output));

    o.File = Model("square.dxf", SquareDxf());
    // Each pair breaks one bound on one side: zero, negative, or one past 16384. The file is valid
    // here, so the size alone is at fault.
    for (auto [w, h] : {std::pair{0, 10}, {10, 0}, {-5, 10}, {16385, 10}, {10, 16385}}) {
        o.Width = w;
        o.Height = h;
        EXPECT_EQ(message(o), "Snapshot size must be from 1x1 to 16384x16384") << w << "x" << h;
    }
    // The smallest size allowed must pass; it also stays set, so that the checks below meet no
    // size error.
    o.Width = 1;
    o.Height = 1;
    EXPECT_EQ(message(o), "no error");

    o.Output = (dir / "no-such-folder" / "out.png").string();
    EXPECT_EQ(message(o), "Cannot write '" + o.Output + "'");

    // The group code holds a letter O in place of a zero. Output still names the missing folder,
    // so getting this message shows that the drawing is read before the picture is written.
    o.File = Model("bad.dxf", "0\r\nSECTION\r\n2\r\nENTITIES\r\n1O\r\nx\r\n");
    EXPECT_EQ(message(o), "'1O' is not a valid integer value");
}

// Whole pictures, against baselines checked by eye once.
struct BaselineCase {
    // Names both the test case and the baseline picture, so renaming a case needs its baseline
    // renamed as well.
    std::string Name;
    TRenderMode Mode;
    TVec3 Rotation;
    // Left empty, as in torus_solid, these keep the default colours.
    std::optional<TRgb> Background, Colour;
};

void PrintTo(const BaselineCase& c, std::ostream* os) {
    *os << c.Name;
}

class SnapshotBaselineTest : public SnapshotTest,
                             public ::testing::WithParamInterface<BaselineCase> {};

TEST_P(SnapshotBaselineTest, MatchesTheBaseline) {
    SnapshotOptions options;
    // A finer torus than the PNG test's, 40 x 16 faces; changing its shape or the picture size
    // below makes the baselines stale.
    options.File = Model("torus.dxf", TorusDxf(40, 16, 2, 0.8));
    options.Width = 320;
    options.Height = 212;
    options.Mode = GetParam().Mode;
    options.Rotation = GetParam().Rotation;
    options.Background = GetParam().Background;
    options.Colour = GetParam().Colour;
    EXPECT_TRUE(MatchesBaseline(RenderSnapshot(options), GetParam().Name));
}

INSTANTIATE_TEST_SUITE_P(
    Torus, SnapshotBaselineTest,
    ::testing::Values(
        BaselineCase{"torus_solid", rmSolid, {30, 20, 0}, {}, {}},
        BaselineCase{
            "torus_wireframe", rmWireframe, {-60, 0, 30}, TRgb{0, 0, 0}, TRgb{255, 220, 0}},
        BaselineCase{"torus_points", rmPoints, {-40, 0, 20}, TRgb{0, 0, 0}, TRgb{255, 255, 255}}),
    [](const auto& info) { return info.param.Name; });

} // namespace
} // namespace pv::test
