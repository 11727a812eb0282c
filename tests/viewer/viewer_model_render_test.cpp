// The viewer model on the headless GL surface: a complete opening, repaints that follow the
// view's size (a view 0 pixels high counts as 1), the view commands, a model put in place of
// the shown one, and the picture of the view.
#include "viewer/viewer_model.h"

#include "scene/egl_surface.h"
#include "viewer/model_load.h"
#include "viewer/snapshot.h"
#include "viewer/view_fit.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>

namespace pv {
namespace {

std::array<GLint, 4> Viewport() {
    std::array<GLint, 4> viewport{};
    glGetIntegerv(GL_VIEWPORT, viewport.data());
    return viewport;
}

TEST(ViewerModelRenderTest, OpeningAttachesTheSceneAndDrivesTheModel) {
    EglPbufferSurface surface(64, 48);
    TViewerModel model;
    model.Open(POLYVANE_SAMPLES_DIR "/cube.dxf", surface, 64, 48);
    ASSERT_TRUE(surface.Ok()) << surface.Error();
    ASSERT_TRUE(model.Scene->Active);
    EXPECT_EQ(model.Scene->Window, &surface);
    EXPECT_EQ(model.Scene->Entities, (std::vector<Tentity*>{model.Entity.get()}));
    EXPECT_EQ(model.Scene->Lights, (std::vector<Tlight*>{model.Light.get()}));
    EXPECT_EQ(model.Light->LightId, 0x4000u);
    ASSERT_NE(model.Manipulator, nullptr);
    EXPECT_EQ(model.Manipulator->Target, model.Entity.get());
    const float scales[6] = {1, 1, 0.1f, 1, 1, 1};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(model.Manipulator->Scales[i], scales[i]);
    EXPECT_EQ(model.Entity->Position, (TVec3{0, 0, -10}));
    EXPECT_EQ(Viewport(), (std::array<GLint, 4>{0, 0, 64, 48}));

    model.Repaint();
    const std::vector<std::uint8_t> pixels = surface.ReadPixels();
    const std::size_t centre = (24u * 64u + 32u) * 3u;
    EXPECT_NEAR(pixels[centre], 114, 3);
    EXPECT_NEAR(pixels[centre + 1], 162, 3);
    EXPECT_NEAR(pixels[centre + 2], 200, 3);
    EXPECT_EQ(model.FrameCount, 0);

    model.MouseDown(0.5);
    model.MouseMove(ssLeft, 10, 10);
    model.MouseMove(ssLeft, 15, 10);
    EXPECT_EQ(model.Entity->Rotation.z, 5.0f);
    EXPECT_EQ(model.FrameCount, 2);

    model.Release();
    EXPECT_EQ(model.Scene, nullptr);
    EXPECT_EQ(model.Manipulator, nullptr);
}

TEST(ViewerModelRenderTest, ViewChangesSetTheViewAreaAndCountNoFrame) {
    EglPbufferSurface surface(64, 48);
    TViewerModel model;
    model.Open(POLYVANE_SAMPLES_DIR "/cube.dxf", surface, 64, 0);
    EXPECT_EQ(Viewport(), (std::array<GLint, 4>{0, 0, 64, 1}));
    model.ViewChanged(32, 24);
    EXPECT_EQ(Viewport(), (std::array<GLint, 4>{0, 0, 32, 24}));
    model.ViewChanged(40, 0);
    EXPECT_EQ(Viewport(), (std::array<GLint, 4>{0, 0, 40, 1}));
    EXPECT_EQ(model.FrameCount, 0);
}

// The view commands on a model opened completely, each with one uncounted frame.
class ViewCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        model.Open(POLYVANE_SAMPLES_DIR "/house.dxf", surface, 64, 48);
        ASSERT_TRUE(model.HasManipulator());
        entity = model.Entity.get();
    }
    Tentity& Shown() { return *model.Entity; }

    EglPbufferSurface surface{64, 48};
    TViewerModel model;
    Tentity* entity = nullptr;
};

TEST_F(ViewCommandTest, WheelStepsMoveByTenPixelsOfARightDrag) {
    model.Wheel(1);
    EXPECT_EQ(Shown().Position.z, -9.0f);
    model.Wheel(-3);
    EXPECT_EQ(Shown().Position.z, -12.0f);
    // The same distance as a right-button drag of 10 pixels downwards.
    EglPbufferSurface other(64, 48); // outlives the model attached to it
    TViewerModel dragged;
    dragged.Open(POLYVANE_SAMPLES_DIR "/house.dxf", other, 64, 48);
    dragged.MouseMove(ssRight, 5, 20);
    dragged.MouseMove(ssRight, 5, 30);
    EXPECT_EQ(dragged.Entity->Position.z, -9.0f);
    EXPECT_EQ(model.FrameCount, 0);
}

TEST_F(ViewCommandTest, KeysTurnAndMove) {
    model.Turn(TAxis::X, -5);
    model.Turn(TAxis::Y, 5);
    model.Turn(TAxis::Y, 5);
    model.Turn(TAxis::Z, -5);
    EXPECT_EQ(Shown().Rotation, (TVec3{-5, 10, -5}));
    model.MoveNearer(1);
    EXPECT_EQ(Shown().Position.z, -9.0f);
    model.MoveNearer(-2);
    EXPECT_EQ(Shown().Position.z, -11.0f);
    EXPECT_EQ(model.FrameCount, 0);
}

// Each block slot holds the keys of one axis (the button named after it) and the depth.
struct BlockCase {
    int Slot;
    TVec3 Rotation; ///< after one +5 turn about each axis
    float Z;        ///< after one wheel step and one key step nearer
};

class ViewCommandBlockTest : public ViewCommandTest,
                             public ::testing::WithParamInterface<BlockCase> {};

TEST_P(ViewCommandBlockTest, SlotHoldsItsMovement) {
    model.SetBlocked(GetParam().Slot, true);
    for (TAxis axis : {TAxis::X, TAxis::Y, TAxis::Z})
        model.Turn(axis, 5);
    model.Wheel(1);
    model.MoveNearer(1);
    EXPECT_EQ(Shown().Rotation, GetParam().Rotation);
    EXPECT_EQ(Shown().Position.z, GetParam().Z);
}

INSTANTIATE_TEST_SUITE_P(Slots, ViewCommandBlockTest,
                         ::testing::Values(BlockCase{msRotationZ, {5, 5, 0}, -8},    // "rX"
                                           BlockCase{msRotationX, {0, 5, 5}, -8},    // "rY"
                                           BlockCase{msRotationY, {5, 0, 5}, -8},    // "rZ"
                                           BlockCase{msPositionZ, {5, 5, 5}, -10})); // "Z"

TEST_F(ViewCommandTest, FitScalesTheModelAndResetUndoesIt) {
    model.Turn(TAxis::X, 30);
    model.Wheel(4);
    model.FitInView(64, 48);
    const TFit expected = FitInView(Shown(), TProjectionShape{64, 48});
    EXPECT_EQ(Shown().ViewScale, expected.Scale);
    EXPECT_NE(Shown().ViewScale, 1.0f);
    EXPECT_EQ(Shown().Position, expected.Position);
    EXPECT_EQ(Shown().Rotation, (TVec3{30, 0, 0})); // fitting does not turn
    model.ResetView();
    EXPECT_EQ(Shown().ViewScale, 1.0f);
    EXPECT_EQ(Shown().Rotation, (TVec3{0, 0, 0}));
    EXPECT_EQ(Shown().Position, (TVec3{0, 0, -10}));
    EXPECT_EQ(model.FrameCount, 0);
}

// A fitted model is drawn larger or smaller, lit as at scale 1: a face towards the eye shows
// 0.95 of its colour.
TEST(ViewCommandLightTest, FittedModelIsLitAsAtScaleOne) {
    EglPbufferSurface surface(64, 48);
    TViewerModel model;
    model.Open(POLYVANE_SAMPLES_DIR "/cube.dxf", surface, 64, 48);
    model.FitInView(64, 48);
    ASSERT_GT(model.Entity->ViewScale, 1.2f);
    const TRgbImage picture = model.Picture(64, 48);
    const std::size_t centre = (24u * 64u + 32u) * 3u;
    EXPECT_NEAR(picture.Pixels[centre], 114, 3);
    EXPECT_NEAR(picture.Pixels[centre + 1], 162, 3);
    EXPECT_NEAR(picture.Pixels[centre + 2], 200, 3);
    // Larger on the screen: the front face reaches further from the centre than at scale 1
    // (side 2 at distance 9: 0.41 of the height, 10 of the 24 pixels above the centre).
    const std::size_t high = (24u - 13u) * 64u * 3u + 32u * 3u;
    EXPECT_NEAR(picture.Pixels[high], 114, 3);
}

// A drag in progress goes on from what a command set, instead of undoing it.
TEST_F(ViewCommandTest, DragInProgressContinuesFromACommand) {
    model.MouseMove(ssLeft | ssRight, 10, 10); // both drags start here
    model.MouseMove(ssLeft | ssRight, 12, 10);
    EXPECT_EQ(Shown().Rotation, (TVec3{0, 2, 2}));
    model.Turn(TAxis::X, 5);
    model.Turn(TAxis::Z, 5);
    model.Wheel(1);
    model.MouseMove(ssLeft | ssRight, 13, 10);
    EXPECT_EQ(Shown().Rotation, (TVec3{5, 3, 8}));
    EXPECT_EQ(Shown().Position.z, -9.0f);
    model.ResetView();
    model.MouseMove(ssLeft | ssRight, 14, 11);
    EXPECT_EQ(Shown().Rotation, (TVec3{1, 1, 1}));
    EXPECT_FLOAT_EQ(Shown().Position.z, -9.9f);
    // A command that changes the depth alone: the next move at the same place keeps it.
    model.FitInView(64, 48);
    model.MouseMove(ssLeft | ssRight, 14, 11);
    EXPECT_EQ(Shown().Rotation, (TVec3{1, 1, 1}));
    EXPECT_EQ(Shown().Position.z, -10.0f);
}

TEST_F(ViewCommandTest, NothingWithoutAManipulator) {
    EglPbufferSurface other(8, 8);
    TViewerModel broken;
    EXPECT_ANY_THROW(broken.Open(POLYVANE_SAMPLES_DIR "/missing.dxf", other, 8, 8));
    broken.Wheel(1);
    broken.Turn(TAxis::X, 5);
    broken.MoveNearer(1);
    broken.FitInView(8, 8);
    broken.ResetView();
    EXPECT_EQ(broken.Entity->Position, (TVec3{0, 0, 0}));
    EXPECT_EQ(broken.Entity->Rotation, (TVec3{0, 0, 0}));
    EXPECT_EQ(broken.Entity->ViewScale, 1.0f);
    EXPECT_FALSE(broken.ReplaceEntity(std::make_unique<Tentity>()));
    EXPECT_THROW(broken.Picture(8, 8), std::logic_error);
}

TEST_F(ViewCommandTest, ReplacedEntityKeepsTheView) {
    model.Turn(TAxis::Y, 40);
    model.FitInView(64, 48);
    model.SetRenderMode(rmWireframe);
    model.ChangeColour({"255", "0", "0", "10", "20", "30"});
    model.SetBlocked(msRotationZ, true);
    const TViewState before = model.ViewState();

    auto fresh = std::make_unique<Tentity>();
    LoadModel(*fresh, POLYVANE_SAMPLES_DIR "/cube.dxf");
    Tentity* added = fresh.get();
    ASSERT_TRUE(model.ReplaceEntity(std::move(fresh)));
    EXPECT_EQ(model.Entity.get(), added);
    EXPECT_EQ(model.Scene->Entities, (std::vector<Tentity*>{added}));
    EXPECT_EQ(model.Manipulator->Target, added);
    EXPECT_EQ(added->Rotation, before.Rotation);
    EXPECT_EQ(added->Position, before.Position);
    EXPECT_EQ(added->ViewScale, before.ViewScale);
    EXPECT_EQ(added->RenderMode, rmWireframe);
    EXPECT_EQ(added->Colour, (TRgb{10, 20, 30}));
    for (const Tpoint& p : added->Points)
        EXPECT_EQ(p.Colour, (TRgb{10, 20, 30}));
    EXPECT_EQ(model.Scene->Background[0], 1.0f);
    EXPECT_TRUE(model.Manipulator->Blocked[msRotationZ]);
}

// The picture of the view is the frame that --snapshot draws with the same settings, and the
// view's own context is current again afterwards.
TEST_F(ViewCommandTest, PictureEqualsTheSnapshot) {
    model.MouseMove(ssLeft, 10, 10);
    model.MouseMove(ssLeft, 40, 25);
    model.SetRenderMode(rmWireframe);
    model.ChangeColour({"0", "0", "0", "255", "220", "0"});
    SnapshotOptions options;
    options.File = POLYVANE_SAMPLES_DIR "/house.dxf";
    options.Width = 160;
    options.Height = 100;
    options.Mode = rmWireframe;
    options.Rotation = Shown().Rotation;
    options.Z = Shown().Position.z;
    options.Background = TRgb{0, 0, 0};
    options.Colour = TRgb{255, 220, 0};
    const TRgbImage snapshot = RenderSnapshot(options);
    const TRgbImage picture = model.Picture(160, 100);
    EXPECT_EQ(picture.Width, 160);
    EXPECT_EQ(picture.Pixels, snapshot.Pixels);

    // Back in the view's context: a new view area reaches it.
    model.ViewChanged(20, 10);
    EXPECT_EQ(Viewport(), (std::array<GLint, 4>{0, 0, 20, 10}));
}

} // namespace
} // namespace pv
