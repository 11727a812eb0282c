// What the cursor points at, in the drawing's units and frame, and measuring between two
// picks, on a box with known corners away from the origin (its centring must be undone).
#include "inspect_fixture.h"

#include "viewer/standard_views.h"

#include <cmath>
#include <ostream>

namespace pv::test {
namespace {

constexpr TRgb kMarks{255, 220, 0};

// The box X 10..14, Y 20..22, Z 30..33, its back side (Y 22) first in the file: its corners
// come first among the points, so a pick that did not look at what is hidden would take them.
std::string Box() {
    auto quads = BoxQuads({10, 20, 30}, {14, 22, 33});
    std::swap(quads[0], quads[4]);
    return DxfQuads(quads);
}

struct PointCase {
    std::string Name;
    bool Orthographic;
    void (*Set)(TViewerModel&);
    TVec3 FaceCentre; ///< of a side facing the eye, in the drawing
    int Axis;         ///< the axis across that side: 0 x, 1 y, 2 z
};

void PrintTo(const PointCase& c, std::ostream* os) {
    *os << c.Name;
}

class PointUnderCursorTest : public InspectTest, public ::testing::WithParamInterface<PointCase> {
protected:
    TVec3 Own(TVec3 drawing) {
        const TVec3& c = Shown().Centre;
        return {drawing.x - c.x, drawing.y - c.y, drawing.z - c.z};
    }
};

double Along(const TDrawingPoint& p, int axis) {
    return axis == 0 ? p.X : axis == 1 ? p.Y : p.Z;
}

float Along(TVec3 p, int axis) {
    return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
}

TEST_P(PointUnderCursorTest, GivesTheSurfacePointInDrawingUnits) {
    const PointCase& c = GetParam();
    Open(Box(), c.Orthographic);
    EXPECT_EQ(Shown().Centre, (TVec3{12, 21, 31.5f}));
    c.Set(model);
    model.MouseMove(0, 2, 2); // over the background
    EXPECT_FALSE(model.PointUnderCursor());
    EXPECT_EQ(model.StatusText(), "");

    const auto [x, y] = PixelOf(Own(c.FaceCentre));
    model.MouseMove(0, x, y);
    const auto& pointed = model.PointUnderCursor();
    ASSERT_TRUE(pointed) << "nothing under " << x << ", " << y;
    // Across the side: within 1e-4 of the model's size (4).
    EXPECT_NEAR(Along(pointed->Drawing, c.Axis), Along(c.FaceCentre, c.Axis), 4e-4);
    // Along it: within the footprint of a pixel or two (the side may lie aslant).
    const long double perPixel =
        2 * model.Scene->Shape().HalfHeightAt(Shown().Position.z) / kViewHeight / Shown().ViewScale;
    const double off =
        std::hypot(pointed->Drawing.X - c.FaceCentre.x, pointed->Drawing.Y - c.FaceCentre.y,
                   pointed->Drawing.Z - c.FaceCentre.z);
    EXPECT_LT(off, 2.5 * static_cast<double>(perPixel));
    EXPECT_EQ(model.StatusText(), CoordinateText(pointed->Drawing));

    model.MouseLeft();
    EXPECT_FALSE(model.PointUnderCursor());
}

INSTANTIATE_TEST_SUITE_P(
    Views, PointUnderCursorTest,
    ::testing::Values(
        PointCase{"AsOpened", false, [](TViewerModel&) {}, {12, 21, 33}, 2},
        PointCase{"Fitted", false, [](TViewerModel& m) { m.FitInView(); }, {12, 21, 33}, 2},
        PointCase{"FittedAndPanned",
                  true,
                  [](TViewerModel& m) {
                      m.FitInView();
                      m.PanStep(2, -1);
                      m.WheelAt(2, 100, 300);
                  },
                  {12, 21, 33},
                  2},
        PointCase{"Front",
                  false,
                  [](TViewerModel& m) { m.SetStandardView(TStandardView::Front); },
                  {12, 20, 31.5f},
                  1},
        PointCase{"BackOrthographic",
                  true,
                  [](TViewerModel& m) { m.SetStandardView(TStandardView::Back); },
                  {12, 22, 31.5f},
                  1},
        PointCase{"Right",
                  false,
                  [](TViewerModel& m) { m.SetStandardView(TStandardView::Right); },
                  {14, 21, 31.5f},
                  0},
        PointCase{"Left",
                  true,
                  [](TViewerModel& m) { m.SetStandardView(TStandardView::Left); },
                  {10, 21, 31.5f},
                  0},
        PointCase{"Top",
                  false,
                  [](TViewerModel& m) { m.SetStandardView(TStandardView::Top); },
                  {12, 21, 33},
                  2},
        PointCase{"Bottom",
                  true,
                  [](TViewerModel& m) { m.SetStandardView(TStandardView::Bottom); },
                  {12, 21, 30},
                  2},
        PointCase{"Isometric",
                  false,
                  [](TViewerModel& m) { m.SetStandardView(TStandardView::Isometric); },
                  {12, 21, 33},
                  2}),
    [](const auto& info) { return info.param.Name; });

// --- Measuring ------------------------------------------------------------------------------

class MeasureTest : public InspectTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        Open(Box(), GetParam());
        model.SetStandardView(TStandardView::Front);
        model.SetMeasuring(true);
        model.MouseMove(0, 1, 1);
    }
    std::array<int, 2> PixelOfDrawing(TVec3 d) {
        const TVec3& c = Shown().Centre;
        return PixelOf({d.x - c.x, d.y - c.y, d.z - c.z});
    }
    /// A press and release at (x, y) with the left button, a move of a pixel between.
    void Click(int x, int y) {
        model.MouseDown(0.1, ssLeft, x, y);
        model.MouseMove(ssLeft, x + 1, y);
        model.MouseUp(0.2, ".", ssLeft, x + 1, y);
    }
};

TEST_P(MeasureTest, TwoClicksNearCornersMeasureBetweenThem) {
    EXPECT_EQ(model.StatusText(), "Measure: click the first point");
    const auto a = PixelOfDrawing({10, 20, 30});
    Click(a[0] + 4, a[1] - 3); // within 8 pixels of the corner, over the front side
    ASSERT_EQ(model.Measure().Picks().size(), 1u);
    // The visible corner, exactly, though the hidden one behind it comes first in the list.
    EXPECT_EQ(model.Measure().Picks()[0].Drawing, (TDrawingPoint{10, 20, 30}));
    EXPECT_EQ(model.StatusText(),
              "Measure from x 10.000  y 20.000  z 30.000: click the second point");
    const auto b = PixelOfDrawing({14, 20, 33});
    Click(b[0] - 5, b[1] + 2);
    EXPECT_EQ(model.MeasurementCopy(), "distance 5.000  dx 4.000  dy 0.000  dz 3.000");
    EXPECT_EQ(model.StatusText(), model.MeasurementCopy());
    EXPECT_EQ(Shown().Rotation, StandardViewRotation(TStandardView::Front)); // clicks turn nothing

    // The line and the picks show over the model in the view, never in its picture.
    EXPECT_TRUE(Centroid(Frame(), kMarks));
    EXPECT_FALSE(Centroid(model.Picture(kViewWidth, kViewHeight), kMarks));

    // A third pick starts anew; far from the corners it is the surface point.
    const auto middle = PixelOfDrawing({12, 20, 31.5f});
    Click(middle[0], middle[1]);
    ASSERT_EQ(model.Measure().Picks().size(), 1u);
    EXPECT_NEAR(model.Measure().Picks()[0].Drawing.Y, 20, 4e-4);
    EXPECT_NEAR(model.Measure().Picks()[0].Drawing.X, 12, 0.05);
    EXPECT_EQ(model.MeasurementCopy(), "distance 5.000  dx 4.000  dy 0.000  dz 3.000");
}

TEST_P(MeasureTest, BackgroundAndDragsPickNothing) {
    Click(3, 3);
    EXPECT_TRUE(model.Measure().Picks().empty());
    // A left drag farther than 4 pixels turns the model and picks nothing, even when it
    // comes back to where it was pressed.
    const auto a = PixelOfDrawing({12, 20, 31.5f});
    model.MouseDown(0.1, ssLeft, a[0], a[1]);
    model.MouseMove(ssLeft, a[0] + 2, a[1]);
    model.MouseMove(ssLeft, a[0] + 12, a[1]);
    model.MouseMove(ssLeft, a[0] + 20, a[1]);
    model.MouseMove(ssLeft, a[0], a[1]);
    model.MouseUp(0.2, ".", ssLeft, a[0], a[1]);
    EXPECT_TRUE(model.Measure().Picks().empty());
    EXPECT_NE(Shown().Rotation, StandardViewRotation(TStandardView::Front));
    EXPECT_EQ(model.FrameCount, 4);
}

TEST_P(MeasureTest, LeavingForgetsThePicksAndTheMarks) {
    const auto a = PixelOfDrawing({10, 20, 30});
    Click(a[0], a[1]);
    ASSERT_EQ(model.Measure().Picks().size(), 1u);
    EXPECT_TRUE(Centroid(Shot(), kMarks));
    model.SetMeasuring(false);
    EXPECT_TRUE(model.Measure().Picks().empty());
    EXPECT_FALSE(Centroid(Shot(), kMarks));
    // Not measuring, a click is no pick and the status shows the coordinates.
    Click(a[0] + 3, a[1] - 3);
    EXPECT_TRUE(model.Measure().Picks().empty());
    EXPECT_EQ(model.StatusText().rfind("x 1", 0), 0u) << model.StatusText();
}

INSTANTIATE_TEST_SUITE_P(Projections, MeasureTest, ::testing::Values(false, true),
                         [](const auto& info) {
                             return info.param ? "Orthographic" : "Perspective";
                         });

} // namespace
} // namespace pv::test
