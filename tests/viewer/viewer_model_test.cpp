// The viewer's logic without a window: openings that break off, the drag readout, and the
// colour texts with their conversion order and partial results. (Openings that attach to a
// surface are covered with a real GL surface in the render and gui tests.)
#include "viewer/viewer_model.h"

#include "base/errors.h"
#include "model_files.h"
#include "viewer/frame_rate.h"

#include <gtest/gtest.h>

namespace pv {
namespace {

// A surface that must never be reached: every opening here breaks off before step 11.
class UnreachableSurface : public GlSurface {
public:
    void CreateContext() override { ADD_FAILURE() << "attached to a broken-off opening"; }
    void MakeCurrent() override {}
    void DoneCurrent() override {}
    void DestroyContext() override {}
    void SwapBuffers() override {}
    int PixelWidth() const override { return 1; }
    int PixelHeight() const override { return 1; }
};

class ViewerModelTest : public ::testing::Test {
protected:
    // A model in the state of an opening broken off by a conversion error.
    void OpenBroken() {
        EXPECT_THROW(model.Open(files.Write("broken.dxf", test::BrokenDxf()), surface, 639, 425),
                     ConvertError);
    }

    test::TempFolder files;
    UnreachableSurface surface;
    TViewerModel model;
};

TEST_F(ViewerModelTest, BrokenOffOpeningKeepsWhatWasBuilt) {
    model.FrameCount = 7;
    OpenBroken();
    ASSERT_NE(model.Scene, nullptr);
    ASSERT_NE(model.Entity, nullptr);
    EXPECT_FALSE(model.Scene->Active);
    EXPECT_EQ(model.Scene->Background[0], 0.2f);
    EXPECT_EQ(model.Scene->Background[1], 0.6f);
    EXPECT_EQ(model.Scene->Background[2], 0.8f);
    EXPECT_TRUE(model.Scene->Lights.empty());
    EXPECT_TRUE(model.Scene->Entities.empty());
    EXPECT_EQ(model.Light, nullptr);
    EXPECT_EQ(model.Manipulator, nullptr);
    EXPECT_EQ(model.Entity->Faces.size(), 2u); // the quadrilateral read before the error
    EXPECT_EQ(model.Entity->Colour, (TRgb{120, 170, 210}));
    EXPECT_EQ(model.FrameCount, 0);
}

TEST_F(ViewerModelTest, MissingFileBreaksOffWithAnEmptyEntity) {
    try {
        model.Open(files.Path("missing.dxf"), surface, 639, 425);
        FAIL() << "no error";
    } catch (const InOutError& e) {
        EXPECT_STREQ(e.what(), "File not found");
    }
    ASSERT_NE(model.Entity, nullptr);
    EXPECT_TRUE(model.Entity->Faces.empty());
    EXPECT_FALSE(model.HasManipulator());
}

TEST_F(ViewerModelTest, WithoutManipulatorMovesAndBlocksDoNothing) {
    OpenBroken();
    model.MouseDown(TimeOfDay(8, 0, 0, 0));
    model.MouseMove(ssLeft, 10, 10);
    model.MouseMove(ssLeft, 40, 20);
    model.SetBlocked(4, true);
    EXPECT_EQ(model.FrameCount, 0);
    EXPECT_EQ(model.Entity->Rotation, (TVec3{0, 0, 0}));
}

TEST_F(ViewerModelTest, ReleaseWithNothingOpenIsHarmless) {
    model.Release();
    model.Release();
    EXPECT_EQ(model.Scene, nullptr);
}

TEST_F(ViewerModelTest, PressStartsTheCountAndReleaseGivesTheRate) {
    model.FrameCount = 12;
    model.MouseDown(TimeOfDay(8, 0, 0, 0));
    EXPECT_EQ(model.FrameCount, 0);
    EXPECT_EQ(model.DragStart, TimeOfDay(8, 0, 0, 0));
    model.FrameCount = 30;
    EXPECT_EQ(model.MouseUp(TimeOfDay(8, 0, 0, 500), "."), "Frames per second : 60");
    EXPECT_EQ(model.DragEnd, TimeOfDay(8, 0, 0, 500));
    EXPECT_EQ(model.MouseUp(TimeOfDay(8, 0, 0, 0), "."), ""); // 0 ms: no rate
}

struct ColourCase {
    TColourTexts texts;
    float background[3];
    TRgb colour;
};

class ChangeColourTest : public ViewerModelTest,
                         public ::testing::WithParamInterface<ColourCase> {};

TEST_P(ChangeColourTest, AppliesTheTexts) {
    OpenBroken();
    model.ChangeColour(GetParam().texts);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(model.Scene->Background[i], GetParam().background[i]);
    EXPECT_EQ(model.Entity->Colour, GetParam().colour);
    // The loaded model takes the colour too.
    for (const tface& face : model.Entity->Faces)
        EXPECT_EQ(face.Colour, GetParam().colour);
    for (const Tpoint& point : model.Entity->Points)
        EXPECT_EQ(point.Colour, GetParam().colour);
}

// While the drawing's own colours are shown the object texts recolour nothing; the
// background still changes.
TEST_F(ViewerModelTest, TheDrawingsColoursStayWhenTheObjectColourChanges) {
    OpenBroken();
    ASSERT_FALSE(model.Entity->Faces.empty());
    const TRgb before = model.Entity->Faces[0].Colour;
    model.DrawingColours = true;
    model.ChangeColour({"255", "0", "0", "1", "2", "3"});
    EXPECT_EQ(model.Scene->Background[0], 1.0f);
    for (const tface& face : model.Entity->Faces)
        EXPECT_EQ(face.Colour, before);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ChangeColourTest,
    ::testing::Values(
        ColourCase{{"255", "0", "0", "120", "170", "210"}, {1.0f, 0.0f, 0.0f}, {120, 170, 210}},
        ColourCase{{"51", "153", "204", "1", "2", "3"}, {0.2f, 0.6f, 0.8f}, {1, 2, 3}},
        // Not clamped: 510 gives 2; "$FF" is 255; the object colour keeps the low 8 bits.
        ColourCase{{"510", "$FF", "  7", "256", "300", "-1"},
                   {2.0f, 1.0f, static_cast<float>(7 / 255.0L)},
                   {0, 44, 255}},
        ColourCase{{"-255", "0x80", "X10", "511", "-256", "65535"},
                   {-1.0f, static_cast<float>(128 / 255.0L), static_cast<float>(16 / 255.0L)},
                   {255, 0, 255}}));

struct ColourErrorCase {
    TColourTexts texts;
    const char* message;
    float background[3]; ///< what the scene holds after the error
};

class ChangeColourErrorTest : public ViewerModelTest,
                              public ::testing::WithParamInterface<ColourErrorCase> {};

TEST_P(ChangeColourErrorTest, StopsAtTheFirstBadTextInItsOrder) {
    OpenBroken();
    try {
        model.ChangeColour(GetParam().texts);
        FAIL() << "no error";
    } catch (const ConvertError& e) {
        EXPECT_STREQ(e.what(), GetParam().message);
    }
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(model.Scene->Background[i], GetParam().background[i]);
    // The object colour is never set when any text is bad.
    EXPECT_EQ(model.Entity->Colour, (TRgb{120, 170, 210}));
    for (const Tpoint& point : model.Entity->Points)
        EXPECT_EQ(point.Colour, (TRgb{120, 170, 210}));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ChangeColourErrorTest,
    ::testing::Values(
        // Red is stored before the empty green is read; green and blue keep theirs.
        ColourErrorCase{
            {"255", "", "0", "1", "2", "3"}, "'' is not a valid integer value", {1.0f, 0.6f, 0.8f}},
        ColourErrorCase{{"0", "0", "0 ", "1", "2", "3"},
                        "'0 ' is not a valid integer value",
                        {0.0f, 0.0f, 0.8f}},
        // The object texts are read blue, green, red.
        ColourErrorCase{
            {"0", "0", "0", "r", "g", "b"}, "'b' is not a valid integer value", {0.0f, 0.0f, 0.0f}},
        ColourErrorCase{
            {"0", "0", "0", "r", "g", "9"}, "'g' is not a valid integer value", {0.0f, 0.0f, 0.0f}},
        ColourErrorCase{
            {"x", "0", "0", "1", "2", "3"}, "'x' is not a valid integer value", {0.2f, 0.6f, 0.8f}},
        ColourErrorCase{{"   ", "0", "0", "1", "2", "3"},
                        "'   ' is not a valid integer value",
                        {0.2f, 0.6f, 0.8f}}));

} // namespace
} // namespace pv
