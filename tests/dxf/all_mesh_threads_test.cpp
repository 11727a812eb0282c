// The reading of all mesh entities into an entity gives on two threads what it gives on one:
// the same points in the same order, the same corners, hidden edges, counts and error, on
// files large enough for many batches between the threads.
#include "base/errors.h"
#include "dxf/byte_source.h"
#include "mesh/dxf_load.h"
#include "snippets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace pv {
namespace {

using namespace test;

// Reads the same DXF text once with one thread and once with two, each time into a fresh entity,
// and requires equal results. Read flattens the entity into a TOutcome, turning corner pointers
// into point numbers so that two entities at different addresses can be compared. The texts come
// from the sample and fuzzing folders and from a generated torus, which is also damaged near its
// end, cut short or read under low limits. The reading on one thread is the reference, so a case
// needs no expected values of its own.
struct TOutcome {
    std::vector<TCorner> Points;
    std::vector<long> Corners;
    std::vector<std::uint8_t> Hidden;
    TMeshStats Stats;
    std::string Error;
};

TOutcome Read(const std::string& text, TReadThreads threads, const TPlacementLimits& limits) {
    Tentity e;
    e.SetColour(120, 170, 210);
    TOutcome out;
    TDxfReadOptions options;
    options.Threads = threads;
    options.AllMeshes = true;
    options.Stats = &out.Stats;
    options.Limits = limits;
    // An error is recorded and the copying below still runs, so what the entity holds after a
    // failed reading is compared too.
    try {
        MemorySource source(text);
        ReadDxf(e, source, options);
    } catch (const PvError& error) {
        out.Error = error.Message();
    }
    // Maps each point's address to its position in e.Points. The addresses hold because no point
    // is added from here on, and at() throws if a corner refers to a point outside the list.
    std::unordered_map<const Tpoint*, long> number;
    for (const Tpoint& p : e.Points) {
        number.emplace(&p, static_cast<long>(out.Points.size()));
        out.Points.push_back({p.x, p.y, p.z});
    }
    for (const tface& f : e.Faces)
        for (std::size_t i = 0; i < f.Vertices.size(); ++i)
            out.Corners.push_back(number.at(f.Vertices[i].Point));
    out.Hidden = e.HiddenEdges;
    return out;
}

std::string FileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The corners of a torus on an `n` x `m` grid, row by row.
std::vector<TCorner> TorusGrid(int n, int m) {
    std::vector<TCorner> corners;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j) {
            // Neither angle reaches a full turn, so no point is repeated at the seam; the faces
            // close the torus by wrapping their indices.
            const double a = 2 * M_PI * i / n, b = 2 * M_PI * j / m;
            corners.push_back({static_cast<float>((3 + std::cos(b)) * std::cos(a)),
                               static_cast<float>((3 + std::cos(b)) * std::sin(a)),
                               static_cast<float>(std::sin(b))});
        }
    return corners;
}

// The torus as each kind of mesh entity: a closed polygon mesh, a polyface with hidden edges,
// a MESH; and a block of the polyface placed in rows and columns.
std::string Torus(int n, int m, const std::string& after = {}) {
    const std::vector<TCorner> grid = TorusGrid(n, m);
    std::vector<std::vector<int>> quads;
    std::vector<int> faceList;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j) {
            // Corner (i, j) has index i * m + j, and the remainders wrap the last row and column.
            // On a 60 x 40 grid, i = 59 and j = 39 give 2399, 39, 0 and 2360.
            const int c[4] = {i * m + j, ((i + 1) % n) * m + j, ((i + 1) % n) * m + (j + 1) % m,
                              i * m + (j + 1) % m};
            // Every third quadrilateral hides its first edge (a negative index).
            quads.push_back(
                {(i + j) % 3 == 0 ? -(c[0] + 1) : c[0] + 1, c[1] + 1, c[2] + 1, c[3] + 1});
            // The MESH list counts points from 0 and puts the corner count first. The polyface
            // counts from 1, which leaves every index a sign to mark a hidden edge with.
            faceList.insert(faceList.end(), {4, c[0], c[1], c[2], c[3]});
        }
    const std::string polyface = Polyface(grid, quads);
    // The insert makes 3 * 2 = 6 copies, 9 apart, while a torus is 8 wide. `after` goes behind all
    // of them.
    return File(Block("RING", polyface),
                PolygonMesh(16 | 1 | 32, n, m, grid) + polyface + Mesh(grid, faceList) +
                    Insert("RING", {{70, "3"}, {71, "2"}, {44, "9"}, {45, "9"}}) + after);
}

TEST(AllMeshThreads, TwoThreadsReadLikeOne) {
    struct TCase {
        std::string Name;
        std::string Text;
        TPlacementLimits Limits;
    };
    std::vector<TCase> cases;
    for (const char* folder : {POLYVANE_SAMPLES_DIR, POLYVANE_FUZZ_DIR "/seeds/mesh_reader",
                               POLYVANE_FUZZ_DIR "/regressions/mesh_reader"})
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.is_regular_file())
                cases.push_back({entry.path().filename().string(), FileText(entry.path()), {}});
    const std::string torus = Torus(60, 40);
    const std::string end = Pairs({{0, "ENDSEC"}, {0, "EOF"}});
    // Drops the closing pairs so that more entities can be added to the open section; this relies
    // on File ending in exactly the pairs of `end`.
    const std::string body = torus.substr(0, torus.size() - end.size());
    cases.push_back({"torus", torus, {}});
    // The group code is a digit one and a letter O. Coming last, it fails after the torus entities
    // have gone by.
    cases.push_back({"torus, a bad group code near the end",
                     body + Pairs({{0, "3DFACE"}}) + "1O\r\nx\r\n" + end,
                     {}});
    // The extra pair belongs to the 3DFACE just before it, and 1e39 exceeds the largest float,
    // about 3.4e38.
    cases.push_back({"torus, an overflow near the end",
                     body + Face({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}) + "10\r\n1e39\r\n" + end,
                     {}});
    cases.push_back({"torus, cut off", torus.substr(0, torus.size() * 2 / 3), {}});
    // Six placements against a bound of 4.
    cases.push_back({"torus, placements over the bound", torus, {50'000'000, 4, 500'000'000}});
    // Six placed copies of 2400 quadrilaterals make 14,400, above the bound of 10,000.
    cases.push_back({"torus, faces over the bound", torus, {10'000, 10'000'000, 500'000'000}});
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TOutcome one = Read(c.Text, TReadThreads::One, c.Limits);
        const TOutcome two = Read(c.Text, TReadThreads::Two, c.Limits);
        EXPECT_EQ(two.Error, one.Error);
        EXPECT_EQ(two.Points.size(), one.Points.size());
        // Compared as a single truth value, since EXPECT_EQ would print elements of the large
        // vectors; the size check before it gives the readable hint.
        EXPECT_TRUE(two.Points == one.Points) << "points differ";
        EXPECT_EQ(two.Corners.size(), one.Corners.size());
        EXPECT_TRUE(two.Corners == one.Corners) << "corners differ";
        EXPECT_EQ(two.Hidden, one.Hidden);
        EXPECT_TRUE(std::equal(std::begin(two.Stats.Faces), std::end(two.Stats.Faces),
                               std::begin(one.Stats.Faces)));
        EXPECT_EQ(two.Stats.ThroughInsert, one.Stats.ThroughInsert);
        EXPECT_EQ(two.Stats.Skipped, one.Stats.Skipped);
    }
}

} // namespace
} // namespace pv
