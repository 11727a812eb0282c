// Binary DXF files: read by the same rules as their text, values of every form, reals stored
// once from their exact value, and files that end inside a group code or a value.
#include "base/errors.h"
#include "binary_dxf.h"
#include "dxf/byte_source.h"
#include "dxf/face_reader.h"
#include "dxf/mesh_reader.h"
#include "recording_sink.h"
#include "snippets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace pv {
namespace {

using namespace test;

// Hands out its bytes at most `piece` at a time and tells no size, so that the reader's
// buffer starts small, grows, and is refilled inside values.
class TPieceSource : public ByteSource {
public:
    // Keeps only a view, so the bytes must outlive the source. A piece of 0 would look like the
    // end of the data at the first read.
    TPieceSource(std::string_view bytes, std::size_t piece) : bytes_(bytes), piece_(piece) {}
    std::size_t Read(char* buffer, std::size_t size) override {
        // Ten bytes in pieces of 7 come as 7, 3 and then 0, and 0 is the end of the data.
        const std::size_t n = std::min({size, bytes_.size(), piece_});
        std::memcpy(buffer, bytes_.data(), n);
        bytes_.remove_prefix(n);
        return n;
    }

private:
    std::string_view bytes_;
    std::size_t piece_;
};

struct TRead {
    std::vector<TTriangle> Triangles;
    TMeshStats Stats;
    std::string Error;
};

/// Reads `bytes` for all mesh entities: from memory when `piece` is 0, else through a
/// TPieceSource.
TRead ReadAll(const std::string& bytes, std::size_t piece = 0) {
    TRead r;
    TRecordingSink sink;
    MemorySource whole(bytes);
    TPieceSource pieces(bytes, piece);
    try {
        // Both sources exist, but only the chosen one is read. The cast gives the two arms of the
        // conditional a common type, a reference to the base class.
        ReadAllMeshes(piece == 0 ? static_cast<ByteSource&>(whole) : pieces, sink, r.Stats);
    } catch (const PvError& e) {
        r.Error = e.Message();
    }
    // Taken after the try block, so the triangles delivered before an error are kept; the tests of
    // cut-off files count them.
    r.Triangles = std::move(sink.Triangles);
    return r;
}

// Leaves out Binary, which is meant to differ between a text and its binary form.
bool SameCounts(const TMeshStats& a, const TMeshStats& b) {
    return std::equal(std::begin(a.Faces), std::end(a.Faces), std::begin(b.Faces)) &&
           a.ThroughInsert == b.ThroughInsert && a.Skipped == b.Skipped;
}

const TCorner k0{0, 0, 0}, kX{1, 0, 0}, kXY{1, 1, 0}, kY{0, 1, 0};

// Every kind of entity, in a block placed turned, scaled and arrayed, and in model space.
std::string Mixture() {
    const std::vector<TCorner> v = {k0, kX, kXY, kY, {0.5f, 2, 0.25f}};
    // These make 17 triangles: 2 and 1 from the faces, 2 and 1 from the polyface, whose list {4,
    // 0, 3} names only two points, 6 from the polygon mesh closed in one direction, and 2 and 3
    // from the MESH.
    const std::string kinds = Face({k0, kX, kXY, {0, 1, 0.5f}}) + Face({k0, kX, kY}) +
                              Polyface(v, {{1, 2, 3, 4}, {1, -2, 5}, {4, 0, 3}}) +
                              PolygonMesh(16 | 32, 2, 3, {k0, kX, kXY, kY, {2, 0, 0}, {2, 1, 1}}) +
                              Mesh(v, {4, 0, 1, 2, 3, 5, 0, 1, 2, 4, 3});
    // The block is placed once turned and scaled, then 2 * 3 = 6 times as an array, which with the
    // entities in model space makes 8 copies. The LINE and the insert of an undefined block add no
    // triangles.
    return File(Block("B", kinds, "1"),
                kinds + Insert("B", {{10, "5"}, {50, "30"}, {41, "2"}, {43, "-1"}}) +
                    Insert("B", {{70, "2"}, {71, "3"}, {44, "10"}, {45, "20"}}) +
                    Pairs({{0, "LINE"}, {8, "0"}, {10, "1"}, {62, "5"}}) + Insert("NONE"));
}

TEST(BinaryDxf, ReadsLikeItsText) {
    const std::string text = Mixture();
    // The text reading is the reference for all six combinations below, so it is checked on its
    // own first.
    const TRead expected = ReadAll(text);
    ASSERT_EQ(expected.Error, "");
    ASSERT_EQ(expected.Triangles.size(), 8u * 17u); // model space and 7 placements
    EXPECT_FALSE(expected.Stats.Binary);
    for (const bool oneByte : {false, true})
        for (const std::size_t piece : {std::size_t{0}, std::size_t{1}, std::size_t{7}}) {
            SCOPED_TRACE(std::string(oneByte ? "one-byte" : "two-byte") + " codes, pieces of " +
                         std::to_string(piece));
            // With pieces of 1 every value longer than a byte is split between reads; with pieces
            // of 7 the splits fall at shifting places inside codes and values.
            const TRead got = ReadAll(BinaryDxf(text, oneByte), piece);
            EXPECT_EQ(got.Error, "");
            EXPECT_EQ(got.Triangles, expected.Triangles);
            EXPECT_TRUE(SameCounts(got.Stats, expected.Stats));
            EXPECT_TRUE(got.Stats.Binary);
        }
}

// A file of one 3DFACE whose corner 0 has the x that `x` writes; corners 1 and 2 are
// (1, 0, 0) and (1, 1, 0).
std::string FaceWithX(const std::function<void(TBinaryWriter&)>& x, bool inBlock = false) {
    TBinaryWriter w;
    // Coordinates left out count as 0, which is why three pairs are enough for corners 1 and 2.
    const std::string rest = Pairs({{11, "1"}, {12, "1"}, {22, "1"}});
    if (inBlock) {
        w.Text(Pairs({{0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {2, "B"}, {0, "3DFACE"}}));
        // The callback writes its pair straight into the open 3DFACE, so a double reaches the file
        // bit for bit without passing through decimal text.
        x(w);
        // The block is closed before the insert that places it, and the x scale of 1e-10 then
        // applies to the value under test.
        w.Text(rest + Pairs({{0, "ENDBLK"}, {0, "ENDSEC"}}) +
               Pairs({{0, "SECTION"}, {2, "ENTITIES"}}) + Insert("B", {{41, "1e-10"}}));
    } else {
        w.Text(Pairs({{0, "SECTION"}, {2, "ENTITIES"}, {0, "3DFACE"}}));
        x(w);
        w.Text(rest);
    }
    w.Text(Pairs({{0, "ENDSEC"}, {0, "EOF"}}));
    return w.Bytes;
}

TEST(BinaryDxf, RealsAreStoredOnceFromTheirExactValue) {
    struct TCase {
        const char* Name;
        double Value;
        float Stored;
        const char* Error;
    };
    constexpr double kInf = std::numeric_limits<double>::infinity();
    // Floats just above 1 are 2^-23 apart, so 1 + 2^-24 is a tie that rounds to the even
    // neighbour, 1. The extra 2^-52 puts the value past the tie, and it must become 1 + 2^-23.
    // Where an error is expected, Stored is not looked at.
    const std::vector<TCase> cases = {
        // Just above the midpoint of two floats: a rounding through any shorter form would
        // meet the midpoint and round to even.
        {"1 + 2^-24 + 2^-52 rounds up", 1 + 0x1p-24 + 0x1p-52, 1 + 0x1p-23f, ""},
        {"0.1", 0.1, static_cast<float>(0.1), ""},
        {"the largest float", FLT_MAX, FLT_MAX, ""},
        {"-0 keeps its sign", -0.0, -0.0f, ""},
        {"below float range: 0", 1e-310, 0, ""},
        {"beyond float range", 1e39, 0, "Floating point overflow"},
        {"infinite", kInf, 0, "Floating point overflow"},
        {"not a number", std::nan(""), 0, "Floating point overflow"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TRead r = ReadAll(FaceWithX([&](TBinaryWriter& w) { w.Code(10).Real(c.Value); }));
        EXPECT_EQ(r.Error, c.Error);
        if (c.Error[0] != '\0') continue;
        ASSERT_EQ(r.Triangles.size(), 1u);
        // Compares the bytes because == holds between 0 and -0 and would miss a lost sign.
        EXPECT_EQ(std::memcmp(&r.Triangles[0].C.x, &c.Stored, sizeof(float)), 0)
            << r.Triangles[0].C.x << " for " << c.Stored;
    }
    // Stored after the placement: 1e39 scaled by 1e-10 is within range; infinity is not.
    const TRead scaled = ReadAll(FaceWithX([](TBinaryWriter& w) { w.Code(10).Real(1e39); }, true));
    EXPECT_EQ(scaled.Error, "");
    ASSERT_EQ(scaled.Triangles.size(), 1u);
    // The product is about 1e29, well inside float range, although 1e39 alone would overflow.
    EXPECT_EQ(scaled.Triangles[0].C.x, static_cast<float>(1e39L * 1e-10L));
    // Scaling leaves infinity infinite, so the check made after the placement still fails.
    EXPECT_EQ(ReadAll(FaceWithX([&](TBinaryWriter& w) { w.Code(10).Real(kInf); }, true)).Error,
              "Floating point overflow");
}

TEST(BinaryDxf, ValuesOfEveryFormArePassedOver) {
    // A 3DFACE with pairs of every form besides its corners, and extended data.
    const std::string extra = Pairs({{5, "1F"},
                                     {100, "AcDbFace"},
                                     {62, "5"},
                                     {420, "16711680"},
                                     {160, "123456789012"},
                                     {290, "1"},
                                     {310, "0A0B0C"},
                                     {999, "remark"},
                                     {1001, "APP"},
                                     {1004, "FFEE"},
                                     {1010, "1"},
                                     {1020, "2"},
                                     {1030, "3"},
                                     {1070, "7"},
                                     {1071, "70000"},
                                     {1000, "text"}});
    // The extra pairs belong to the first 3DFACE. The second one shows that the reader is still in
    // step: a value passed over with the wrong length would shift every pair after it. With
    // one-byte codes, those from 255 up also need the escape, so 290 is written FF 22 01.
    const std::string text = File("", Face({k0, kX, kXY}, {}) + extra + Face({k0, kY, kXY}));
    const TRead expected = ReadAll(text);
    ASSERT_EQ(expected.Error, "");
    ASSERT_EQ(expected.Triangles.size(), 2u);
    for (const bool oneByte : {false, true}) {
        SCOPED_TRACE(oneByte ? "one-byte codes" : "two-byte codes");
        const TRead got = ReadAll(BinaryDxf(text, oneByte));
        EXPECT_EQ(got.Error, "");
        EXPECT_EQ(got.Triangles, expected.Triangles);
    }
}

TEST(BinaryDxf, FilesThatEndInsideAPairFail) {
    const std::string first = Pairs({{0, "SECTION"}, {2, "ENTITIES"}}) + Face({k0, kX, kXY});
    // Each file holds one whole 3DFACE and a second one just begun, and then whatever `end`
    // writes. A failure inside the next pair leaves 1 triangle, since the second face is never
    // finished; a file that stops between pairs gives 2.
    const auto file = [&](const std::function<void(TBinaryWriter&)>& end, bool oneByte = false) {
        TBinaryWriter w(oneByte);
        w.Text(first + Pairs({{0, "3DFACE"}, {11, "1"}}));
        end(w);
        return w.Bytes;
    };
    // 3,145,728 bytes, far more than the largest piece used below, so the text spans many reads.
    const std::string giant(3 << 20, 'x');
    struct TCase {
        const char* Name;
        std::string Bytes;
        std::size_t Triangles;
        std::string Error;
    };
    // The lone "x" is byte 120, which is taken as a one-byte group code whose value is missing;
    // that is where the 120 in its message comes from.
    const std::vector<TCase> cases = {
        {"the sentinel alone", std::string(kBinaryDxfSentinel), 0, ""},
        {"a lone byte after the sentinel", std::string(kBinaryDxfSentinel) + "x", 0,
         "The binary DXF file ends inside the value of group code 120"},
        {"a file cut off between pairs: the last entity built from what it holds",
         file([](TBinaryWriter&) {}), 2, ""},
        {"half a group code", file([](TBinaryWriter& w) { w.Raw("\x0A"); }), 1,
         "The binary DXF file ends inside a group code"},
        {"the escape of a one-byte code cut off",
         file([](TBinaryWriter& w) { w.Raw("\xFF\x01"); }, true), 1,
         "The binary DXF file ends inside a group code"},
        {"half a real", file([](TBinaryWriter& w) { w.Code(21).Raw("\0\0\0\0"); }), 1,
         "The binary DXF file ends inside the value of group code 21"},
        {"half an integer", file([](TBinaryWriter& w) { w.Code(90).Raw("\x01"); }), 1,
         "The binary DXF file ends inside the value of group code 90"},
        {"a text without its zero byte", file([](TBinaryWriter& w) { w.Code(0).Raw("3DFA"); }), 1,
         "The binary DXF file ends inside the value of group code 0"},
        {"a text of 3 MB without its zero byte",
         file([&](TBinaryWriter& w) { w.Code(1).Raw(giant); }), 1,
         "The binary DXF file ends inside the value of group code 1"},
        {"a chunk of 255 bytes that holds 3", file([](TBinaryWriter& w) {
             // The literal is split because a hexadecimal escape takes in every hex digit that
             // follows, and a, b and c are such digits. The first byte is the chunk's length, 255,
             // and only three bytes come after it.
             w.Code(310).Raw("\xFF"
                             "abc");
         }),
         1, "The binary DXF file ends inside the value of group code 310"},
        {"a text of 3 MB, then its zero byte: read on", file([&](TBinaryWriter& w) {
             // The zero byte is passed as a string of length 1, because a view made from the
             // literal would stop before it. The face that follows ends the one already begun, so
             // the triangles are the first face, the begun one and this one.
             w.Code(1).Raw(giant).Raw(std::string(1, '\0')).Text(Face({k0, kY, kXY}));
         }),
         3, ""},
    };
    // Error and triangle count must be the same whether the bytes come from memory, five at a time
    // or in blocks of 65536, so the result may not depend on where a refill happens.
    for (const TCase& c : cases)
        for (const std::size_t piece : {std::size_t{0}, std::size_t{5}, std::size_t{65536}}) {
            SCOPED_TRACE(std::string(c.Name) + ", pieces of " + std::to_string(piece));
            const TRead r = ReadAll(c.Bytes, piece);
            EXPECT_EQ(r.Error, c.Error);
            EXPECT_EQ(r.Triangles.size(), c.Triangles);
        }
}

TEST(BinaryDxf, The3dFaceReadingReadsTextOnly) {
    const std::string text = Mixture();
    for (const bool binary : {false, true}) {
        SCOPED_TRACE(binary ? "binary" : "text");
        TRecordingSink sink;
        const std::string bytes = binary ? BinaryDxf(text) : text;
        MemorySource source(bytes);
        // A binary file is reported through the result and not by an exception: Binary is set, no
        // entities are found and the sink stays empty. From the text this reading delivers 4
        // triangles, where ReadAllMeshes delivers 136, because the block and the other kinds of
        // mesh are left out.
        const TFaceReading found = Read3dFaces(source, sink);
        EXPECT_EQ(found.Binary, binary);
        EXPECT_EQ(found.EntitiesFound, !binary);
        // The text: the two 3DFACEs of model space, the second taking its fourth corner from
        // the first.
        EXPECT_EQ(sink.Triangles.size(), binary ? 0u : 4u);
    }
}

} // namespace
} // namespace pv
