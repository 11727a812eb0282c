// The texts of the readout and of measuring, the rule that tells a click from a drag, and
// measurements of two picks, without GL.
#include "viewer/measure.h"
#include "viewer/model_information.h"

#include <gtest/gtest.h>

#include <cmath>

namespace pv {
namespace {

TEST(CoordinateTextTest, ThreeDecimalsAndNoMinusZero) {
    EXPECT_EQ(CoordinateText({12.5, -3.25, 40}), "x 12.500  y -3.250  z 40.000");
    // Rounded to three places, -0.0004 would print as -0.000, and -0.0 carries a sign of its own;
    // both must come out as plain 0.000.
    EXPECT_EQ(CoordinateText({-0.0004, 0.0004, -0.0}), "x 0.000  y 0.000  z 0.000");
    // The sign goes only when rounding leaves nothing: -0.0005 still rounds to -0.001 and keeps
    // it.
    EXPECT_EQ(CoordinateText({-0.0005, 1234567.8916, 1e-9}), "x -0.001  y 1234567.892  z 0.000");
}

struct ClickCase {
    int Dx, Dy;
    bool Click;
};

class IsClickTest : public ::testing::TestWithParam<ClickCase> {};

TEST_P(IsClickTest, WithinFourPixels) {
    EXPECT_EQ(IsClick(100, 50, 100 + GetParam().Dx, 50 + GetParam().Dy), GetParam().Click);
}

// The limit is on the straight distance, with 4 itself included: (-2, 3) is about 3.61 pixels and
// a click, while (3, 3) is about 4.24 and a drag, though neither of its axes passes 4.
INSTANTIATE_TEST_SUITE_P(Moves, IsClickTest,
                         ::testing::Values(ClickCase{0, 0, true}, ClickCase{4, 0, true},
                                           ClickCase{0, -4, true}, ClickCase{-2, 3, true},
                                           ClickCase{5, 0, false}, ClickCase{3, 3, false},
                                           ClickCase{0, -5, false}));

TModelPoint At(double x, double y, double z) {
    return {{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)}, {x, y, z}};
}

TEST(MeasureTest, TwoPicksMeasureAndAThirdStartsAnew) {
    TMeasure measure;
    EXPECT_FALSE(measure.Result());
    measure.Add(At(1, 2, 3));
    EXPECT_FALSE(measure.Result());
    // The differences are second minus first, (3, -4, 12), and 9 + 16 + 144 = 169 makes the
    // distance exactly 13, so it is compared without a tolerance.
    measure.Add(At(4, -2, 15));
    const auto m = measure.Result();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->Distance, 13);
    EXPECT_EQ(MeasurementText(*m), "distance 13.000  dx 3.000  dy -4.000  dz 12.000");
    // A third pick drops the finished pair and becomes the first of a new one, so one pick is
    // left.
    measure.Add(At(7, 7, 7));
    ASSERT_EQ(measure.Picks().size(), 1u);
    ASSERT_TRUE(measure.Last()); // kept until the next measurement is made
    EXPECT_EQ(measure.Last()->Distance, 13);
    EXPECT_EQ(measure.Picks()[0].Drawing, (TDrawingPoint{7, 7, 7}));
    EXPECT_EQ(measure.StatusText(),
              "Measure from x 7.000  y 7.000  z 7.000: click the second point");
    // Unlike a third pick, clearing also forgets the last measurement.
    measure.Clear();
    EXPECT_EQ(measure.StatusText(), "Measure: click the first point");
    EXPECT_FALSE(measure.Last());
}

// Far from the origin the distance keeps the digits that a float sum would lose.
TEST(MeasureTest, LargeCoordinatesKeepTheirDifference) {
    // Near 1e7 neighbouring floats are 1 apart, so the 0.125 would vanish in them; doubles hold
    // both numbers and their difference exactly.
    const TMeasurement m = Measure({1e7, 2e7, 0}, {1e7 + 0.125, 2e7, 0});
    EXPECT_EQ(m.Distance, 0.125);
    EXPECT_EQ(m.Dx, 0.125);
}

TEST(ModelInformationTest, NoModelBeforeAnOpening) {
    EXPECT_EQ(ModelInformationText({}), "No model\n");
}

TEST(ModelInformationTest, TextHoldsEveryFigure) {
    TModelInformation info;
    info.HasModel = true;
    info.File = "/models/part.dxf";
    info.FileSize = 123456;
    info.AllMeshes = true;
    info.Faces = 2738;
    info.Points = 1400;
    info.Stats.Faces[static_cast<int>(TFaceSource::Polyface)] = 2738;
    info.Stats.ThroughInsert = 12;
    info.Stats.Skipped = {{"3DSOLID", 7}};
    info.Min = TDrawingPoint{-1, 2, 30};
    info.Max = TDrawingPoint{4, 2.5, 31};
    info.ReadSeconds = 0.25;
    // The whole text is compared, so sources without faces must be listed as 0 too, and the size
    // line must follow from the corners: x 4 - (-1) = 5, y 2.5 - 2 = 0.5.
    EXPECT_EQ(ModelInformationText(info),
              "File: /models/part.dxf\n"
              "Size: 123,456 bytes\n"
              "Reading: all mesh entities\n"
              "Faces: 2,738\n"
              "Points: 1,400\n"
              "Faces from: 3DFACE 0, polyface 2,738, polygon mesh 0, MESH 0; through INSERT 12\n"
              "Skipped: 3DSOLID 7\n"
              "Bounding box (drawing units):\n"
              "  minimum  x -1.000  y 2.000  z 30.000\n"
              "  maximum  x 4.000  y 2.500  z 31.000\n"
              "  size     x 5.000  y 0.500  z 1.000\n"
              "Reading took 0.250 s\n");
}

} // namespace
} // namespace pv
