// Fitting a model's bounding sphere into the view: the scale that the formula gives, and the
// picture it leads to (every corner of the box inside the view, however the model is turned).
#include "viewer/view_fit.h"

#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <cmath>
#include <numbers>
#include <ostream>
#include <string>

namespace pv {
namespace {

constexpr long double kPi = std::numbers::pi_v<long double>;

long double Radians(long double degrees) {
    return degrees * kPi / 180;
}

TBounds Box(TVec3 min, TVec3 max) {
    return TBounds{min, max, false};
}

struct FitCase {
    std::string Name;
    TBounds Bounds;
    int Width, Height;
    long double Radius;      ///< of the sphere about the origin, in model units
    long double HalfOpening; ///< the narrower half-opening, degrees
};

void PrintTo(const FitCase& c, std::ostream* os) {
    *os << c.Name;
}

class FitScaleTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitScaleTest, SphereTakesTheNarrowerOpeningLessTheMargin) {
    const FitCase& c = GetParam();
    const TFit fit = FitInView(c.Bounds, 30.0f, c.Width, c.Height);
    const long double expected = 0.95L * 10 * std::sin(Radians(c.HalfOpening)) / c.Radius;
    EXPECT_EQ(fit.Scale, static_cast<float>(expected));
    EXPECT_EQ(fit.Z, -10.0f);
}

const long double kWideX = 15; // 639 x 425: the vertical opening is the narrower one
const long double kTallX = std::atan(std::tan(Radians(15)) * 200 / 400) * 180 / kPi;

INSTANTIATE_TEST_SUITE_P(
    Boxes, FitScaleTest,
    ::testing::Values(FitCase{"CubeInTheDesignView", Box({-1, -1, -1}, {1, 1, 1}), 639, 425,
                              std::sqrt(3.0L), kWideX},
                      FitCase{"TallViewUsesTheHorizontalOpening", Box({-1, -1, -1}, {1, 1, 1}), 200,
                              400, std::sqrt(3.0L), kTallX},
                      FitCase{"FlatBox", Box({-3, -4, 0}, {3, 4, 0}), 639, 425, 5, kWideX},
                      // An off-centre box: the sphere about the origin reaches past the far corner.
                      FitCase{"CentreAwayFromTheOrigin", Box({1, 2, 2}, {3, 2, 2}), 639, 425,
                              std::sqrt(4.0L + 4 + 4) + 1, kWideX},
                      FitCase{"ZeroHeightCountsAsOne", Box({-1, -1, -1}, {1, 1, 1}), 5, 0,
                              std::sqrt(3.0L), kWideX}),
    [](const auto& info) { return info.param.Name; });

TEST(FitInViewTest, NothingToSizeKeepsScaleOne) {
    EXPECT_EQ(FitInView(TBounds{}, 30.0f, 639, 425).Scale, 1.0f);
    EXPECT_EQ(FitInView(TBounds{}, 30.0f, 639, 425).Z, -10.0f);
    EXPECT_EQ(FitInView(Box({2, 2, 2}, {2, 2, 2}), 30.0f, 639, 425).Scale,
              static_cast<float>(0.95L * 10 * std::sin(Radians(15)) / std::sqrt(12.0L)));
    EXPECT_EQ(FitInView(Box({0, 0, 0}, {0, 0, 0}), 30.0f, 639, 425).Scale, 1.0f);
}

TEST(FitInViewTest, ExtremeSizesGiveAPositiveFiniteScale) {
    const TFit huge = FitInView(Box({-FLT_MAX, -FLT_MAX, -FLT_MAX}, {FLT_MAX, FLT_MAX, FLT_MAX}),
                                30.0f, 639, 425);
    EXPECT_GT(huge.Scale, 0.0f);
    EXPECT_TRUE(std::isfinite(huge.Scale));
    const TFit tiny = FitInView(Box({0, 0, 0}, {FLT_TRUE_MIN, 0, 0}), 30.0f, 639, 425);
    EXPECT_EQ(tiny.Scale, FLT_MAX);
}

// The corners of the scaled box, turned and placed as Tentity::Draw does, all project inside
// the view, and one of them comes near its edge: the model fills the view.
TEST(FitInViewTest, FittedBoxStaysInsideTheViewWhateverTheRotation) {
    const TBounds bounds = Box({-1.5f, -2, -1.6f}, {1.5f, 2, 1.6f});
    const int width = 639, height = 425;
    const TFit fit = FitInView(bounds, 30.0f, width, height);
    const long double t = std::tan(Radians(15)), aspect = 639.0L / 425.0L;
    long double widest = 0;
    for (int step = 0; step < 24; ++step) {
        const long double ax = Radians(step * 15), ay = Radians(step * 35), az = Radians(step * 55);
        for (int corner = 0; corner < 8; ++corner) {
            long double p[3] = {corner & 1 ? bounds.Max.x : bounds.Min.x,
                                corner & 2 ? bounds.Max.y : bounds.Min.y,
                                corner & 4 ? bounds.Max.z : bounds.Min.z};
            for (long double& v : p)
                v *= fit.Scale;
            // Rx(ax) Ry(ay) Rz(az) p: the last rotation named is applied first.
            auto turn = [](long double& a, long double& b, long double angle) {
                const long double c = std::cos(angle), s = std::sin(angle);
                const long double na = c * a - s * b, nb = s * a + c * b;
                a = na;
                b = nb;
            };
            turn(p[0], p[1], az);
            turn(p[2], p[0], ay);
            turn(p[1], p[2], ax);
            const long double depth = -(p[2] + fit.Z);
            ASSERT_GT(depth, 1) << "in front of the near plane";
            const long double x = p[0] / (depth * t * aspect), y = p[1] / (depth * t);
            EXPECT_LT(std::fabs(x), 1) << "step " << step << " corner " << corner;
            EXPECT_LT(std::fabs(y), 1) << "step " << step << " corner " << corner;
            widest = std::max({widest, std::fabs(x), std::fabs(y)});
        }
    }
    EXPECT_GT(widest, 0.85L) << "the model does not fill the view";
}

TEST(PointBoundsTest, SpansThePoints) {
    Tentity entity;
    EXPECT_TRUE(PointBounds(entity).Empty);
    entity.Points.emplace_back(1, -2, 3);
    entity.Points.emplace_back(-4, 5, 0.5f);
    entity.Points.emplace_back(0, 0, 7);
    const TBounds bounds = PointBounds(entity);
    EXPECT_FALSE(bounds.Empty);
    EXPECT_EQ(bounds.Min, (TVec3{-4, -2, 0.5f}));
    EXPECT_EQ(bounds.Max, (TVec3{1, 5, 7}));
}

} // namespace
} // namespace pv
