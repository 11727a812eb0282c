// The reading of all mesh entities on DXF snippets in memory: each kind of entity, block
// placements, sections, the counts of what gives no face, errors and bounds. Every snippet
// is read on one thread and again on two, which must give the very same.
#include "base/errors.h"
#include "dxf/byte_source.h"
#include "dxf/mesh_reader.h"
#include "recording_sink.h"
#include "snippets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace pv {
namespace {

using namespace test;

// --- Reading ------------------------------------------------------------------------------------

struct TRead {
    // Everything one reading leaves behind, gathered so that a test, and the comparison of one
    // thread with two, can look at it after an error too.
    std::vector<TTriangle> Triangles;
    std::vector<TEdgeBits> Hidden;
    TMeshStats Stats;
    std::string Error;
};

// Reads `text` once and never throws a PvError: its message goes into Error, and the triangles
// delivered before it stay in the result.
TRead ReadOn(const std::string& text, const TPlacementLimits& limits, bool twoThreads) {
    TRead r;
    TRecordingSink sink;
    MemorySource source(text);
    // The same call serves both ways of reading; only the sink it writes to differs. The counts go
    // straight into r.Stats by reference.
    const auto read = [&](TFaceSink& to) { ReadAllMeshes(source, to, r.Stats, nullptr, limits); };
    try {
        // On two threads the reading is handed to ReadAhead, which passes the faces on to the
        // sink; an error has to arrive here just as it does from the direct call.
        if (twoThreads)
            ReadAhead(read, sink, nullptr);
        else
            read(sink);
    } catch (const PvError& e) {
        r.Error = e.Message();
    }
    // Done after the try block, so that a reading that failed still gives what it had built.
    r.Triangles = std::move(sink.Triangles);
    r.Hidden = std::move(sink.Hidden);
    return r;
}

/// Reads on one thread, and checks that reading on two gives the very same.
TRead Read(const std::string& text, const TPlacementLimits& limits = {}) {
    // The result on one thread is the reference: it is the one returned, and the messages name the
    // other as the one that differs.
    TRead r = ReadOn(text, limits, false);
    const TRead two = ReadOn(text, limits, true);
    EXPECT_EQ(two.Error, r.Error) << "on two threads";
    EXPECT_EQ(two.Triangles, r.Triangles) << "on two threads";
    EXPECT_EQ(two.Hidden, r.Hidden) << "on two threads";
    // The counts are compared one by one: faces by source, faces through INSERTs, and the map of
    // skipped records.
    EXPECT_TRUE(std::equal(std::begin(two.Stats.Faces), std::end(two.Stats.Faces),
                           std::begin(r.Stats.Faces)) &&
                two.Stats.ThroughInsert == r.Stats.ThroughInsert &&
                two.Stats.Skipped == r.Stats.Skipped)
        << "counts on two threads";
    return r;
}

// How many triangles came from one kind of entity; a quadrilateral counts as two.
std::uint64_t Faces(const TRead& r, TFaceSource source) {
    return r.Stats.Faces[static_cast<int>(source)];
}

// A name that was never counted gives 0, so a test can ask for one without knowing whether it is
// there.
std::uint64_t Skipped(const TRead& r, const std::string& what) {
    const auto it = r.Stats.Skipped.find(what);
    return it == r.Stats.Skipped.end() ? 0 : it->second;
}

// The corners of the unit square, counterclockwise from the origin; most snippets are built from
// them, so their triangles can be recognised at a glance.
const TCorner k0{0, 0, 0}, kX{1, 0, 0}, kXY{1, 1, 0}, kY{0, 1, 0};

// --- The kinds of entity
// --------------------------------------------------------------------------

TEST(AllMeshes, Face3dCornersComeFromTheEntityAlone) {
    // The third 3DFACE gives x for corners 0, 1 and 3 and nothing for corner 2, which must be (0,
    // 0, 0) and not left over from the faces before. Its fourth corner is x = 7, so it makes two
    // triangles: (7, 0, 6) and (7, 6, 5) by their x.
    const TRead r = Read(File("", Face({k0, kX, kXY, kY}) + Face({k0, kX, kXY}) +
                                      Pairs({{0, "3DFACE"}, {10, "5"}, {11, "6"}, {13, "7"}})));
    EXPECT_EQ(r.Error, "");
    const std::vector<TTriangle> expected = {
        {kY, kXY, kX},
        {kY, kX, k0},  // four corners: two triangles
        {kXY, kX, k0}, // no 13/23/33: the fourth repeats the third
        // missing codes give 0, and a fourth corner with any of its codes is its own
        {{7, 0, 0}, {0, 0, 0}, {6, 0, 0}},
        {{7, 0, 0}, {6, 0, 0}, {5, 0, 0}}};
    EXPECT_EQ(r.Triangles, expected);
    // Two for the quadrilateral, one for the triangle and two for the incomplete face.
    EXPECT_EQ(Faces(r, TFaceSource::Face3d), 5u);
}

TEST(AllMeshes, PolyfaceMeshes) {
    // Face records number these from 1, so v[0] is vertex 1 and a 5 in a record means v[4].
    const TCorner v[5] = {k0, kX, kXY, kY, {2, 0, 0}};
    const TRead r = Read(File(
        "", Polyface({v[0], v[1], v[2], v[3], v[4]}, {{1, 2, 3, 4}, // a quadrilateral
                                                      {1, -2, 5},   // a triangle with a hidden edge
                                                      {4, 0, 3},    // zeros left out: an edge
                                                      {1, 2, 6},    // no vertex 6
                                                      {3, 3, 4, 4}}))); // fourth equals third
    EXPECT_EQ(r.Error, "");
    // The quadrilateral gives two triangles, and the records {1, -2, 5} and {3, 3, 4, 4} one each.
    // The sign only marks an edge; the vertex is its magnitude. The last one is degenerate, with
    // two equal corners, and is still given.
    const std::vector<TTriangle> expected = {
        {kY, kXY, kX}, {kY, kX, k0}, {v[4], kX, k0}, {kY, kXY, kXY}};
    EXPECT_EQ(r.Triangles, expected);
    // {4, 0, 3} has two corners left once its zero is dropped. It is counted as an edge, apart
    // from a record whose number is out of range.
    EXPECT_EQ(Skipped(r, kEdgeRecord), 1u);
    EXPECT_EQ(Skipped(r, kIndexPastVertices), 1u);
    EXPECT_EQ(Faces(r, TFaceSource::Polyface), 4u);
}

TEST(AllMeshes, PolyfaceFaceBeforeItsVertices) {
    // Vertex numbers count the mesh vertices read before the face record.
    const std::string polyline = Pairs({{0, "POLYLINE"}, {70, "64"}}) + Vertex(192, k0) +
                                 FaceRecord({1, 2, 3}) + Vertex(192, kX) + Vertex(192, kXY) +
                                 FaceRecord({1, 2, 3}) + Pairs({{0, "SEQEND"}});
    // The first record comes when one vertex has been read, so its numbers 2 and 3 point past the
    // end and it is counted as skipped. The very same record makes a triangle after the other two
    // vertices.
    const TRead r = Read(File("", polyline));
    EXPECT_EQ(r.Triangles, (std::vector<TTriangle>{{kXY, kX, k0}}));
    EXPECT_EQ(Skipped(r, kIndexPastVertices), 1u);
}

TEST(AllMeshes, PolygonMeshCells) {
    // A 3 x 2 grid: v(m, n) is vertex m * 2 + n.
    const std::vector<TCorner> grid = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0},
                                       {1, 1, 0}, {2, 0, 0}, {2, 1, 0}};
    // Takes the four corners in order around the cell and gives the two triangles in the order the
    // reader does, split along b-d.
    const auto cell = [&](int a, int b, int c, int d) {
        // read like a 3DFACE with corners v(a), v(b), v(c), v(d)
        return std::vector<TTriangle>{{grid[d], grid[c], grid[b]}, {grid[d], grid[b], grid[a]}};
    };
    // Missing is the number of cells that lack a corner because the file holds fewer vertices than
    // M x N.
    struct TCase {
        const char* Name;
        int Flags;
        std::vector<TCorner> Vertices;
        std::vector<std::vector<TTriangle>> Cells;
        std::uint64_t Missing;
    };
    // Flag 16 marks a polygon mesh, 1 closes it in M and 32 in N. An open 3 x 2 grid has 2 x 1
    // cells. Closed in M a third joins row 2 to row 0, corners 4, 0, 1, 5; closed in N each of the
    // two rows gets a second cell back to n = 0, such as 1, 3, 2, 0. With five vertices the cell
    // 2, 4, 5, 3 has no vertex 5 and is counted.
    const std::vector<TCase> cases = {
        {"open", 16, grid, {cell(0, 2, 3, 1), cell(2, 4, 5, 3)}, 0},
        {"closed in M", 16 | 1, grid, {cell(0, 2, 3, 1), cell(2, 4, 5, 3), cell(4, 0, 1, 5)}, 0},
        {"closed in N",
         16 | 32,
         grid,
         {cell(0, 2, 3, 1), cell(1, 3, 2, 0), cell(2, 4, 5, 3), cell(3, 5, 4, 2)},
         0},
        {"too few vertices", 16, {grid.begin(), grid.begin() + 5}, {cell(0, 2, 3, 1)}, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TRead r = Read(File("", PolygonMesh(c.Flags, 3, 2, c.Vertices)));
        std::vector<TTriangle> expected;
        // Flattens the cells into one list; they are written in the order the reader goes through
        // them, M outside and N inside.
        for (const auto& triangles : c.Cells)
            expected.insert(expected.end(), triangles.begin(), triangles.end());
        EXPECT_EQ(r.Error, "");
        EXPECT_EQ(r.Triangles, expected);
        EXPECT_EQ(Skipped(r, kCellWithoutCorner), c.Missing);
    }
}

TEST(AllMeshes, PolygonMeshLeavesOutSplineFramePointsAndExtraVertices) {
    // The records at (9, 9, 9) are frame points, bit 16, and stand before and between the real
    // ones: they must take no place in the grid. The one at (5, 5, 5) is a fifth vertex in a 2 x 2
    // mesh and is ignored.
    const std::string polyline = Pairs({{0, "POLYLINE"}, {70, "16"}, {71, "2"}, {72, "2"}}) +
                                 Vertex(16, {9, 9, 9}) + Vertex(64, k0) + Vertex(64, kY) +
                                 Vertex(16, {9, 9, 9}) + Vertex(64, kX) + Vertex(64, kXY) +
                                 Vertex(64, {5, 5, 5}) + Pairs({{0, "SEQEND"}});
    const TRead r = Read(File("", polyline));
    // The vertices left are k0, kY, kX and kXY, one cell with the corners k0, kX, kXY, kY. Had a
    // frame point been counted, the corners would have shifted.
    EXPECT_EQ(r.Triangles, (std::vector<TTriangle>{{kY, kXY, kX}, {kY, kX, k0}}));
}

TEST(AllMeshes, SmoothedPolygonMeshes) {
    // A 2 x 2 fitted surface (VERTEX bit 8) at z = 1, a 3 x 2 frame (bit 16) at z = 9, and
    // plain records at z = 0 that a writer of a smoothed mesh would not write.
    const std::vector<TCorner> surface = {{0, 0, 1}, {0, 1, 1}, {1, 0, 1}, {1, 1, 1}};
    // The same square at z = 0, so that the height alone tells which set of records a result was
    // built from.
    const std::vector<TCorner> plain = {k0, kY, kX, kXY};
    // Writes six frame points, then `fitted` surface records, then the four plain ones. The index
    // wraps at four, which lets a case ask for five fitted records, one too many.
    const auto records = [&](int fitted) {
        std::string text;
        for (int i = 0; i < 6; ++i)
            text += Vertex(64 | 16, {static_cast<float>(i), 0, 9});
        for (int i = 0; i < fitted; ++i)
            text += Vertex(64 | 8, surface[static_cast<std::size_t>(i % 4)]);
        for (const TCorner& c : plain)
            text += Vertex(64, c);
        return text;
    };
    // The sizes are text and not numbers, so that a case can put letters there and show whether
    // the reader converts them.
    const auto mesh = [&](int flags, const char* m, const char* n, const char* sm, const char* sn,
                          int fitted) {
        return Pairs({{0, "POLYLINE"},
                      {70, std::to_string(flags)},
                      {71, m},
                      {72, n},
                      {73, sm},
                      {74, sn}}) +
               records(fitted) + Pairs({{0, "SEQEND"}});
    };
    // One cell of corners v0, v2, v3, v1, read like a 3DFACE.
    const auto cell = [](const std::vector<TCorner>& v) {
        // For a 2 x 2 mesh in the order v(0,0), v(0,1), v(1,0), v(1,1): the two triangles share
        // the edge from v1 to v2.
        return std::vector<TTriangle>{{v[1], v[3], v[2]}, {v[1], v[2], v[0]}};
    };
    struct TCase {
        const char* Name;
        std::string Mesh;
        std::vector<TTriangle> Expected;
        const char* Error;
    };
    // The fitted surface is used only with flag 4, sizes above zero and exactly 73 x 74 fitted
    // records: 4 fit 2 x 2, while 3 or 5 fall back to the plain records and 71 x 72. Closed in M,
    // the second cell runs from row 1 back to row 0, corners v2, v0, v1, v3. A size is converted
    // only when its set of records is the one used, so "x" is an error in the last case alone.
    const std::vector<TCase> cases = {
        {"flag 4 and 73 x 74 fitted records: the fitted surface",
         mesh(16 | 4, "2", "2", "2", "2", 4), cell(surface), ""},
        {"closed in M: the fitted surface wraps",
         mesh(16 | 4 | 1, "2", "2", "2", "2", 4),
         {cell(surface)[0],
          cell(surface)[1],
          {surface[3], surface[1], surface[0]},
          {surface[3], surface[0], surface[2]}},
         ""},
        {"fewer fitted records than 73 x 74: the plain ones, 71 x 72",
         mesh(16 | 4, "2", "2", "2", "2", 3), cell(plain), ""},
        {"more fitted records than 73 x 74", mesh(16 | 4, "2", "2", "2", "2", 5), cell(plain), ""},
        {"73 of 0", mesh(16 | 4, "2", "2", "0", "2", 4), cell(plain), ""},
        {"no flag 4: fitted records are left out", mesh(16, "2", "2", "2", "2", 4), cell(plain),
         ""},
        {"no flag 4: 73 and 74 are not converted", mesh(16, "2", "2", "x", "y", 4), cell(plain),
         ""},
        {"the fitted surface used: 71 and 72 are not converted",
         mesh(16 | 4, "x", "y", "2", "2", 4), cell(surface), ""},
        {"the plain records used: 71 is converted",
         mesh(16 | 4, "x", "2", "2", "2", 3),
         {},
         "'x' is not a valid integer value"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TRead r = Read(File("", c.Mesh));
        EXPECT_EQ(r.Error, c.Error);
        EXPECT_EQ(r.Triangles, c.Expected);
    }
}

TEST(AllMeshes, UnusedPointsOfAPolygonMeshAreNotConverted) {
    // A coordinate of 1e9999 overflows when it is used.
    const auto mesh = [](int flags, int fittedFlags) {
        // The mesh is 1 x 2 both ways and has no cell, so what the test sees is whether points are
        // converted and not whether faces are built. The bad record stands third; `fittedFlags`
        // makes it a fitted or a plain one.
        return Pairs({{0, "POLYLINE"},
                      {70, std::to_string(flags)},
                      {71, "1"},
                      {72, "2"},
                      {73, "1"},
                      {74, "2"}}) +
               Vertex(64, k0) + Vertex(64, kX) +
               Pairs({{0, "VERTEX"}, {10, "1e9999"}, {70, std::to_string(fittedFlags)}}) +
               Vertex(64 | 8, kY) + Vertex(64, kXY) + Pairs({{0, "SEQEND"}});
    };
    // Without flag 4 the fitted records are left out, the bad one among them.
    EXPECT_EQ(Read(File("", mesh(16, 64 | 8))).Error, "");
    // With flag 4 the bad record and the one after it are the two fitted records of 1 x 2, so the
    // surface is used and its overflow is an error.
    EXPECT_EQ(Read(File("", mesh(16 | 4, 64 | 8))).Error, "Floating point overflow");
    EXPECT_EQ(Read(File("", mesh(16, 64))).Error, ""); // the third plain record of 1 x 2
}

TEST(AllMeshes, HugeCountsOfAPolygonMeshCostOnlyItsVertices) {
    // Flags 49 are 16 + 1 + 32, closed both ways, so the mesh claims M x N cells with two vertices
    // to build them from. Visiting the cells one by one would not end in any useful time.
    const std::string polyline =
        Pairs({{0, "POLYLINE"}, {70, "49"}, {71, "2147483647"}, {72, "2147483647"}}) +
        Vertex(64, k0) + Vertex(64, kX) + Pairs({{0, "SEQEND"}});
    const TRead r = Read(File("", polyline));
    EXPECT_TRUE(r.Triangles.empty());
    // The product, about 4.6e18, fits 64 bits but not 32; the ull keeps the expected value from
    // overflowing as an int.
    EXPECT_EQ(Skipped(r, kCellWithoutCorner), 2147483647ull * 2147483647ull);
}

TEST(AllMeshes, MeshFacesOfThreeToSixCorners) {
    const std::vector<TCorner> v = {k0, kX, kXY, kY, {0.5f, 2, 0}, {-1, 1, 0}};
    // The face list is a corner count followed by that many vertex numbers, counted from 0 here,
    // unlike a polyface's. The last two faces are one with two corners, an edge, and one that
    // names vertex 9 of six.
    const TRead r = Read(File("", Mesh(v, {3, 0, 1, 2, 4, 0, 1, 2, 3, 5, 0, 1, 2, 4, 3,
                                           6, 0, 1, 2, 4, 3, 5, 2, 0, 1, 3, 0, 1, 9})));
    EXPECT_EQ(r.Error, "");
    // A face of n corners becomes n - 2 triangles that share its last corner. The pentagon 0, 1,
    // 2, 4, 3 gives (3, 4, 2), (3, 2, 1) and (3, 1, 0): the corners follow the face's list, not
    // the vertex numbers.
    const std::vector<TTriangle> expected = {
        {v[2], v[1], v[0]},                                         // 3 corners
        {v[3], v[2], v[1]}, {v[3], v[1], v[0]},                     // 4
        {v[3], v[4], v[2]}, {v[3], v[2], v[1]}, {v[3], v[1], v[0]}, // 5
        {v[5], v[3], v[4]}, {v[5], v[4], v[2]}, {v[5], v[2], v[1]}, {v[5], v[1], v[0]}}; // 6
    EXPECT_EQ(r.Triangles, expected);
    EXPECT_EQ(Skipped(r, kEdgeRecord), 1u);
    EXPECT_EQ(Skipped(r, kIndexPastVertices), 1u);
    // 1 + 2 + 3 + 4 triangles; the two faces left out add nothing.
    EXPECT_EQ(Faces(r, TFaceSource::Mesh), 10u);
}

TEST(AllMeshes, HiddenEdges) {
    // Bits of each triangle a, b, c: 1 the edge a-b, 2 b-c, 4 c-a.
    const TCorner v[5] = {k0, kX, kXY, kY, {0.5f, 2, 0}};
    const std::vector<TCorner> five(std::begin(v), std::end(v));
    // The pentagon alone in a block, for the case that places it mirrored.
    const std::string pentagonBlock = Block("P", Mesh(five, {5, 0, 1, 2, 4, 3}));
    struct TCase {
        const char* Name;
        std::string File;
        std::vector<TEdgeBits> Hidden;
    };
    // Bits meet where an edge is both a diagonal and flagged: with 70 = 9 the second triangle has
    // 1 for the diagonal, 2 for c1-c0 and 4 for c0-c3. Flag 16 lies outside the four edge bits and
    // hides nothing. Unmirrored, the last case would be 4 and 1 + 4; reversing the corners turns
    // the 1 into 2 and leaves 4, as c-a stays the edge between the first and last corner.
    const std::vector<TCase> cases = {
        // (c3, c2, c1) hides its edge c1-c3, (c3, c1, c0) its edge c3-c1: the diagonal.
        {"a four-cornered 3DFACE: the diagonal", File("", Face({k0, kX, kXY, kY})), {4, 1}},
        // 70 = 1 + 8: the edges c0-c1 and c3-c0, both in the second triangle.
        {"a 3DFACE whose group 70 hides two edges",
         File("", Face({k0, kX, kXY, kY}, {{70, "9"}})),
         {4, 1 | 2 | 4}},
        {"a 3DFACE whose group 70 hides every edge",
         File("", Face({k0, kX, kXY, kY}, {{70, "15"}})),
         {7, 7}},
        // (c2, c1, c0): its edges come from c1-c2 (2), c0-c1 (1) and c3-c0 (8).
        {"a three-cornered 3DFACE", File("", Face({k0, kX, kXY}, {{70, "2"}})), {1}},
        {"a three-cornered 3DFACE, group 70 = 9",
         File("", Face({k0, kX, kXY}, {{70, "9"}})),
         {2 | 4}},
        {"a group 70 that is no integer hides nothing and is no error",
         File("", Face({k0, kX, kXY}, {{70, "x"}}) + Face({k0, kX, kXY}, {{70, "16"}})),
         {0, 0}},
        // Negative numbers hide the edge from their vertex to the next: c2-c3 and c0-c1.
        {"a polyface quadrilateral",
         File("", Polyface(five, {{1, 2, -3, 4}, {-1, 2, 3, 4}})),
         {4 | 1, 1, 4, 1 | 2}},
        // (c2, c1, c0): its edges start at c1, c0 and c2.
        {"a polyface triangle", File("", Polyface(five, {{1, -2, 3}, {-1, 2, -3}})), {1, 2 | 4}},
        {"a polyface face with a zero: the edge reaches the next vertex",
         File("", Polyface(five, {{1, -2, 0, 5}})),
         {1}},
        {"a polygon mesh cell: the diagonal",
         File("", PolygonMesh(16, 2, 2, {k0, kY, kX, kXY})),
         {4, 1}},
        // (v4, v3, v2), (v4, v2, v1), (v4, v1, v0): the inner edges v4-v2 and v4-v1.
        {"a MESH pentagon", File("", Mesh(five, {5, 0, 1, 2, 4, 3, 3, 0, 1, 2})), {4, 1 | 4, 1, 0}},
        // A mirrored placement reverses each triangle: edges a-b and b-c trade bits.
        {"a mirrored MESH pentagon", File(pentagonBlock, Insert("P", {{41, "-1"}})), {4, 2 | 4, 2}},
        {"a mirrored 3DFACE",
         File(Block("Q", Face({k0, kX, kXY, kY}, {{70, "8"}})), Insert("Q", {{42, "-1"}})),
         {4, 4 | 2}},
    };
    // Only the bits are compared here; where the triangles lie is checked by the tests of each
    // kind.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TRead r = Read(c.File);
        EXPECT_EQ(r.Error, "");
        EXPECT_EQ(r.Hidden, c.Hidden);
    }
}

// --- Block placements
// ------------------------------------------------------------------------------

// A block whose one triangle (0, 0, 0), (1, 0, 0), (1, 1, 0) is read as (1,1,0) (1,0,0) (0,0,0).
const std::string kTriangleBlock = Block("T", Face({k0, kX, kXY}));

TEST(AllMeshes, InsertsPlaceTheirBlock) {
    struct TCase {
        const char* Name;
        std::string Insert;
        std::vector<TTriangle> Expected;
    };
    // The order is scale, turn, move. In the array, (1, 1) scaled in x is (2, 1) and turned (-1,
    // 2); the column step (10, 0) turns into (0, 10) and the row step (0, 20) into (-20, 0),
    // neither doubled by the scale. One negative scale factor mirrors, so the corners are reversed
    // to keep the face's side. Extrusion 0, 0, -1 negates x and z together, which is a rotation,
    // so there the order stays.
    const std::vector<TCase> cases = {
        {"moved",
         Insert("T", {{10, "5"}, {20, "6"}, {30, "7"}}),
         {{{6, 7, 7}, {6, 6, 7}, {5, 6, 7}}}},
        {"scaled",
         Insert("T", {{41, "2"}, {42, "3"}, {43, "4"}}),
         {{{2, 3, 0}, {2, 0, 0}, {0, 0, 0}}}},
        {"turned 90 degrees", Insert("T", {{50, "90"}}), {{{-1, 1, 0}, {0, 1, 0}, {0, 0, 0}}}},
        {"mirrored: corners reversed",
         Insert("T", {{41, "-1"}}),
         {{{0, 0, 0}, {-1, 0, 0}, {-1, 1, 0}}}},
        {"upside down: extrusion 0, 0, -1 (the object x axis is -x)",
         Insert("T", {{210, "0"}, {220, "0"}, {230, "-1"}}),
         {{{-1, 1, 0}, {-1, 0, 0}, {0, 0, 0}}}},
        {"zero extrusion counts as 0, 0, 1",
         Insert("T", {{210, "0"}, {220, "0"}, {230, "0"}}),
         {{kXY, kX, k0}}},
        {"name in another case", Insert("t"), {{kXY, kX, k0}}},
        {"array: rows outer, columns inner, offsets turned but not scaled",
         Insert("T", {{41, "2"}, {50, "90"}, {70, "2"}, {71, "2"}, {44, "10"}, {45, "20"}}),
         {{{-1, 2, 0}, {0, 2, 0}, {0, 0, 0}},
          {{-1, 12, 0}, {0, 12, 0}, {0, 10, 0}},
          {{-21, 2, 0}, {-20, 2, 0}, {-20, 0, 0}},
          {{-21, 12, 0}, {-20, 12, 0}, {-20, 10, 0}}}},
        {"array with spacing 0: copies at one offset placed once",
         Insert("T", {{70, "3"}, {71, "2"}, {44, "0"}, {45, "5"}}),
         {{kXY, kX, k0}, {{1, 6, 0}, {1, 5, 0}, {0, 5, 0}}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TRead r = Read(File(kTriangleBlock, c.Insert));
        EXPECT_EQ(r.Error, "");
        EXPECT_EQ(r.Triangles, c.Expected);
        // The faces here all come from the block, so each of them must also be counted as placed
        // through an INSERT.
        EXPECT_EQ(r.Stats.ThroughInsert, c.Expected.size());
    }
}

TEST(AllMeshes, BlockBasePointAndNesting) {
    // B holds T moved by (10, 0, 0); B's base point is (1, 0, 0); B is placed at (0, 5, 0)
    // and, mirrored, inside C, which is defined before B.
    const std::string blocks = Block("C", Insert("B", {{41, "-1"}})) +
                               Block("B", Insert("T", {{10, "10"}}), "1") + kTriangleBlock;
    // C stands before the B it refers to, so a name can be resolved only when the blocks have all
    // been read.
    const TRead r = Read(File(blocks, Insert("B", {{20, "5"}}) + Insert("C")));
    EXPECT_EQ(r.Error, "");
    // In B the triangle spans x = 10 to 11; taking off the base point gives 9 to 10. Moving by y =
    // 5 yields the first result. C's INSERT scales x by -1 after the base point is taken off,
    // giving -9 to -10, with the corners reversed because it mirrors.
    const std::vector<TTriangle> expected = {{{10, 6, 0}, {10, 5, 0}, {9, 5, 0}},
                                             {{-9, 0, 0}, {-10, 0, 0}, {-10, 1, 0}}};
    EXPECT_EQ(r.Triangles, expected);
}

TEST(AllMeshes, BlockFacesStandWhereTheirInsertStands) {
    // The INSERT of T stands between two faces of the block itself, so a reader that gave a
    // block's own faces first and its nested ones later would be caught.
    const std::string blocks = Block("P", Face({{5, 0, 0}, {6, 0, 0}, {6, 1, 0}}) + Insert("T") +
                                              Face({{7, 0, 0}, {8, 0, 0}, {8, 1, 0}})) +
                               kTriangleBlock;
    const TRead r = Read(File(blocks, Face({{0, 0, 9}, {1, 0, 9}, {1, 1, 9}}) + Insert("P")));
    // An ASSERT, because the lines below index the four triangles.
    ASSERT_EQ(r.Triangles.size(), 4u);
    // The first corner is enough to tell the faces apart: z = 9 is the model-space face, x = 6 and
    // 8 are P's own, and (1, 1, 0) is T's, between them.
    EXPECT_EQ(r.Triangles[0].A, (TCorner{1, 1, 9}));
    EXPECT_EQ(r.Triangles[1].A, (TCorner{6, 1, 0}));
    EXPECT_EQ(r.Triangles[2].A, (TCorner{1, 1, 0}));
    EXPECT_EQ(r.Triangles[3].A, (TCorner{8, 1, 0}));
}

TEST(AllMeshes, InsertsThatAreNotFollowed) {
    std::string deep; // D0 places D1, ..., D64 places D65, which holds the triangle
    for (int i = 0; i < 65; ++i)
        deep += Block(Numbered("D", i), Insert(Numbered("D", i + 1)));
    // The only face of the chain, so whether a triangle comes out shows whether the last level was
    // reached.
    deep += Block("D65", Face({k0, kX, kXY}));
    struct TCase {
        const char* Name;
        std::string File;
        std::size_t Triangles;
        const char* Reason;
    };
    // Starting at D1, D65 is the 65th level and is refused; starting at D2 it is the 64th and is
    // still placed. In the loop through A and B, A's own triangle is built once, and the INSERT
    // that would enter A again is counted. A refused INSERT is no error and doesn't stop those
    // after it, as T after NONE shows.
    const std::vector<TCase> cases = {
        {"a missing block", File(kTriangleBlock, Insert("NONE") + Insert("T")), 1, kMissingBlock},
        {"a block reaching itself through another",
         File(Block("A", Face({k0, kX, kXY}) + Insert("B")) + Block("B", Insert("A")), Insert("A")),
         1, kRecursiveInsert},
        // An INSERT of model space is the first level.
        {"nesting over 64 levels", File(deep, Insert("D1")), 0, kNestingOver64},
        {"64 levels are followed", File(deep, Insert("D2")), 1, nullptr},
        {"blocks defined after ENTITIES are not seen",
         Section("ENTITIES", Insert("T")) + Section("BLOCKS", kTriangleBlock), 0, kMissingBlock},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TRead r = Read(c.File);
        EXPECT_EQ(r.Error, "");
        EXPECT_EQ(r.Triangles.size(), c.Triangles);
        // A null Reason marks a case in which nothing is expected to be refused.
        if (c.Reason != nullptr) {
            EXPECT_EQ(Skipped(r, c.Reason), 1u);
        }
    }
}

TEST(AllMeshes, TheFirstDefinitionOfANameWins) {
    // "T" and "t" are one name, since case is ignored. The second definition lies at z = 5, so the
    // result shows which of the two was placed.
    const TRead r = Read(
        File(kTriangleBlock + Block("t", Face({{5, 5, 5}, {6, 5, 5}, {6, 6, 5}})), Insert("T")));
    EXPECT_EQ(r.Triangles, (std::vector<TTriangle>{{kXY, kX, k0}}));
}

TEST(AllMeshes, EachSkippedRecordCountsOnce) {
    // A solid, a triangle and an INSERT of a missing block: two records that give no face beside
    // one that does.
    const std::string blocks = Block("S", Pairs({{0, "3DSOLID"}, {8, "0"}, {1, "acis data"}}) +
                                              Face({k0, kX, kXY}) + Insert("NONE"));
    // S is placed once, once moved, four times by an array of four columns and once by an INSERT
    // with attributes, seven times in all.
    const TRead r =
        Read(File(blocks + Block("UNUSED", Pairs({{0, "LINE"}})),
                  Insert("S") + Insert("S", {{10, "3"}}) + Insert("S", {{70, "4"}, {44, "1"}}) +
                      Pairs({{0, "LINE"}, {8, "0"}}) + Pairs({{0, "CIRCLE"}, {8, "0"}}) +
                      Pairs({{0, "LINE"}, {8, "0"}}) + Insert("S", {{66, "1"}}) +
                      Pairs({{0, "ATTRIB"}, {0, "SEQEND"}})));
    EXPECT_EQ(r.Error, "");
    EXPECT_EQ(r.Triangles.size(), 7u);
    EXPECT_EQ(r.Stats.ThroughInsert, 7u);
    // Records are counted, not placements: the solid and the missing block stand once in S and
    // count 1, not 7. The LINE in the block nobody places isn't counted, which leaves the two of
    // model space, and the ATTRIB and SEQEND belong to their INSERT.
    const std::map<std::string, std::uint64_t> expected = {
        {"3DSOLID", 1}, {kMissingBlock, 1}, {"LINE", 2}, {"CIRCLE", 1}};
    EXPECT_EQ(r.Stats.Skipped, expected);
}

TEST(AllMeshes, PaperSpaceIsLeftOut) {
    // Group 67 = 1 leaves out a face and an INSERT of the ENTITIES section, the two that are
    // counted. The same mark inside block P has no effect: its face comes out through the last
    // INSERT.
    const TRead r = Read(File(Block("P", Face({k0, kX, kXY}, {{67, "1"}})),
                              Face({k0, kX, kXY}, {{67, "1"}}) + Face({k0, kX, kY}, {{67, "0"}}) +
                                  Insert("P", {{67, "1"}}) + Insert("P")));
    EXPECT_EQ(r.Triangles, (std::vector<TTriangle>{{kY, kX, k0}, {kXY, kX, k0}}));
    EXPECT_EQ(Skipped(r, kPaperSpace), 2u);
}

// --- Sections, values, errors --------------------------------------------------------------------

TEST(AllMeshes, SectionsAndTheirEnd) {
    // Triangles is the number delivered by the end of the text or up to the error.
    struct TCase {
        const char* Name;
        std::string Text;
        std::size_t Triangles;
        const char* Error;
    };
    // An entity is built once the next group 0 or the end of the text closes it, which is why the
    // cases count whole faces before an error.
    const std::string face = Face({k0, kX, kXY});
    // The bad group code "x" stands where the second face would have been closed, so just the
    // first is given. The entity cut off by the end has its first corner alone and still makes one
    // triangle, its missing codes read as 0. The junk after the first ENDSEC isn't reached, and a
    // layer named ENTITIES doesn't start the section.
    const std::vector<TCase> cases = {
        {"no sections: one entities section", face + face + Pairs({{0, "EOF"}}), 2, ""},
        {"the reading ends at the ENDSEC of ENTITIES",
         Section("ENTITIES", face) + Section("ENTITIES", face) + "junk\r\n", 1, ""},
        {"other sections are passed over, their values unread",
         Section("HEADER", Pairs({{9, "$X"}, {70, "x"}, {30, "1e99999"}})) +
             Section("TABLES", Pairs({{0, "LAYER"}, {2, "ENTITIES"}})) + Section("ENTITIES", face),
         1, ""},
        {"an entity cut off by the end is built from what it holds",
         Pairs({{0, "SECTION"}, {2, "ENTITIES"}}) + face + Pairs({{0, "3DFACE"}, {10, "1"}}), 2,
         ""},
        {"a group code that is no integer: the entity it is in is not complete",
         Section("ENTITIES", face + face + "x\r\n1\r\n" + face), 1,
         "'x' is not a valid integer value"},
        {"a used integer that is no integer",
         Section("ENTITIES", face + Pairs({{0, "POLYLINE"}, {70, "6 4"}})), 1,
         "'6 4' is not a valid integer value"},
        {"an unused one is not converted",
         Section("ENTITIES", Pairs({{0, "POLYLINE"}, {70, "64"}, {71, "many"}}) + Vertex(192, k0) +
                                 Vertex(192, kX) + Vertex(192, kXY) + FaceRecord({1, 2, 3}) +
                                 Pairs({{0, "SEQEND"}})),
         1, ""},
        {"a coordinate beyond single precision",
         Section("ENTITIES", face + Pairs({{0, "3DFACE"}, {11, "4e38"}}) + face), 1,
         "Floating point overflow"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TRead r = Read(c.Text);
        EXPECT_EQ(r.Error, c.Error);
        EXPECT_EQ(r.Triangles.size(), c.Triangles);
    }
}

TEST(AllMeshes, CoordinatesAreStoredOnceAfterThePlacement) {
    // 1e39 is beyond single precision, 1e39 x 1e-10 is not.
    const std::string big =
        Block("BIG", Pairs({{0, "3DFACE"}, {10, "1e39"}, {11, "1"}, {12, "2"}}));
    // The x scale brings 1e39 down to 1e29, well inside single precision. Rounding the corner to a
    // float before the placement would have ended in an overflow.
    const TRead kept = Read(File(big, Insert("BIG", {{41, "1e-10"}})));
    EXPECT_EQ(kept.Error, "");
    ASSERT_EQ(kept.Triangles.size(), 1u);
    // C is the 3DFACE's first corner, as the order is reversed. The expected product is formed in
    // long double and rounded to float once, like the value it is compared with.
    EXPECT_EQ(kept.Triangles[0].C.x, static_cast<float>(1e39L * 1e-10L));
    const TRead over = Read(File(big, Insert("BIG")));
    EXPECT_EQ(over.Error, "Floating point overflow");
    // The block is never placed, so its corner is never brought to single precision and there is
    // nothing to overflow.
    const TRead unused = Read(File(big, ""));
    EXPECT_EQ(unused.Error, "");
}

TEST(AllMeshes, PlacementsBeyondTheBoundsStopBeforeTheyBuild) {
    // Four levels of 10 x 10 arrays: 10^8 placements of one triangle.
    std::string blocks = kTriangleBlock;
    // The block the next level places: T first, then each level just made.
    std::string inner = "T";
    // Each level multiplies by 100: L0 holds 100 triangles, L1 10,000, L2 1,000,000 and L3
    // 100,000,000.
    for (int i = 0; i < 4; ++i) {
        const std::string name = Numbered("L", i);
        blocks += Block(name, Insert(inner, {{70, "10"}, {71, "10"}, {44, "1"}, {45, "1"}}));
        inner = name;
    }
    const std::string face = Face({k0, kX, kXY});
    // L1 stays within the bound and is built whole. L3 alone would pass 50,000,000, and that has
    // to be known from the counts before its first triangle.
    const TRead faces = Read(File(blocks, face + Insert("L1") + Insert("L3")));
    EXPECT_EQ(faces.Triangles.size(), 1u + 10000u); // L3 was not begun
    EXPECT_EQ(faces.Error, "The block placements would make more than 50000000 faces; the "
                           "reading stops here");
    // With at most 5000 placements even L1, which needs over 10,000, is refused, so the
    // model-space face before it is all that comes out.
    const TRead placements =
        Read(File(blocks, face + Insert("L1")), TPlacementLimits{50'000'000, 5000});
    EXPECT_EQ(placements.Triangles.size(), 1u);
    EXPECT_EQ(placements.Error, "The file places blocks more than 5000 times; the reading stops "
                                "here");
}

TEST(AllMeshes, TheWorkOfPlacingIsBoundedBeforeItIsDone) {
    // A block of 100 vertices and no face, and a triangle block: each placement transforms
    // the block's vertices, faces or not.
    std::string polyface = Pairs({{0, "POLYLINE"}, {70, "64"}});
    for (int i = 0; i < 100; ++i)
        polyface += Vertex(192, {static_cast<float>(i), 0, 0});
    // V costs 100 transformed vertices a placement and gives no triangle, so a bound on faces
    // alone would never stop it.
    const std::string blocks = Block("V", polyface + Pairs({{0, "SEQEND"}})) + kTriangleBlock;
    const std::string face = Face({k0, kX, kXY});
    // An array with both spacings 1, so that no two copies share an offset and each of them is a
    // placement of its own.
    const auto array = [](const char* block, int columns, int rows) {
        return Insert(
            block,
            {{70, std::to_string(columns)}, {71, std::to_string(rows)}, {44, "1"}, {45, "1"}});
    };
    struct TCase {
        const char* Name;
        std::string Entities;
        // In order: the most faces, the most placements and the most vertices.
        TPlacementLimits Limits;
        std::size_t Triangles;
        std::string Error;
    };
    const std::string vertices =
        "The blocks place more than 1,000 vertices; the reading stops here";
    // 5 x 2 copies of V are exactly 1,000 vertices and pass; 11 copies are 1,100 and none is
    // placed, though the two T before them stay. The sum runs over the INSERTs: one V and then ten
    // more also pass the bound. P's 100 placements meet 30 INSERTs each, 3000 against a bound of
    // 2000. By default 3162 x 3162 x 100 is almost a billion vertices, twice what is allowed.
    const std::vector<TCase> cases = {
        {"vertices up to the bound", face + array("V", 5, 2), {50, 1000, 1000}, 1, ""},
        {"vertices past the bound: nothing of the INSERT is placed",
         face + array("T", 2, 1) + array("V", 11, 1) + face,
         {50, 1000, 1000},
         3,
         vertices},
        {"placements of blocks placed by other placements count",
         Insert("V") + array("T", 3, 1) + array("V", 10, 1),
         {50, 1000, 1000},
         3,
         vertices},
        // Each placement of P looks at its 30 INSERTs of a missing block.
        {"nested INSERTs passed over count against the bound on placements",
         array("P", 10, 10),
         {50, 2000, 1000},
         0,
         "The file places blocks more than 2000 times; the reading stops here"},
        {"the default bound: 500,000,000 vertices",
         face + array("V", 3162, 3162),
         {},
         1,
         "The blocks place more than 500,000,000 vertices; the reading stops here"},
    };
    // Thirty INSERTs that place nothing: work for the reader at each placement of P, without a
    // face or a vertex to show for it.
    std::string missing;
    for (int i = 0; i < 30; ++i)
        missing += Insert("NONE");
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TRead r = Read(File(blocks + Block("P", missing), c.Entities), c.Limits);
        EXPECT_EQ(r.Error, c.Error);
        EXPECT_EQ(r.Triangles.size(), c.Triangles);
    }
}

TEST(AllMeshes, SkippedKindsByNameAreBounded) {
    // 70 kinds of entity: 40 in a block placed after the model-space ones, 30 in model space.
    std::string block, entities;
    // Each kind stands twice in the block, so its count of 2 shows that a name already taken goes
    // on being counted under it.
    for (int i = 0; i < 40; ++i)
        block += Pairs({{0, Numbered("B", i)}, {0, Numbered("B", i)}});
    for (int i = 0; i < 30; ++i)
        entities += Pairs({{0, Numbered("M", i)}});
    // LINE comes last, when the names are used up, and has to land among the other kinds however
    // common it is.
    entities += Insert("K") + Insert("NONE") + Pairs({{0, "LINE"}});
    // An empty block is no missing one.
    const TRead r = Read(File(Block("K", block) + Block("E", ""), entities + Insert("E")));
    EXPECT_EQ(r.Error, "");
    // Names are taken as they are met: B0..B39 while the block is read, then M0..M23.
    std::map<std::string, std::uint64_t> expected;
    // The forty kinds of the block take the first forty of 64 names, although the block is placed
    // after the entities of model space.
    for (int i = 0; i < 40; ++i)
        expected[Numbered("B", i)] = 2;
    // 64 - 40 leaves 24 names for model space; the remaining kinds are summed under one heading.
    for (int i = 0; i < 24; ++i)
        expected[Numbered("M", i)] = 1;
    expected[kOtherKinds] = 6 + 1; // M24..M29 and LINE
    expected[kMissingBlock] = 1;   // reasons are always counted by name
    EXPECT_EQ(r.Stats.Skipped, expected);
}

TEST(AllMeshes, BlocksThatPlaceEachOtherEndAtTheBound) {
    // Ten blocks each placing all the others: simple paths without end in sight.
    std::string blocks;
    // No block may contain itself, so a path visits each of the ten at most once. That still
    // leaves close to a million paths from B0, which the nesting limit of 64 doesn't cut.
    for (int i = 0; i < 10; ++i) {
        std::string body = Face({k0, kX, kXY});
        for (int j = 0; j < 10; ++j)
            if (j != i) body += Insert(Numbered("B", j));
        blocks += Block(Numbered("B", i), body);
    }
    // The bound on faces is left far out of reach, so it is the 100,000 placements that end the
    // reading.
    const TRead r = Read(File(blocks, Insert("B0")), TPlacementLimits{50'000'000, 100000});
    // Compares the message up to the first digit of the bound, which leaves open how the number is
    // written.
    EXPECT_EQ(r.Error.substr(0, 34), "The file places blocks more than 1");
    // Each block holds one face, so there can't be more triangles than placements.
    EXPECT_LE(r.Triangles.size(), 100000u);
}

} // namespace
} // namespace pv
