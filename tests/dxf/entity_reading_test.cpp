// ReadDxf, which fills an entity from a reader: what it tells of the file besides faces, and
// the edges of the faces that a picture of edges leaves out.
#include "binary_dxf.h"
#include "dxf/byte_source.h"
#include "mesh/dxf_load.h"
#include "snippets.h"

#include <gtest/gtest.h>

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace pv {
namespace {

using namespace test;

TEST(EntityReading, ABinaryFileIsReadByTheAllMeshReadingAndNamedByBoth) {
    // The last two corners are equal, so the 3DFACE is one triangle and a successful reading gives
    // exactly one face.
    const std::string text = File("", Face({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 0}}));
    for (const bool binary : {false, true})
        for (const bool all : {false, true})
            for (const TReadThreads threads : {TReadThreads::One, TReadThreads::Two}) {
                SCOPED_TRACE(std::string(binary ? "binary" : "text") +
                             (all ? ", all meshes" : ", 3DFACEs") +
                             (threads == TReadThreads::Two ? ", two threads" : ""));
                const std::string bytes = binary ? BinaryDxf(text) : text;
                // The source reads from `bytes`, which therefore stays alive in this scope until
                // the reading is done.
                MemorySource source(bytes);
                Tentity e;
                TMeshStats stats;
                // isBinary starts as the opposite of what is expected, so the check below passes
                // only if the reading really sets it.
                bool found = !binary, isBinary = !binary;
                TDxfReadOptions options;
                options.Threads = threads;
                options.AllMeshes = all;
                options.Stats = &stats;
                options.EntitiesFound = &found;
                options.Binary = &isBinary;
                ReadDxf(e, source, options);
                EXPECT_EQ(isBinary, binary);
                // The 3DFACE reading recognises a binary file but takes no face from it; the other
                // three combinations give the one triangle.
                EXPECT_EQ(e.Faces.size(), binary && !all ? 0u : 1u);
                // Each reading reports in its own way: the one of all meshes through its
                // statistics, the 3DFACE reading by whether it found the entities.
                if (all) {
                    EXPECT_EQ(stats.Binary, binary);
                } else {
                    EXPECT_EQ(found, !binary);
                }
            }
}

// Points in order and each corner's point by its place in Points.
std::pair<std::vector<TCorner>, std::vector<std::size_t>> MeshOf(const Tentity& e) {
    std::vector<TCorner> points;
    // Points are looked up by address, as a corner holds a pointer to its point. Two entities
    // never share addresses, so only places in the list can be compared between them.
    std::unordered_map<const Tpoint*, std::size_t> number;
    for (const Tpoint& p : e.Points) {
        // The number is taken before the push_back, while the size is still the index this point
        // will get.
        number.emplace(&p, points.size());
        points.push_back({p.x, p.y, p.z});
    }
    // Three entries a triangle, in face order. A corner whose point isn't in e.Points makes at()
    // throw, which fails the test.
    std::vector<std::size_t> corners;
    for (const tface& f : e.Faces)
        for (std::size_t i = 0; i < f.Vertices.size(); ++i)
            corners.push_back(number.at(f.Vertices[i].Point));
    return {points, corners};
}

TEST(EntityReading, HiddenEdgesOnePerFaceOnlyWhenAFaceHidesOne) {
    const TCorner k0{0, 0, 0}, kX{1, 0, 0}, kXY{1, 1, 0}, kY{0, 1, 0}, kTop{0.5f, 2, 0};
    const std::vector<TCorner> five = {k0, kX, kXY, kY, kTop};
    // Hidden holds one byte a face, or nothing at all when no face of the file hides an edge.
    struct TCase {
        const char* Name;
        std::string Entities;
        bool AllMeshes;
        std::vector<std::uint8_t> Hidden;
    };
    // Bits 1, 2 and 4 are a triangle's edges a-b, b-c and c-a. A quadrilateral is read as (c3, c2,
    // c1) and (c3, c1, c0). Group 70 = 3 hides c0-c1 and c1-c2: the first triangle gets 4 for the
    // diagonal and 2 for c2-c1, the second 1 for the diagonal and 2 for c1-c0. The plain triangle
    // before it still needs its 0, to keep the bytes in step with the faces.
    const std::vector<TCase> cases = {
        {"triangles: none", Face({k0, kX, kXY, kXY}) + Face({k0, kY, kXY, kXY}), false, {}},
        {"a quadrilateral 3DFACE with flags after a triangle, 3DFACE reading",
         Face({k0, kX, kXY, kXY}) + Face({k0, kX, kXY, kY}, {{70, "3"}}),
         false,
         {0, 4 | 2, 1 | 2}},
        {"the same, all meshes",
         Face({k0, kX, kXY, kXY}) + Face({k0, kX, kXY, kY}, {{70, "3"}}),
         true,
         {0, 4 | 2, 1 | 2}},
        {"a polyface with negative numbers",
         Polyface(five, {{1, 2, 5}, {-1, 2, 3, -4}}),
         true,
         {0, 4, 1 | 2 | 4}},
        {"a MESH pentagon", Mesh(five, {5, 0, 1, 2, 4, 3}), true, {4, 1 | 4, 1}},
    };
    for (const TCase& c : cases)
        for (const TReadThreads threads : {TReadThreads::One, TReadThreads::Two}) {
            SCOPED_TRACE(std::string(c.Name) +
                         (threads == TReadThreads::Two ? ", two threads" : ""));
            const std::string text = File("", c.Entities);
            Tentity e;
            MemorySource source(text);
            TDxfReadOptions options;
            options.Threads = threads;
            options.AllMeshes = c.AllMeshes;
            ReadDxf(e, source, options);
            EXPECT_EQ(e.HiddenEdges, c.Hidden);
            // The list must not hold spare room after a first reading.
            EXPECT_EQ(e.HiddenEdges.capacity(), c.Hidden.size()) << "one byte a face";
            // Read again onto the faces read: the list covers them all.
            MemorySource again(text);
            // The entity is not cleared in between: the second reading appends its faces, and
            // their bytes have to follow those of the first. Where nothing is hidden the list
            // stays empty.
            ReadDxf(e, again, options);
            std::vector<std::uint8_t> twice = c.Hidden;
            twice.insert(twice.end(), c.Hidden.begin(), c.Hidden.end());
            EXPECT_EQ(e.HiddenEdges, twice);
        }
}

TEST(EntityReading, HiddenEdgesChangeNoFaceNorPoint) {
    // The same faces, with and without the marks of invisible edges.
    const TCorner k0{0, 0, 0}, kX{1, 0, 0}, kXY{1, 1, 0}, kY{0, 1, 0};
    const std::string marked = File("", Face({k0, kX, kXY, kY}, {{70, "15"}}) +
                                            Polyface({k0, kX, kXY, kY}, {{-1, -2, -3, -4}}));
    // The same geometry with flags 0 and positive vertex numbers, so that the marks are the sole
    // difference between the two texts.
    const std::string plain = File("", Face({k0, kX, kXY, kY}, {{70, "0"}}) +
                                           Polyface({k0, kX, kXY, kY}, {{1, 2, 3, 4}}));
    for (const bool all : {false, true}) {
        SCOPED_TRACE(all ? "all meshes" : "3DFACEs");
        Tentity a, b;
        MemorySource sa(marked), sb(plain);
        TDxfReadOptions options;
        options.AllMeshes = all;
        ReadDxf(a, sa, options);
        ReadDxf(b, sb, options);
        // Compares the coordinates in order and which point each corner uses, so a point shared in
        // one reading and doubled in the other would show.
        EXPECT_EQ(MeshOf(a), MeshOf(b));
        // Two quadrilaterals make four triangles; the 3DFACE reading passes over the polyface and
        // gives two.
        EXPECT_EQ(a.Faces.size(), all ? 4u : 2u);
        // Shows that the marks were read at all; without it, equal meshes would prove nothing. The
        // plain text still hides its diagonals, so neither list is empty.
        EXPECT_NE(a.HiddenEdges, b.HiddenEdges);
    }
}

} // namespace
} // namespace pv
