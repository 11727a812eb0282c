// Fitting a model into the view: every point of the model, turned as it is drawn, projects
// inside the view less the margin, the projected extent is centred, and no larger scale would
// do (the extent touches the inset view on one axis), in both projections.
#include "viewer/view_fit.h"

#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <cmath>
#include <numbers>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace pv {
namespace {

using L = long double;

L Radians(L degrees) {
    return degrees * std::numbers::pi_v<L> / 180;
}

/// The normalised device coordinates of `p` (entity coordinates) under the fit, as the scene
/// projects it, and its distance in front of the eye.
struct TProjected {
    L X, Y, Depth;
};

TProjected Project(const Tpoint& p, const TVec3& rotation, const TFit& fit,
                   const TProjectionShape& shape) {
    L v[3] = {L(p.x) * fit.Scale, L(p.y) * fit.Scale, L(p.z) * fit.Scale};
    // Rx Ry Rz v: the turn about z is applied first.
    const auto turn = [](L& a, L& b, L degrees) {
        const L c = std::cos(Radians(degrees)), s = std::sin(Radians(degrees));
        const L na = c * a - s * b, nb = s * a + c * b;
        a = na;
        b = nb;
    };
    turn(v[0], v[1], rotation.z);
    turn(v[2], v[0], rotation.y);
    turn(v[1], v[2], rotation.x);
    const L ex = v[0] + fit.Position.x, ey = v[1] + fit.Position.y, ez = v[2] + fit.Position.z;
    const L t = std::tan(Radians(L(shape.FieldOfView) / 2));
    const L aspect = L(shape.Width) / shape.Height;
    if (shape.Perspective) return {ex / (-ez * t * aspect), ey / (-ez * t), -ez};
    const L half = std::max(std::fabs(L(fit.Position.z)), L(shape.NearPlane)) * t;
    return {ex / (half * aspect), ey / half, -ez};
}

enum class TModel { EndOnRod, OffCentreBox, Cloud, FlatSquare };

void Build(Tentity& e, TModel model) {
    const auto box = [&e](TVec3 lo, TVec3 hi) {
        for (int c = 0; c < 8; ++c)
            e.Points.emplace_back(c & 1 ? hi.x : lo.x, c & 2 ? hi.y : lo.y, c & 4 ? hi.z : lo.z);
    };
    switch (model) {
    case TModel::EndOnRod: // seen along its length at rotation 0
        box({-0.5f, -0.5f, -10}, {0.5f, 0.5f, 10});
        break;
    case TModel::OffCentreBox:
        box({1, 2, -1}, {4, 3, 2});
        break;
    case TModel::Cloud: {
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> u(-3, 3);
        for (int i = 0; i < 500; ++i)
            e.Points.emplace_back(u(rng), u(rng) * 0.3f, u(rng) * 2);
        break;
    }
    case TModel::FlatSquare:
        box({-1, -1, 0}, {1, 1, 0});
        break;
    }
}

struct FitCase {
    std::string Name;
    TModel Model;
    TVec3 Rotation;
    int Width, Height;
    bool Perspective;
};

void PrintTo(const FitCase& c, std::ostream* os) {
    *os << c.Name;
}

class FitTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitTest, EveryPointInsideTheInsetViewCentredAndTouching) {
    const FitCase& c = GetParam();
    Tentity e;
    Build(e, c.Model);
    e.Rotation = c.Rotation;
    TProjectionShape shape;
    shape.Width = c.Width;
    shape.Height = c.Height;
    shape.Perspective = c.Perspective;
    const TFit fit = FitInView(e, shape);
    EXPECT_EQ(fit.Position.z, -10.0f);

    const L margin = 0.05L * std::min(c.Width, c.Height);
    const L reachX = 1 - 2 * margin / c.Width, reachY = 1 - 2 * margin / c.Height;
    L lowX = 10, highX = -10, lowY = 10, highY = -10;
    for (const Tpoint& p : e.Points) {
        const TProjected q = Project(p, c.Rotation, fit, shape);
        if (c.Perspective) {
            EXPECT_GE(q.Depth, shape.NearPlane);
            EXPECT_LE(q.Depth, shape.FarPlane);
        }
        lowX = std::min(lowX, q.X);
        highX = std::max(highX, q.X);
        lowY = std::min(lowY, q.Y);
        highY = std::max(highY, q.Y);
    }
    // Rounded to float, scale and offsets move the extent by parts in ten million.
    const L slack = 1e-5L;
    EXPECT_LE(highX, reachX + slack);
    EXPECT_GE(lowX, -reachX - slack);
    EXPECT_LE(highY, reachY + slack);
    EXPECT_GE(lowY, -reachY - slack);
    EXPECT_NEAR(static_cast<double>(highX + lowX), 0, 1e-5) << "not centred across";
    EXPECT_NEAR(static_cast<double>(highY + lowY), 0, 1e-5) << "not centred up and down";
    // The largest scale: the extent reaches the inset view on one axis, or a point the near
    // plane.
    const L fill = std::max((highX - lowX) / (2 * reachX), (highY - lowY) / (2 * reachY));
    EXPECT_GT(fill, 1 - slack) << "a larger scale would fit";
}

INSTANTIATE_TEST_SUITE_P(
    Models, FitTest,
    ::testing::Values(
        FitCase{"EndOnRodPerspective", TModel::EndOnRod, {0, 0, 0}, 639, 425, true},
        FitCase{"EndOnRodOrthographic", TModel::EndOnRod, {0, 0, 0}, 639, 425, false},
        FitCase{"RodTiltedPerspective", TModel::EndOnRod, {30, 0, 0}, 639, 425, true},
        FitCase{"OffCentreBoxPerspective", TModel::OffCentreBox, {20, 35, 50}, 639, 425, true},
        FitCase{"OffCentreBoxOrthographic", TModel::OffCentreBox, {20, 35, 50}, 639, 425, false},
        FitCase{"CloudInATallView", TModel::Cloud, {-60, 10, 45}, 200, 500, true},
        FitCase{"CloudInATallViewOrthographic", TModel::Cloud, {-60, 10, 45}, 200, 500, false},
        FitCase{"SquareTurnedAbout", TModel::FlatSquare, {70, -20, 10}, 639, 425, true}),
    [](const auto& info) { return info.param.Name; });

// A square facing the eye fills the inset height exactly: half-side 1 at distance 10 shows
// as (1 - 2 x 0.05) of the half-height 10 tan 15.
TEST(FitInViewTest, SquareFacingTheEyeFillsTheInsetHeight) {
    Tentity e;
    Build(e, TModel::FlatSquare);
    TProjectionShape shape;
    shape.Width = 639;
    shape.Height = 425;
    const float expected = static_cast<float>(0.9L * 10 * std::tan(Radians(15)));
    EXPECT_FLOAT_EQ(FitInView(e, shape).Scale, expected);
    shape.Perspective = false; // the same in the centre's plane
    EXPECT_FLOAT_EQ(FitInView(e, shape).Scale, expected);
}

// The bounding sphere filled 40 % of the view with a rod seen end-on; the projected extent
// fills the inset view.
TEST(FitInViewTest, RodSeenEndOnComesCloseAndFillsTheView) {
    Tentity e;
    Build(e, TModel::EndOnRod);
    TProjectionShape shape;
    shape.Width = 639;
    shape.Height = 425;
    const TFit fit = FitInView(e, shape);
    const TProjected near = Project(e.Points[4], {}, fit, shape); // a corner of the near end
    EXPECT_NEAR(static_cast<double>(std::fabs(near.Y)), 0.9, 1e-5);
    EXPECT_GT(near.Depth, 1);
}

TEST(FitInViewTest, NothingOrOnePlaceKeepsScaleOneAndCentres) {
    TProjectionShape shape;
    Tentity empty;
    TFit fit = FitInView(empty, shape);
    EXPECT_EQ(fit.Scale, 1.0f);
    EXPECT_EQ(fit.Position, (TVec3{0, 0, -10}));
    Tentity one;
    one.Points.emplace_back(2, -3, 1);
    one.Points.emplace_back(2, -3, 1);
    fit = FitInView(one, shape);
    EXPECT_EQ(fit.Scale, 1.0f);
    EXPECT_FLOAT_EQ(fit.Position.x, -2.0f);
    EXPECT_FLOAT_EQ(fit.Position.y, 3.0f);
}

TEST(FitInViewTest, ExtremeSizesGiveAPositiveFiniteScale) {
    TProjectionShape shape;
    Tentity huge;
    huge.Points.emplace_back(-FLT_MAX, -FLT_MAX, 0);
    huge.Points.emplace_back(FLT_MAX, FLT_MAX, 0);
    const TFit big = FitInView(huge, shape);
    EXPECT_GT(big.Scale, 0.0f);
    EXPECT_TRUE(std::isfinite(big.Scale));
    Tentity tiny;
    tiny.Points.emplace_back(0, 0, 0);
    tiny.Points.emplace_back(FLT_TRUE_MIN, 0, 0);
    EXPECT_EQ(FitInView(tiny, shape).Scale, FLT_MAX);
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
