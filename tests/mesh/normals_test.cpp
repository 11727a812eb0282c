// Face normals and centring, checked bit for bit (signs of zeros too) against tables of
// literal values. The expected values were worked out once, apart from this code, with exact
// rational arithmetic rounded as the entity must round (long double steps to 64 bits, stored
// values to float): tests/mesh/normals_expected.py prints every row, and says which rows the
// same steps in double or in float would get wrong.
#include "base/errors.h"
#include "mesh/mesh.h"
#include "mesh_test_util.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <optional>
#include <string>
#include <vector>

namespace pv {
namespace {

using test::SameBits;

/// A face whose corners get points of their own at the given positions, whatever they are:
/// the corners are made far apart and the positions are written afterwards.
tface& FaceAt(Tentity& e, const std::vector<TVec3>& corners, TVec3 normal = {7, 8, 9}) {
    tface& f = e.NewFace();
    // The new face is already counted here, so the first face starts at x = 1000, the second at
    // 2000, with corners 10 apart. AddVertex lets corners at one place share a point, so writing
    // the wanted positions straight away would merge equal corners.
    const float base = 1000.0f * static_cast<float>(e.Faces.size());
    for (std::size_t i = 0; i < corners.size(); ++i)
        f.AddVertex(base + 10.0f * static_cast<float>(i), 0, 0, normal.x, normal.y, normal.z);
    for (std::size_t i = 0; i < corners.size(); ++i)
        f.Vertices[i].Point->SetCoords(corners[i].x, corners[i].y, corners[i].z);
    // The coordinates were written through the points themselves, so the entity has to be told
    // before it next looks points up, which the next FaceAt on the same entity makes it do.
    e.PointsMoved();
    // Tests keep this reference while they add more faces to the entity, so they rely on the face
    // list not moving its items as it grows.
    return f;
}

std::vector<TVec3> NormalsOf(const tface& f) {
    // The result is a copy, so normals taken before a call can be compared with those after it.
    std::vector<TVec3> out;
    for (std::size_t i = 0; i < f.Vertices.size(); ++i)
        out.push_back(f.Vertices[i].Normal);
    return out;
}

// The overflow test uses this struct too, but leaves `normal` empty and does not read it.
struct NormalCase {
    const char* name;
    std::vector<TVec3> corners;
    TVec3 normal;
};

TEST(ComputeNormals, GivesEveryVertexTheUnitNormalOfItsFirstThree) {
    // The signs fit a = corner 0 - corner 1, b = corner 1 - corner 2 and normal = a x b. In the
    // first row a = (-1, 0, 0) and b = (1, -1, 0), so z = (-1)(-1) - 0 x 1 = 1. Swapping the
    // differences or the factors would flip normals or change the sign of a zero. A cross product
    // of zero length is returned as it is, not divided.
    const std::vector<NormalCase> cases = {
        {"counter-clockwise seen from +z", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 0, 1}},
        {"the same points the other way", {{0, 1, 0}, {1, 0, 0}, {0, 0, 0}}, {0, 0, -1}},
        {"size does not matter", {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, {0, 0, 1}},
        {"in the y-z plane", {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {1, 0, 0}},
        {"tilted", {{0, 0, 0}, {1, 0, 0}, {0, 1, 1}}, {0, -0.70710677f, 0.70710677f}},
        {"points on one line", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {0, 0, 0}},
        {"two corners at one place: 0 x 1 - 0 x 0 is -0",
         {{0, 0, 0}, {0, 0, 0}, {0, 1, 0}},
         {0, 0, -0.0f}},
        {"a fourth vertex takes the normal of the first three",
         {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 5}},
         {0, 0, 1}},
        {"cross product too big for a float squared: no overflow",
         {{0, 1e15f, 0}, {0, 0, 0}, {0, 0, -1e15f}},
         {1, 0, 0}},
        {"products beyond float range that cancel: no overflow",
         {{0, 1e20f, 1e20f}, {0, 0, 0}, {0, -1e20f, -1e20f}},
         {0, 0, 0}},
        {"a cross product that underflows as a float is zero",
         {{0, 0, 0}, {1e-30f, 0, 0}, {0, 1e-30f, 0}},
         {0, 0, 0}},
        {"a subnormal cross product still gives a unit normal",
         {{0, 0, 0}, {1e-20f, 0, 0}, {0, 1e-20f, 0}},
         {0, 0, 1}},
        {"small but normal", {{0, 0, 0}, {1e-15f, 0, 0}, {0, 1e-15f, 0}}, {0, 0, 1}},
        {"a difference of exactly the largest float",
         {{FLT_MAX / 2, 0, 0}, {-FLT_MAX / 2, 0, 0}, {-FLT_MAX / 2, 1e-20f, 0}},
         {0, 0, -1}},
        {"huge but equal points", {{3e38f, 3e38f, 3e38f}, {3e38f, 3e38f, 3e38f}, {0, 0, 0}}, {}},
    };
    for (const NormalCase& c : cases) {
        SCOPED_TRACE(c.name);
        Tentity e;
        tface& f = FaceAt(e, c.corners);
        const auto points = test::PointPositions(e);
        e.ComputeNormals();
        // The loop covers vertices past the third as well, which are not used in the calculation
        // but still receive its result. SameBits is needed because the row with two corners at one
        // place expects -0, which compares equal to 0 as a float.
        for (const TVec3& n : NormalsOf(f))
            EXPECT_TRUE(SameBits(c.normal, n));
        EXPECT_EQ(test::PointPositions(e), points) << "normals move no point";
    }
}

TEST(ComputeNormals, SharedPointsKeepEachFaceItsOwnNormal) {
    // Two faces folded along the edge (0,0,0)-(1,0,0): one flat, one upright.
    Tentity e;
    // The corners are added directly and not through FaceAt, because here equal positions must end
    // up as one shared point.
    tface& flat = e.NewFace();
    flat.AddVertex(0, 0, 0, 0, 0, 1);
    flat.AddVertex(1, 0, 0, 0, 0, 1);
    flat.AddVertex(0, 1, 0, 0, 0, 1);
    // Corners run (1,0,0), (0,0,0), (0,0,1), so a = (1, 0, 0) and b = (0, 0, -1), and y = 0 x 0 -
    // 1 x (-1) = 1: the wall faces +y.
    tface& wall = e.NewFace();
    wall.AddVertex(1, 0, 0, 0, 0, 1);
    wall.AddVertex(0, 0, 0, 0, 0, 1);
    wall.AddVertex(0, 0, 1, 0, 0, 1);
    // Six corners on four points prove that the edge is shared. Without that the normals below
    // would come out right even if they were stored per point, and the test would show nothing.
    ASSERT_EQ(e.Points.size(), 4u);
    ASSERT_EQ(wall.Vertices[0].Point, flat.Vertices[1].Point);
    e.ComputeNormals();
    for (const TVec3& n : NormalsOf(flat))
        EXPECT_EQ(n, (TVec3{0, 0, 1}));
    for (const TVec3& n : NormalsOf(wall))
        EXPECT_EQ(n, (TVec3{0, 1, 0}));
    test::ExpectMeshLinksHold(e);
}

TEST(ComputeNormals, EntityWithoutFacesIsUnchanged) {
    Tentity e;
    e.ComputeNormals();
    EXPECT_TRUE(e.Faces.empty());
    EXPECT_TRUE(e.Points.empty());
}

TEST(ComputeNormal, ChangesNothingAndTakesAnyThreeIndices) {
    Tentity e;
    tface& f = FaceAt(e, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    EXPECT_EQ(f.ComputeNormal(0, 1, 2), (TVec3{0, 0, 1}));
    // Reversing the order of the indices turns the normal round, so callers must pass them in the
    // turning sense of the face.
    EXPECT_EQ(f.ComputeNormal(2, 1, 0), (TVec3{0, 0, -1}));
    // With corner 3 at (0, 0, 1), a = (-1, 0, 0) and b = (1, 0, -1), so y = 0 x 1 - (-1)(-1) = -1.
    EXPECT_EQ(f.ComputeNormal(0, 1, 3), (TVec3{0, -1, 0}));
    EXPECT_EQ(f.ComputeNormal(1, 1, 2), (TVec3{0, 0, 0}));
    // 7, 8, 9 is the normal FaceAt gives by default. It is no unit vector, so a vertex still
    // holding it was not written by ComputeNormals.
    for (const TVec3& n : NormalsOf(f))
        EXPECT_EQ(n, (TVec3{7, 8, 9}));
}

struct IndexCase {
    const char* name;
    int vertices;
    // The indices are passed in this order, and the error names the first one out of range: with
    // no vertices, 0, 1, 2 reports 0 although all three are out of range.
    int i0, i1, i2;
    const char* message;
};

TEST(ComputeNormal, MissingVertexIsAListIndexError) {
    const std::vector<IndexCase> cases = {
        {"third of two", 2, 0, 1, 2, "List index out of bounds (2)"},
        {"first of none", 0, 0, 1, 2, "List index out of bounds (0)"},
        {"beyond three", 3, 0, 1, 3, "List index out of bounds (3)"},
        {"negative", 3, -1, 0, 1, "List index out of bounds (-1)"},
        {"far beyond", 3, 0, 2147483647, 1, "List index out of bounds (2147483647)"},
    };
    for (const IndexCase& c : cases) {
        SCOPED_TRACE(c.name);
        Tentity e;
        std::vector<TVec3> corners;
        for (int i = 0; i < c.vertices; ++i)
            corners.push_back({static_cast<float>(i), 1, 0});
        tface& f = FaceAt(e, corners);
        // A plain try is used because the text of the message is checked as well as the type.
        // ADD_FAILURE is reached when nothing is thrown, and it does not end the test, so the
        // remaining rows still run.
        try {
            f.ComputeNormal(c.i0, c.i1, c.i2);
            ADD_FAILURE() << "no error";
        } catch (const ListIndexError& x) {
            EXPECT_STREQ(x.what(), c.message);
        }
    }
}

TEST(ComputeNormals, AFaceWithTooFewVerticesStopsTheRest) {
    Tentity e;
    // The short face stands between two good ones to show both sides of the failure: faces are
    // handled in order, results already stored stay, and later faces are not reached.
    tface& first = FaceAt(e, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    tface& two = FaceAt(e, {{0, 0, 0}, {1, 0, 0}});
    tface& last = FaceAt(e, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    try {
        e.ComputeNormals();
        ADD_FAILURE() << "no error";
    } catch (const ListIndexError& x) {
        EXPECT_STREQ(x.what(), "List index out of bounds (2)");
    }
    for (const TVec3& n : NormalsOf(first))
        EXPECT_EQ(n, (TVec3{0, 0, 1}));
    // The short face keeps its old normals on both vertices, so the normal must be worked out in
    // full before the first vertex is written.
    for (const TVec3& n : NormalsOf(two))
        EXPECT_EQ(n, (TVec3{7, 8, 9}));
    for (const TVec3& n : NormalsOf(last))
        EXPECT_EQ(n, (TVec3{7, 8, 9}));
}

TEST(ComputeNormals, OverflowOfAStoredValueStopsTheRest) {
    // s * s is about 3.0e38, below the largest float of about 3.4e38. The length is that times the
    // square root of 2, about 4.2e38, which is above it.
    const float s = 1.7320508e19f; // s * s fits a float, the length of (s*s, -s*s, 0) does not
    // Each row overflows at a later stored value than the one before, or at the other difference:
    // 3e38 - (-3e38) = 6e38 for a and likewise for b, then 1e20 x 1e20 = 1e40 in the cross
    // product, then the length.
    const std::vector<NormalCase> cases = {
        {"a difference", {{3e38f, 0, 0}, {-3e38f, 0, 0}, {0, 1, 0}}, {}},
        {"b difference", {{0, 0, 0}, {0, 3e38f, 0}, {0, -3e38f, 1}}, {}},
        {"cross product", {{1e20f, 0, 0}, {0, 0, 0}, {0, -1e20f, 0}}, {}},
        {"length", {{s, s, 0}, {0, 0, 0}, {0, 0, -s}}, {}},
    };
    for (const NormalCase& c : cases) {
        SCOPED_TRACE(c.name);
        Tentity e;
        tface& before = FaceAt(e, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
        tface& bad = FaceAt(e, c.corners);
        tface& after = FaceAt(e, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
        try {
            // The direct call comes first and must leave the face as it was, since the same face
            // is then run through ComputeNormals and checked for its old normals.
            bad.ComputeNormal(0, 1, 2);
            ADD_FAILURE() << "ComputeNormal: no error";
        } catch (const FloatOverflow& x) {
            EXPECT_STREQ(x.what(), "Floating point overflow");
        }
        try {
            e.ComputeNormals();
            ADD_FAILURE() << "ComputeNormals: no error";
        } catch (const FloatOverflow& x) {
            EXPECT_STREQ(x.what(), "Floating point overflow");
        }
        for (const TVec3& n : NormalsOf(before))
            EXPECT_EQ(n, (TVec3{0, 0, 1}));
        for (const TVec3& n : NormalsOf(bad))
            EXPECT_EQ(n, (TVec3{7, 8, 9}));
        for (const TVec3& n : NormalsOf(after))
            EXPECT_EQ(n, (TVec3{7, 8, 9}));
    }
}

/// Faces where the long double steps give another normal than the same steps in double or in
/// float, or overflow where those do not, or the other way round; `normal` is empty where
/// the entity must report an overflow. Found by a search over random corners of every kind
/// (small integers, signed zeros, neighbours one float apart, every magnitude, any bit
/// pattern); normals_expected.py says, for each row, which of the cheaper steps fail it.
struct ArithmeticCase {
    std::vector<TVec3> corners;
    std::optional<TVec3> normal;
};

// Both the test of single faces and the test of a whole entity read this table. The latter takes
// just the rows that have a normal.
const std::vector<ArithmeticCase> kArithmeticCases = {
    // double and float give other floats
    {{{-8.586912e+15f, 0.01363987f, 0.01363987f},
      {0.01363987f, 0.01363987f, -6},
      {-0.0f, -548510.9f, 0}},
     TVec3{-7.003263e-16f, -1.0938707e-05f, -1}},
    {{{3784.1433f, -4.0056888e+12f, -5.2291774e+21f},
      {7.392199e-15f, -1.9671755f, 3},
      {3, 2.825159e-05f, -5.610681e-38f}},
     TVec3{-0.54835516f, 0.83624554f, -6.4058636e-10f}},
    {{{-0.39296183f, -1.6366227e-24f, 8.8123886e-26f},
      {0.010217898f, 0, 9.040919e-06f},
      {0.33283213f, 9, -4}},
     TVec3{-2.0491336e-05f, 0.40613985f, 0.91381097f}},
    {{{3, 3, 3}, {0, 0, 1}, {1, 3.564265e+16f, -0.45013332f}},
     TVec3{0.5547002f, -4.941507e-17f, -0.83205026f}},
    {{{1, 1, 0}, {-0.11467541f, 0.7218567f, 1.528138e-17f}, {1.528138e-17f, 1.528138e-17f, 3}},
     TVec3{-0.23527412f, 0.9428748f, 0.23586687f}},
    // float gives other floats, or overflows
    {{{-5, -0.0f, 7.431255e-16f},
      {0.9276956f, 0.004481394f, 3.9567595e-08f},
      {4.048301e-13f, 2.484967e-09f, 0.75976026f}},
     TVec3{0.0007559999f, -0.9999873f, -0.00497525f}},
    {{{0, -6, 1}, {1.9660492e-34f, 1.026144f, -0.0f}, {-8, -8, 0}},
     TVec3{-0.15700752f, 0.139158f, 0.97774416f}},
    {{{-9.383758e-08f, 0.36084476f, -1895553.5f},
      {-1895553.5f, 1, -2.5777807e+09f},
      {3.740313f, 3.0292328e+12f, 3}},
     TVec3{0.9999997f, 4.5927498e-10f, -0.0007358842f}},
    {{{1, -0.007447341f, 2.3538894e+32f}, {-3.2077019e-06f, -0.0f, -0.0f}, {0, -0.42318016f, 6}},
     TVec3{-1, -7.5799912e-06f, 4.2483016e-33f}},
    // a stored value overflows
    {{{2.6383385e-16f, -0.0f, 2.009701e+34f},
      {-3.8180342e+13f, 0.000749444f, -2.1363924e+09f},
      {-2.1363924e+09f, -2.1363924e+09f, -0.74813414f}},
     std::nullopt},
    {{{1, -8.712549e+35f, -9.7718375e-29f},
      {5.1407924e-26f, 7.607389e+28f, 7.607389e+28f},
      {7.607389e+28f, -0.41440406f, -0.41440406f}},
     std::nullopt},
    {{{0.3298502f, 1.924031e+09f, 0},
      {-0.0f, 1.7188158e-12f, 2.6118613e+30f},
      {0, 1.11201806e-13f, -0.0f}},
     std::nullopt},
};

TEST(ComputeNormal, RoundsEachStepAsLongDoubleThenFloat) {
    for (const ArithmeticCase& c : kArithmeticCases) {
        SCOPED_TRACE("corners " + test::Show(c.corners));
        Tentity e;
        tface& f = FaceAt(e, c.corners);
        if (c.normal) {
            // The comparison is by bits because a result off by one float in the last place is
            // exactly what these rows are there to catch.
            EXPECT_TRUE(SameBits(*c.normal, f.ComputeNormal(0, 1, 2)));
        } else {
            // In the second overflow row, for example, the differences of about 8.7e35 and 7.6e28
            // both fit a float, but their product of about 6.6e64 does not.
            EXPECT_THROW(f.ComputeNormal(0, 1, 2), FloatOverflow);
        }
    }
}

TEST(ComputeNormals, WholeEntityGivesEachFaceItsOwn) {
    Tentity e;
    std::vector<TVec3> expected;
    for (const ArithmeticCase& c : kArithmeticCases)
        if (c.normal) {
            FaceAt(e, c.corners);
            expected.push_back(*c.normal);
        }
    e.ComputeNormals();
    for (std::size_t i = 0; i < expected.size(); ++i)
        for (const TVec3& n : NormalsOf(e.Faces[i]))
            EXPECT_TRUE(SameBits(expected[i], n)) << "face " << i;
}

// -------------------------------------------------------------------------------------------
// Centring

/// An entity with one point at each position, in that order.
void MakePoints(Tentity& e, const std::vector<TVec3>& pts) {
    // Each point comes from a one-cornered face, so positions that lie close together, as some
    // rows have, still give separate points, and their order in Points is that of `pts`.
    for (const TVec3& p : pts)
        FaceAt(e, {p});
}

struct CentreCase {
    const char* name;
    std::vector<TVec3> before;
    TVec3 centre; ///< what CentreOnOrigin subtracts and returns
    std::vector<TVec3> after;
};

// The centre is half the sum of the smallest and largest coordinate on each axis, where the search
// starts from 1e8 for the minimum and -1e8 for the maximum. Points at 3e8 and 5e8 therefore give
// (1e8 + 5e8) / 2 = 3e8 and not 4e8. The rows beyond 1e8 pin this down, so other starting bounds
// would fail them.
TEST(CentreOnOrigin, MovesTheBoundingBoxCentreToTheOrigin) {
    const std::vector<CentreCase> cases = {
        {"a single point", {{3, -4, 5}}, {3, -4, 5}, {{0, 0, 0}}},
        {"x 5, 3, 1",
         {{5, 0, 0}, {3, 0, 0}, {1, 0, 0}},
         {3, 0, 0},
         {{2, 0, 0}, {0, 0, 0}, {-2, 0, 0}}},
        {"x 2 and 6, axes apart",
         {{2, 10, -1}, {6, 20, -3}},
         {4, 15, -2},
         {{-2, -5, 1}, {2, 5, -1}}},
        {"every x above 1e8: the minimum stays 1e8",
         {{3e8f, 0, 0}, {5e8f, 0, 0}},
         {3e8f, 0, 0},
         {{0, 0, 0}, {2e8f, 0, 0}}},
        {"every x below -1e8: the maximum stays -1e8",
         {{-3e8f, 0, 0}},
         {-2e8f, 0, 0},
         {{-1e8f, 0, 0}}},
        {"the largest floats both ways do not overflow",
         {{FLT_MAX, -FLT_MAX, 0}, {-FLT_MAX, FLT_MAX, 0}},
         {0, 0, 0},
         {{FLT_MAX, -FLT_MAX, 0}, {-FLT_MAX, FLT_MAX, 0}}},
        // Found by a search as in kArithmeticCases: the same steps in float give other values.
        {"far apart on z",
         {{1, 2.2021308e-13f, 0}, {5, 5, 5}, {-1.3888752f, 0, 2}, {0.6456658f, 0, -5.8242535e+14f}},
         {1.8055624f, 2.5f, -2.9121267e+14f},
         {{-0.8055624f, -2.5f, 2.9121267e+14f},
          {3.1944375f, 2.5f, 2.9121267e+14f},
          {-3.1944375f, -2.5f, 2.9121267e+14f},
          {-1.1598966f, -2.5f, -2.9121267e+14f}}},
        {"a tiny lower bound",
         {{1.5575024e-08f, 1.5575024e-08f, 1.5575024e-08f}, {2, 0.023998737f, -0.56672794f}},
         {1, 0.011999376f, -0.28336397f},
         {{-1, -0.01199936f, 0.283364f}, {1, 0.011999361f, -0.28336397f}}},
        {"a huge z beside small x and y",
         {{-1.7199385e-14f, 0.5062526f, 2.8010086e+22f},
          {10, 10, -9353.47f},
          {-3.79017e-17f, 0.9209277f, 4.8799266e-06f}},
         {5, 5.253126f, 1.4005043e+22f},
         {{-5, -4.7468734f, 1.4005043e+22f},
          {5, 4.746874f, -1.4005043e+22f},
          {-5, -4.3321986f, -1.4005043e+22f}}},
    };
    for (const CentreCase& c : cases) {
        SCOPED_TRACE(c.name);
        Tentity e;
        MakePoints(e, c.before);
        EXPECT_TRUE(SameBits(c.centre, e.CentreOnOrigin()));
        const auto got = test::PointPositions(e);
        // This must be an ASSERT: the loop below indexes `after` by the number of points found,
        // and would run past its end if there were more.
        ASSERT_EQ(got.size(), c.after.size());
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_TRUE(SameBits(c.after[i], got[i])) << "point " << i;
    }
}

TEST(CentreOnOrigin, EntityWithoutPointsIsUnchanged) {
    Tentity e;
    // The empty box runs from 1e8 to -1e8: its centre is 0.
    EXPECT_EQ(e.CentreOnOrigin(), (TVec3{0, 0, 0}));
    EXPECT_TRUE(e.Points.empty());
    EXPECT_EQ(e.Position, (TVec3{0, 0, 0}));
}

TEST(CentreOnOrigin, KeepsNormalsAndMovesSharedPointsOnce) {
    Tentity e;
    tface& a = e.NewFace();
    a.AddVertex(2, 0, 0, 0, 0, 1);
    a.AddVertex(6, 0, 0, 0, 0, 1);
    a.AddVertex(2, 4, 0, 0, 0, 1);
    tface& b = e.NewFace();
    b.AddVertex(6, 0, 0, 0, 0, 1);
    b.AddVertex(2, 4, 0, 0, 0, 1);
    b.AddVertex(6, 4, 2, 0, 0, 1);
    e.ComputeNormals();
    // The normals are copied after ComputeNormals and before the move, because moving all points
    // by one offset must leave them exactly as they were.
    const auto na = NormalsOf(a), nb = NormalsOf(b);
    e.CentreOnOrigin();
    EXPECT_EQ(NormalsOf(a), na);
    EXPECT_EQ(NormalsOf(b), nb);
    // The box runs from (2, 0, 0) to (6, 4, 2), so (4, 2, 1) is subtracted. Moving per corner
    // instead of per point would shift the shared (6, 0, 0) twice, to (-2, -4, -2) instead of (2,
    // -2, -1).
    const std::vector<TVec3> expected = {{-2, -2, -1}, {2, -2, -1}, {-2, 2, -1}, {2, 2, 1}};
    EXPECT_EQ(test::PointPositions(e), expected);
    EXPECT_EQ(b.Vertices[0].Point, a.Vertices[1].Point);
}

TEST(CentreOnOrigin, ThePointSearchFindsThePointsWhereTheyNowAre) {
    Tentity e;
    MakePoints(e, {{2, 0, 0}, {6, 0, 0}});
    e.CentreOnOrigin();
    EXPECT_EQ(e.FindPoint(-2, 0, 0), &e.Points[0]);
    // x = 2 was the first point's place before the move and is the second's after it. A search
    // still working from the old positions would return the wrong point here, and would still find
    // one at 6 below.
    EXPECT_EQ(e.FindPoint(2, 0, 0), &e.Points[1]);
    EXPECT_EQ(e.FindPoint(6, 0, 0), nullptr);
    // 2.005 is close enough to the moved point at 2 to join it, so AddVertex must search the new
    // positions too; otherwise a third point would appear.
    e.NewFace().AddVertex(2.005f, 0, 0, 0, 0, 1);
    EXPECT_EQ(e.Points.size(), 2u) << "a new corner joins the moved point";
}

} // namespace
} // namespace pv
