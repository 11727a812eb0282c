// Reduced frames on the headless GL surface: the reduced drawing puts the model where the full
// drawing does, with its lighting and colours; a large model's frames of input are reduced
// only while full frames are slow, and the full frame follows the release or a rest; small
// models are never reduced. A clock of the test's own times the full frames.
#include "viewer/viewer_model.h"

#include "mesh/reduced_draw.h"
#include "mesh/reduced_mesh.h"
#include "render_support.h"
#include "scene/egl_surface.h"
#include "test_models.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace pv {
namespace {

constexpr TRgb kBackground{51, 153, 204};

/// Pixels that show something other than the background.
std::size_t ModelPixels(const TRgbImage& image) {
    std::size_t n = 0;
    for (int y = 0; y < image.Height; ++y)
        for (int x = 0; x < image.Width; ++x)
            n += test::PixelAt(image, x, y) == kBackground ? 0 : 1;
    return n;
}

/// Pixels whose channels differ by more than `tolerance`.
std::size_t Differing(const TRgbImage& a, const TRgbImage& b, int tolerance) {
    std::size_t n = 0;
    for (int y = 0; y < a.Height; ++y)
        for (int x = 0; x < a.Width; ++x)
            n += test::Near(test::PixelAt(a, x, y), test::PixelAt(b, x, y), tolerance) ? 0 : 1;
    return n;
}

// --- The drawing ---------------------------------------------------------------------------

class ReducedDrawTest : public test::RenderTest {};

/// Pixels that show the model in one picture and the background in the other.
std::size_t OtherShape(const TRgbImage& a, const TRgbImage& b) {
    std::size_t n = 0;
    for (int y = 0; y < a.Height; ++y)
        for (int x = 0; x < a.Width; ++x)
            n += (test::PixelAt(a, x, y) == kBackground) != (test::PixelAt(b, x, y) == kBackground);
    return n;
}

// With room for every face, the reduced mesh is the model's own triangles: it covers the same
// pixels in every mode, and in solid mode shows the full picture but for the rounding of the
// normals and the corner GL starts each triangle at. (In the other modes an edge or point that
// two faces share is lit by the face drawn first, and the reduced mesh keeps its triangles in
// an order of its own.)
TEST_F(ReducedDrawTest, AMeshKeptWholeDrawsThePictureOfTheFaces) {
    struct Case {
        const char* Name;
        TRenderMode Mode;
        float Scale;
    };
    for (const Case& c : {Case{"solid", rmSolid, 1}, Case{"solid at scale 1.6", rmSolid, 1.6f},
                          Case{"wireframe", rmWireframe, 1}, Case{"points", rmPoints, 1}}) {
        SCOPED_TRACE(c.Name);
        Tentity e;
        e.SetColour(120, 170, 210);
        test::BuildTorus(e, 60, 40, 2.75f, 0.7f);
        // Points of another colour, each drawn in its own.
        for (std::size_t i = 0; i < e.Points.size(); i += 7)
            e.Points[i].SetColour(230, 90, 40);
        e.SetPosition(0, 0, -10);
        e.Rotation = {-55, 0, 20};
        e.RenderMode = c.Mode;
        e.ViewScale = c.Scale;
        const std::atomic<bool> stop{false};
        const TReducedMesh mesh = ReduceMesh(e, e.Faces.size(), stop);
        ASSERT_EQ(mesh.Triangles.size(), e.Faces.size());
        scene.Entities = {&e};
        const TRgbImage full = Frame();
        scene.DrawEntity = [&mesh](const Tentity& entity) { DrawReduced(entity, mesh); };
        const TRgbImage reduced = Frame();
        scene.DrawEntity = nullptr;
        scene.Entities.clear();
        const std::size_t shown = ModelPixels(full);
        EXPECT_GT(shown, c.Mode == rmPoints ? 1000u : 20000u);
        EXPECT_LE(OtherShape(full, reduced) * 100, shown); // at most 1 %
        if (c.Mode == rmSolid) {
            EXPECT_LE(Differing(full, reduced, 2) * 100, shown);
        }
    }
}

// A layer the view hides is left out of the full and the reduced drawing alike, in every
// drawing path of the full frame (solid, and the edge pass).
TEST_F(ReducedDrawTest, TheFacesOfAHiddenLayerAreLeftOutOfBothDrawings) {
    Tentity e;
    e.SetColour(120, 170, 210);
    test::BuildTorus(e, 60, 40, 2.75f, 0.7f);
    e.Layers = {{"near", {120, 170, 210}, true, true}, {"far", {120, 170, 210}, true, true}};
    // The faces of the torus's half at x < 0 on layer "far".
    for (const tface& f : e.Faces)
        e.FaceLayers.push_back(f.Vertices[0].Point->x < 0 ? 1 : 0);
    e.SetPosition(0, 0, -10);
    e.Rotation = {-55, 0, 0};
    const std::atomic<bool> stop{false};
    const TReducedMesh mesh = ReduceMesh(e, e.Faces.size() / 4, stop);
    scene.Entities = {&e};
    const auto both = [&] {
        const TRgbImage full = Frame();
        scene.DrawEntity = [&mesh](const Tentity& entity) { DrawReduced(entity, mesh); };
        const TRgbImage reduced = Frame();
        scene.DrawEntity = nullptr;
        return std::pair{full, reduced};
    };
    const auto [wholeFull, wholeReduced] = both();
    e.Layers[1].Shown = false;
    const auto [halfFull, halfReduced] = both();
    scene.Edges = true;
    const TRgbImage halfEdges = Frame();
    scene.Edges = false;
    scene.Entities.clear();

    const std::size_t whole = ModelPixels(wholeFull);
    ASSERT_GT(whole, 10000u);
    for (const TRgbImage* half : {&halfFull, &halfReduced, &halfEdges}) {
        const std::size_t shown = ModelPixels(*half);
        EXPECT_GT(shown, whole * 4 / 10);
        EXPECT_LT(shown, whole * 6 / 10);
        // Nothing in the picture's left third, which the half at x < 0 covers whole.
        std::size_t left = 0;
        for (int y = 0; y < half->Height; ++y)
            for (int x = 0; x < half->Width / 3; ++x)
                left += test::PixelAt(*half, x, y) == kBackground ? 0 : 1;
        EXPECT_EQ(left, 0u);
    }
    EXPECT_LE(OtherShape(halfFull, halfReduced) * 20, ModelPixels(halfFull)); // at most 5 %
    EXPECT_LE(OtherShape(wholeFull, wholeReduced) * 20, whole);
}

// --- The frames of the viewer -----------------------------------------------------------------

/// The viewer model with a clock of the test's own: each reading is `Tick` seconds after the
/// one before, so a full frame, read before and after, takes `Tick`; `Now` moves on as the
/// test says.
class ReducedFramesTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 160, kHeight = 120;

    void SetUp() override {
        model.Frames.Clock = [this] {
            const double t = Now;
            Now += Tick;
            return t;
        };
        model.Frames.Policy.Mode = TReduceMode::Auto;
    }

    /// Shows a torus of `faces` faces (about), placed as an opening places a model.
    void ShowTorus(int faces) {
        auto e = std::make_unique<Tentity>();
        e->SetColour(120, 170, 210);
        const int tubes = 200;
        test::BuildTorus(*e, faces / 2 / tubes, tubes, 2.75f, 0.7f);
        e->SetPosition(0, 0, -10);
        TOpening::TResult read;
        read.Entity = std::move(e);
        model.Install(std::move(read), surface, kWidth, kHeight);
        ASSERT_TRUE(surface.Ok()) << surface.Error();
    }

    TRgbImage Picture() const { return {kWidth, kHeight, surface.ReadPixels()}; }

    EglPbufferSurface surface{kWidth, kHeight};
    TViewerModel model;
    double Now = 100;
    double Tick = 0.05; ///< slower than kSlowFullFrame
};

constexpr int kLarge = 200000; // the smallest model that is reduced
// A pixel of the torus where its tube faces the eye and the light (right of the hole).
constexpr int kRingX = 141, kRingY = 60;

TEST_F(ReducedFramesTest, ADragOverASlowModelIsReducedAndTheReleaseDrawsItWhole) {
    ShowTorus(kLarge);
    ASSERT_EQ(model.Entity->Faces.size(), kReduceMinFaces);
    model.Repaint(); // the window's first frame: full, timed; the reduction starts after it
    EXPECT_FALSE(model.Frames.LastReduced());
    const TRgbImage full = Picture();
    model.Frames.WaitForMesh();
    const TReducedMesh* mesh = model.Frames.Mesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_LE(mesh->Triangles.size(), ReducedTarget(kReduceMinFaces));
    EXPECT_GE(mesh->Triangles.size(), ReducedTarget(kReduceMinFaces) * 9 / 10);

    model.MouseDown(0.5);
    model.MouseMove(ssLeft, 20, 20);
    EXPECT_TRUE(model.Frames.LastReduced());
    // The same place (no movement yet): the reduced picture covers about the model's pixels.
    const TRgbImage reduced = Picture();
    EXPECT_NEAR(static_cast<double>(ModelPixels(reduced)), static_cast<double>(ModelPixels(full)),
                0.03 * static_cast<double>(ModelPixels(full)));
    EXPECT_TRUE(test::Near(test::PixelAt(full, kRingX, kRingY),
                           test::PixelAt(reduced, kRingX, kRingY), 12));
    model.MouseMove(ssLeft, 30, 24);
    EXPECT_TRUE(model.Frames.LastReduced());
    EXPECT_EQ(model.SettleIn(), std::nullopt); // nothing due while the button is held
    EXPECT_EQ(model.Frames.ReducedCount(), 2u);

    const std::string readout = model.MouseUp(0.5 + 1.0 / 86400, ".");
    EXPECT_FALSE(model.Frames.LastReduced()); // the full frame followed at once
    EXPECT_EQ(model.FrameCount, 2);           // and is not counted
    EXPECT_EQ(readout, "Frames per second : 2");
    EXPECT_EQ(model.SettleIn(), std::nullopt);
}

TEST_F(ReducedFramesTest, AfterInputWithNoButtonTheFullFrameFollowsARest) {
    ShowTorus(kLarge);
    model.Repaint();
    model.Frames.WaitForMesh();

    model.MouseMove(0, 20, 20); // a move with no button held
    ASSERT_TRUE(model.Frames.LastReduced());
    const std::optional<double> due = model.SettleIn();
    ASSERT_TRUE(due.has_value());
    EXPECT_GT(*due, 0.0);
    EXPECT_LE(*due, kRestDelay);
    EXPECT_GT(model.Settle().value_or(0), 0.0); // not yet: nothing drawn
    EXPECT_TRUE(model.Frames.LastReduced());
    Now += kRestDelay;
    EXPECT_EQ(model.Settle(), std::nullopt);
    EXPECT_FALSE(model.Frames.LastReduced());
    EXPECT_EQ(model.FrameCount, 1);

    // The wheel and the keys are input too.
    model.Wheel(1);
    EXPECT_TRUE(model.Frames.LastReduced());
    model.Turn(TAxis::Y, 5);
    EXPECT_TRUE(model.Frames.LastReduced());
    Now += 1;
    EXPECT_EQ(model.Settle(), std::nullopt);
    EXPECT_FALSE(model.Frames.LastReduced());
    EXPECT_EQ(model.Frames.ReducedCount(), 3u);
}

// Which models and settings give reduced frames: the same drag under each.
TEST_F(ReducedFramesTest, OnlyLargeModelsWithSlowFramesOrTheModeAlwaysAreReduced) {
    struct Case {
        const char* Name;
        int Faces;
        double FullFrame; ///< seconds a full frame takes
        TReduceMode Mode;
        bool Enabled;
        bool Built;   ///< a reduced mesh is made
        bool Reduced; ///< the drag draws it
    };
    const Case cases[] = {
        {"large, slow", kLarge, 0.05, TReduceMode::Auto, true, true, true},
        {"large, fast", kLarge, 0.02, TReduceMode::Auto, true, true, false},
        {"large, slow, switched off", kLarge, 0.05, TReduceMode::Auto, false, false, false},
        {"large, slow, never", kLarge, 0.05, TReduceMode::Never, true, false, false},
        {"large, fast, always", kLarge, 0.001, TReduceMode::Always, true, true, true},
        {"small, slow", kLarge - 2000, 0.5, TReduceMode::Auto, true, false, false},
        {"small, always", kLarge - 2000, 0.5, TReduceMode::Always, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        model.Release();
        Tick = c.FullFrame;
        model.Frames.Policy.Mode = c.Mode;
        model.Frames.Policy.Enabled = c.Enabled;
        ShowTorus(c.Faces);
        model.Repaint();
        if (c.Mode != TReduceMode::Always) model.Frames.WaitForMesh();
        model.MouseDown(0.5);
        model.MouseMove(ssLeft, 20, 20); // "always" waits for the reduced mesh itself
        model.MouseMove(ssLeft, 25, 20);
        EXPECT_EQ(model.Frames.ReducedCount(), c.Reduced ? 2u : 0u);
        EXPECT_EQ(model.Frames.Mesh() != nullptr, c.Built);
        (void)model.MouseUp(0.6, ".");
        EXPECT_FALSE(model.Frames.LastReduced());
    }
}

TEST_F(ReducedFramesTest, ANewColourIsDrawnWholeUntilTheMeshIsReducedAgainInIt) {
    ShowTorus(kLarge);
    model.Repaint();
    model.Frames.WaitForMesh();
    ASSERT_NE(model.Frames.Mesh(), nullptr);

    model.ChangeColour({"51", "153", "204", "230", "90", "40"});
    EXPECT_EQ(model.Frames.Mesh(), nullptr); // made in the old colour
    model.MouseMove(0, 20, 20);
    EXPECT_FALSE(model.Frames.LastReduced());
    model.Frames.WaitForMesh();
    model.MouseMove(0, 20, 20);
    ASSERT_TRUE(model.Frames.LastReduced());
    // The reduced frame shows the new colour.
    const TRgb ring = test::PixelAt(Picture(), kRingX, kRingY);
    EXPECT_GT(int{ring.R}, 150);
    EXPECT_LT(int{ring.B}, 80);
}

TEST_F(ReducedFramesTest, ReleasingTheModelStopsItsReduction) {
    ShowTorus(kLarge);
    model.Repaint(); // the reduction starts
    model.Release(); // and is stopped before the entity goes
    EXPECT_EQ(model.Frames.Mesh(), nullptr);
    EXPECT_EQ(model.Entity, nullptr);
}

} // namespace
} // namespace pv
