// The DXF 3DFACE reader on texts in memory: lines, pairs, faces, shared points and errors.
#include "base/errors.h"
#include "mesh/dxf_load.h"
#include "mesh/mesh.h"
#include "mesh_test_util.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <random>
#include <string>
#include <vector>

namespace pv {
namespace {

using namespace std::string_literals;
using test::Corners;
using test::EntitiesHead;
using test::EntitiesTail;
using test::Face3d;
using test::Lines;

// Corners as the file lists them, and the faces and points the reader makes of them.
const TVec3 kSquare[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
// With the corners numbered 0 to 3 as in kSquare, the first triangle takes corners 3, 2, 1 and the
// second 3, 1, 0. The expected faces of the other quads below follow the same pattern.
const std::vector<Corners> kSquareFaces = {{{0, 1, 0}, {1, 1, 0}, {1, 0, 0}},
                                           {{0, 1, 0}, {1, 0, 0}, {0, 0, 0}}};
// Points stand in the order in which the vertices first need them: the first triangle brings
// corners 3, 2 and 1, and the second adds just corner 0, because it shares the other two.
const std::vector<TVec3> kSquarePoints = {{0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0}};

// A triangle is written as a quad whose fourth corner repeats the third.
const TVec3 kTriangle[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 0}};
// When corners 2 and 3 are equal, the triangle 3, 2, 1 would have no area and is not made; what is
// left is 3, 1, 0, which reads here as corners 2, 1, 0.
const std::vector<Corners> kTriangleFaces = {{{1, 1, 0}, {1, 0, 0}, {0, 0, 0}}};
const std::vector<TVec3> kTrianglePoints = {{1, 1, 0}, {1, 0, 0}, {0, 0, 0}};

using CornerTexts = std::string[4][3];

// The text stops after the last corner, so the face is still pending: a caller that expects it to
// be built must append a group code 0.
std::string Square(std::string_view eol = "\r\n") {
    return Face3d(kSquare, eol);
}

/// A complete file around the given entities.
std::string File(const std::string& entities, std::string_view eol = "\r\n") {
    // Nothing is put between the three parts, so `entities` must close its own last line. `eol`
    // reaches the head and tail only; for a uniform file the caller passes the same one to Square
    // or Face3d.
    return EntitiesHead(eol) + entities + EntitiesTail(eol);
}

/// The square with one pair replaced: `code` and `value` stand where corner 0's x was.
std::string SquareWithX0(std::string_view code, std::string_view value) {
    std::string s = Square();
    // The line ends around both numbers make the search match whole lines, a group code 10
    // followed by the value 0. It needs the CR LF form of the square; if nothing matched, replace
    // would throw std::out_of_range.
    const std::string from = "\r\n10\r\n0\r\n";
    const auto at = s.find(from);
    // Two lines go out and two come in, so the later lines keep their roles as group codes and
    // values as long as `code` and `value` hold no line end.
    return s.replace(at, from.size(),
                     "\r\n" + std::string(code) + "\r\n" + std::string(value) + "\r\n");
}

// An error does not imply an empty mesh: `faces` and `points` then list what was built before the
// reading stopped.
struct ReadCase {
    std::string name;
    std::string dxf;
    std::vector<Corners> faces; ///< positions of every face's vertices, in order
    std::vector<TVec3> points;  ///< positions of the entity's points, in order
    std::string error;          ///< the message of the error that ends the reading, or ""
};

/// Reads `dxf` and compares faces, points, links and normals with the case.
void ExpectRead(const ReadCase& c) {
    SCOPED_TRACE(c.name);
    Tentity e;
    std::string error;
    // Both error types are caught here so that the comparisons below also run after a failed
    // reading. An exception of another type leaves the function and fails the test.
    try {
        ReadDxfString(e, c.dxf);
    } catch (const ConvertError& x) {
        error = x.what();
    } catch (const FloatOverflow& x) {
        error = x.what();
    }
    EXPECT_EQ(error, c.error);
    const auto faces = test::FacePositions(e);
    EXPECT_EQ(faces.size(), c.faces.size());
    // The count was checked with EXPECT, which does not stop the function, so the loop must stay
    // within the shorter of the two lists.
    for (std::size_t i = 0; i < std::min(faces.size(), c.faces.size()); ++i)
        EXPECT_EQ(faces[i], c.faces[i]) << "face " << i << ": expected " << test::Show(c.faces[i])
                                        << ", got " << test::Show(faces[i]);
    EXPECT_EQ(test::PointPositions(e), c.points)
        << "expected " << test::Show(c.points) << ", got " << test::Show(test::PointPositions(e));
    // The normal is the same fixed vector for tilted faces, such as those with one corner at z =
    // 1.5 in CornerValues, and for faces whose three vertices coincide. The reader is not expected
    // to derive it from the corners.
    for (const tface& f : e.Faces)
        for (std::size_t i = 0; i < f.Vertices.size(); ++i)
            EXPECT_EQ(f.Vertices[i].Normal, (TVec3{0, 0, 1}));
    // This runs after a failed reading too, so an error in mid-file must leave the links of the
    // faces already built intact.
    test::ExpectMeshLinksHold(e);
}

TEST(DxfReader, FacesAndPointsOfOneOrTwoTriangles) {
    // Shares the diagonal from (0, 0, 0) to (1, 1, 0) with kTriangle, so just (0, 1, 0) is added
    // as a fourth point.
    const TVec3 second[4] = {{0, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 1, 0}};
    // Touches kSquare along x = 1. Its corners 0 and 3 find existing points, and the new ones are
    // added in the order corner 2, then corner 1.
    const TVec3 right[4] = {{1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}};
    // Corner 3 equals corner 2, so one triangle is made and (0, 0.009, 0) becomes the first point.
    // Corner 1 is off by 0.004 in x and 0.005 in y, corner 0 by 0.009 in y; both join that point,
    // and the collapsed triangle is kept.
    const TVec3 close[4] = {{0, 0, 0}, {0.004f, 0.004f, 0}, {0, 0.009f, 0}, {0, 0.009f, 0}};
    // Given as text because the difference is lost in the conversion: floats just above 1 are
    // about 0.00000012 apart, so 1.00000001 becomes 1, and -0 compares equal to 0.
    const CornerTexts equalAsFloats = {
        {"0", "0", "0"}, {"1", "0", "0"}, {"1", "1", "0"}, {"1", "1.00000001", "-0"}};
    // 1.0000001 rounds to the next float above 1, so corners 2 and 3 differ and two triangles are
    // made. The point search still merges them, being far closer than 0.01. The test for a
    // triangle is thus exact, while the sharing of points has a tolerance.
    const CornerTexts oneStepApart = {
        {"0", "0", "0"}, {"1", "0", "0"}, {"1", "1", "0"}, {"1", "1.0000001", "0"}};
    const std::vector<ReadCase> cases = {
        {"a square makes two triangles, corners reversed", File(Square()), kSquareFaces,
         kSquarePoints, ""},
        {"fourth corner equal to the third makes one triangle", File(Face3d(kTriangle)),
         kTriangleFaces, kTrianglePoints, ""},
        {"two triangles share the points of their common edge",
         File(Face3d(kTriangle) + Face3d(second)),
         {kTriangleFaces[0], {{0, 1, 0}, {1, 1, 0}, {0, 0, 0}}},
         {{1, 1, 0}, {1, 0, 0}, {0, 0, 0}, {0, 1, 0}},
         ""},
        {"two squares share an edge",
         File(Square() + Face3d(right)),
         {kSquareFaces[0],
          kSquareFaces[1],
          {{1, 1, 0}, {2, 1, 0}, {2, 0, 0}},
          {{1, 1, 0}, {2, 0, 0}, {1, 0, 0}}},
         {{0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0}, {2, 1, 0}, {2, 0, 0}},
         ""},
        {"corners closer than 0.01 join the first point",
         File(Face3d(close)),
         {{{0, 0.009f, 0}, {0, 0.009f, 0}, {0, 0.009f, 0}}},
         {{0, 0.009f, 0}},
         ""},
        {"corner 3 equal to corner 2 only as a float: one triangle", File(Face3d(equalAsFloats)),
         kTriangleFaces, kTrianglePoints, ""},
        {"corner 3 one float step from corner 2: two triangles, one shared point",
         File(Face3d(oneStepApart)),
         {{{1, 1.00000012f, 0}, {1, 1.00000012f, 0}, {1, 0, 0}},
          {{1, 1.00000012f, 0}, {1, 0, 0}, {0, 0, 0}}},
         {{1, 1.00000012f, 0}, {1, 0, 0}, {0, 0, 0}},
         ""},
    };
    for (const ReadCase& c : cases)
        ExpectRead(c);
}

TEST(DxfReader, SearchForTheEntitiesLine) {
    // A full square ahead of ENTITIES. It must neither be built nor leave its corners behind: the
    // later case with a bare 3DFACE would otherwise show them instead of zeros.
    const std::string blocks = Lines({"0", "SECTION", "2", "BLOCKS", "0", "BLOCK", "2", "B1"}) +
                               Face3d(kSquare) + Lines({"0", "ENDBLK", "0", "ENDSEC"});
    // The search compares whole lines exactly, with case and spaces, and ignores whether a line is
    // a group code or a value, so ENTITIES works even as the first line. Not finding it is no
    // error. Once it is found, a group code is read at once, so a text that ends there fails on an
    // empty number.
    const std::vector<ReadCase> cases = {
        {"no ENTITIES line",
         Lines({"0", "SECTION", "2", "HEADER", "0", "ENDSEC", "0", "EOF"}),
         {},
         {},
         ""},
        {"lower-case entities",
         Lines({"0", "SECTION", "2", "entities"}) + Square() + EntitiesTail(),
         {},
         {},
         ""},
        {"ENTITIES with a trailing space",
         Lines({"0", "SECTION", "2", "ENTITIES "}) + Square() + EntitiesTail(),
         {},
         {},
         ""},
        {"ENTITIES with a leading space",
         Lines({"0", "SECTION", "2", " ENTITIES"}) + Square() + EntitiesTail(),
         {},
         {},
         ""},
        {"empty text", "", {}, {}, ""},
        {"a 3DFACE in a block ahead of ENTITIES is not read",
         blocks + EntitiesHead() + EntitiesTail(),
         {},
         {},
         ""},
        {"block corners do not carry over into the entities",
         blocks + EntitiesHead() + Lines({"0", "3DFACE", "0", "ENDSEC"}),
         {{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
         {{0, 0, 0}},
         ""},
        {"ENTITIES as the last line, with a line end",
         EntitiesHead(),
         {},
         {},
         "'' is not a valid integer value"},
        {"ENTITIES as the last line, without a line end",
         "0\r\nSECTION\r\n2\r\nENTITIES",
         {},
         {},
         "'' is not a valid integer value"},
        {"ENTITIES as the only line", "ENTITIES", {}, {}, "'' is not a valid integer value"},
        {"ENTITIES as the first line", "ENTITIES\r\n" + Square() + EntitiesTail(), kSquareFaces,
         kSquarePoints, ""},
    };
    for (const ReadCase& c : cases)
        ExpectRead(c);
}

TEST(DxfReader, LineEnds) {
    // In the failing cases the extra line end comes directly after ENTITIES, where a group code is
    // due. A miscounted line end therefore shows up as an empty integer instead of passing
    // unnoticed.
    const std::vector<ReadCase> cases = {
        {"CR LF", File(Square(), "\r\n"), kSquareFaces, kSquarePoints, ""},
        {"CR alone", File(Square("\r"), "\r"), kSquareFaces, kSquarePoints, ""},
        {"LF alone", File(Square("\n"), "\n"), kSquareFaces, kSquarePoints, ""},
        {"mixed", EntitiesHead("\n") + Square("\r") + EntitiesTail("\r\n"), kSquareFaces,
         kSquarePoints, ""},
        {"LF alone without a last line end",
         "0\nSECTION\n2\nENTITIES\n" + Square("\n") + "0\nENDSEC\n0\nEOF", kSquareFaces,
         kSquarePoints, ""},
        // One CR takes one LF after it, no more; an LF never takes a CR.
        {"LF CR is two line ends",
         "0\nSECTION\n2\nENTITIES\n\r" + Square("\n") + EntitiesTail(),
         {},
         {},
         "'' is not a valid integer value"},
        {"CR CR LF is two line ends",
         "0\r\nSECTION\r\n2\r\nENTITIES\r\r\n" + Square() + EntitiesTail(),
         {},
         {},
         "'' is not a valid integer value"},
        {"CR LF LF is two line ends",
         "0\r\nSECTION\r\n2\r\nENTITIES\r\n\n" + Square() + EntitiesTail(),
         {},
         {},
         "'' is not a valid integer value"},
    };
    for (const ReadCase& c : cases)
        ExpectRead(c);
}

TEST(DxfReader, WhereReadingEnds) {
    // The pair 30 and 2E+50 is a trap: read as a coordinate it overflows a float, so any reading
    // past ENDSEC would end in an error.
    const std::string objects = Lines({"0", "SECTION", "2", "OBJECTS", "0", "DICTIONARY", "30",
                                       "2E+50", "0", "ENDSEC", "0", "EOF", ""});
    // A 3DFACE is built when the next group code 0 arrives, even if no value line follows it; the
    // end of the text or a Ctrl-Z alone drops the pending face. In the last case the second 3DFACE
    // line builds the square, and the new face stays unbuilt. The literals after \x1a are kept
    // separate because a hex escape would swallow a following 5 or E.
    const std::vector<ReadCase> cases = {
        {"ENDSEC ends the reading: later sections are not read",
         File(Square()) + objects + "garbage\r\n", kSquareFaces, kSquarePoints, ""},
        {"ENDSEC builds the pending 3DFACE", EntitiesHead() + Square() + "0\r\nENDSEC",
         kSquareFaces, kSquarePoints, ""},
        {"ENDSEC with LF line ends", File(Square("\n"), "\n") + "\n", kSquareFaces, kSquarePoints,
         ""},
        {"a 3DFACE after ENDSEC is not built",
         File(Square()) + Lines({"0", "SECTION", "2", "ENTITIES"}) + Face3d(kTriangle) +
             EntitiesTail(),
         kSquareFaces, kSquarePoints, ""},
        {"ENDSEC under another group code does not end the reading",
         EntitiesHead() + Lines({"2", "ENDSEC"}) + Square() + EntitiesTail(), kSquareFaces,
         kSquarePoints, ""},
        {"without ENDSEC a blank last line fails after the faces are built",
         EntitiesHead() + Square() + Lines({"0", "EOF", ""}), kSquareFaces, kSquarePoints,
         "'' is not a valid integer value"},
        {"without ENDSEC the next section is read as pairs",
         EntitiesHead() + Square() + Lines({"0", "SECTION", "2", "OBJECTS", "30", "2E+50"}),
         kSquareFaces, kSquarePoints, "Floating point overflow"},
        {"without ENDSEC a later 3DFACE is built",
         EntitiesHead() + Square() + Lines({"0", "SECTION", "2", "OTHER"}) + Face3d(kTriangle) +
             Lines({"0", "EOF"}),
         {kSquareFaces[0], kSquareFaces[1], {{1, 1, 0}, {1, 0, 0}, {0, 0, 0}}},
         kSquarePoints,
         ""},
        {"lower-case endsec does not end the reading",
         EntitiesHead() + Square() + Lines({"0", "endsec", "30", "4e38"}), kSquareFaces,
         kSquarePoints, "Floating point overflow"},
        {"a 3DFACE with no later group code 0 is not built", EntitiesHead() + Square(), {}, {}, ""},
        {"a group code 0 as the very last line builds the 3DFACE", EntitiesHead() + Square() + "0",
         kSquareFaces, kSquarePoints, ""},
        {"Ctrl-Z after the closing group code 0: built, the rest ignored",
         EntitiesHead() + Square() + "0\r\nEOF\r\n\x1a" + "garbage\r\n2E+50\r\n", kSquareFaces,
         kSquarePoints, ""},
        {"Ctrl-Z ends a group code 0 line: built",
         EntitiesHead() + Square() + "0\x1a" + "ENDSEC\r\n", kSquareFaces, kSquarePoints, ""},
        {"Ctrl-Z right after the last corner: not built",
         EntitiesHead() + Square() + "\x1a" + EntitiesTail(),
         {},
         {},
         ""},
        {"Ctrl-Z ahead of ENTITIES: nothing read",
         Lines({"0", "SECTION", "2"}) + "\x1a" + "ENTITIES\r\n" + Square() + EntitiesTail(),
         {},
         {},
         ""},
        {"Ctrl-Z inside a value line ends it",
         EntitiesHead() + Face3d(kSquare) +
             "0\r\n3DFACE\r\n10\r\n1\x1a"
             "5\r\n0\r\nEOF\r\n",
         kSquareFaces, kSquarePoints, ""},
    };
    for (const ReadCase& c : cases)
        ExpectRead(c);
}

TEST(DxfReader, GroupCodeLines) {
    // Corner 0 of the square moved to x = 0.5 through differently written group codes.
    const std::vector<Corners> moved = {{{0, 1, 0}, {1, 1, 0}, {1, 0, 0}},
                                        {{0, 1, 0}, {1, 0, 0}, {0.5f, 0, 0}}};
    const std::vector<TVec3> movedPoints = {{0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0.5f, 0, 0}};
    // The message quotes the line as it stands, with its spaces and tabs.
    const std::string notInt = " is not a valid integer value";
    // Leading spaces, a plus sign and hexadecimal are accepted, a trailing space is not.
    // 4294967306 is 2^32 + 10 and would pass as 10 if it wrapped to 32 bits. A bad code leaves no
    // faces because the square is still pending. For skipped codes the appended pair 10, 0 sets
    // corner 0's x, so the plain square is expected.
    const std::vector<ReadCase> cases = {
        {"leading spaces", File(SquareWithX0("   10", "0.5")), moved, movedPoints, ""},
        {"hexadecimal $A", File(SquareWithX0("$A", "0.5")), moved, movedPoints, ""},
        {"hexadecimal 0xa", File(SquareWithX0("0xa", "0.5")), moved, movedPoints, ""},
        {"plus sign", File(SquareWithX0("+10", "0.5")), moved, movedPoints, ""},
        {"trailing space", File(SquareWithX0("10 ", "0.5")), {}, {}, "'10 '" + notInt},
        {"tab in front", File(SquareWithX0("\t10", "0.5")), {}, {}, "'\t10'" + notInt},
        {"a word", File(SquareWithX0("ten", "0.5")), {}, {}, "'ten'" + notInt},
        {"a blank line", File(SquareWithX0("", "0.5")), {}, {}, "''" + notInt},
        {"spaces only", File(SquareWithX0("   ", "0.5")), {}, {}, "'   '" + notInt},
        {"out of range", File(SquareWithX0("4294967306", "0.5")), {}, {}, "'4294967306'" + notInt},
        // Skipped codes: their value lines are never converted.
        {"-1 is skipped", File(SquareWithX0("-1", "4e38") + "10\r\n0\r\n"), kSquareFaces,
         kSquarePoints, ""},
        {"999 is skipped", File(SquareWithX0("999", "ENTITIES") + "10\r\n0\r\n"), kSquareFaces,
         kSquarePoints, ""},
        {"34 is skipped", File(SquareWithX0("34", "0.5") + "10\r\n0\r\n"), kSquareFaces,
         kSquarePoints, ""},
        {"9 is skipped", File(SquareWithX0("9", "0.5") + "10\r\n0\r\n"), kSquareFaces,
         kSquarePoints, ""},
        {"a skipped value may read 3DFACE", File(SquareWithX0("1", "3DFACE") + "10\r\n0\r\n"),
         kSquareFaces, kSquarePoints, ""},
        {"a skipped value may hold a NUL", File(SquareWithX0("1", "a\0b"s) + "10\r\n0\r\n"),
         kSquareFaces, kSquarePoints, ""},
    };
    for (const ReadCase& c : cases)
        ExpectRead(c);
}

TEST(DxfReader, EntityTypesAndCornersCarriedOver) {
    // A LINE sets corners 0 and 1; the 3DFACE after it gives only corners 2 and 3.
    const std::string line = Lines(
        {"0", "LINE", "8", "0", "10", "5", "20", "5", "30", "5", "11", "6", "21", "5", "31", "5"});
    // Corners 2 and 3 are both (6, 6, 5), so one triangle comes out: corner 2, then (6, 5, 5) and
    // (5, 5, 5) from the LINE.
    const std::string faceWithout01 =
        Lines({"0", "3DFACE", "12", "6", "22", "6", "32", "5", "13", "6", "23", "6", "33", "5"});
    // A 3DFACE without codes 13, 23, 33 keeps corner 3 of the square before it.
    const std::string faceWithout3 =
        Lines({"0",  "3DFACE", "10", "5", "20", "0", "30", "0", "11", "6",
               "21", "0",      "31", "0", "12", "6", "22", "1", "32", "0"});
    // Corners are kept across entities of whatever type and start as zeros. After the lower-case
    // 3dface, corner 0 is (7, 7, 7) and the rest are still zero, so the bare 3DFACE gives corners
    // 2, 1, 0 as two zeros and (7, 7, 7).
    const std::vector<ReadCase> cases = {
        {"a LINE's corners carry over into a 3DFACE",
         File(line + faceWithout01),
         {{{6, 6, 5}, {6, 5, 5}, {5, 5, 5}}},
         {{6, 6, 5}, {6, 5, 5}, {5, 5, 5}},
         ""},
        {"corner 3 from the entity before: two triangles",
         File(Square() + faceWithout3),
         {kSquareFaces[0],
          kSquareFaces[1],
          {{0, 1, 0}, {6, 1, 0}, {6, 0, 0}},
          {{0, 1, 0}, {6, 0, 0}, {5, 0, 0}}},
         {{0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0}, {6, 1, 0}, {6, 0, 0}, {5, 0, 0}},
         ""},
        {"a 3DFACE with no corner codes at all, first in the file",
         File(Lines({"0", "3DFACE"})),
         {{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
         {{0, 0, 0}},
         ""},
        {"lower-case 3dface is skipped, but its corners stay",
         File(Lines({"0", "3dface", "10", "7", "20", "7", "30", "7"}) + Lines({"0", "3DFACE"})),
         {{{0, 0, 0}, {0, 0, 0}, {7, 7, 7}}},
         {{0, 0, 0}, {7, 7, 7}},
         ""},
        {"3DFACE with a trailing space is another type",
         File(Lines({"0", "3DFACE "}) + Lines({"10", "1"})),
         {},
         {},
         ""},
        {"other entity types are skipped",
         File(Lines({"0", "POLYLINE", "10", "0", "0", "VERTEX", "0", "SEQEND"}) + Square()),
         kSquareFaces, kSquarePoints, ""},
    };
    for (const ReadCase& c : cases)
        ExpectRead(c);
}

TEST(DxfReader, CornerValues) {
    // The value under test is the z of corner 2.
    auto squareWith = [](std::string z2) {
        // Corner 2 belongs to the first triangle only, so the tested value appears in one vertex
        // and one point.
        CornerTexts c = {{"0", "0", "0"}, {"1", "0", "0"}, {"1", "1", z2}, {"0", "1", "0"}};
        return Face3d(c);
    };
    auto facesWithZ2 = [](float z2) {
        return std::vector<Corners>{{{0, 1, 0}, {1, 1, z2}, {1, 0, 0}},
                                    {{0, 1, 0}, {1, 0, 0}, {0, 0, 0}}};
    };
    auto pointsWithZ2 = [](float z2) {
        return std::vector<TVec3>{{0, 1, 0}, {1, 1, z2}, {1, 0, 0}, {0, 0, 0}};
    };
    struct ValueCase {
        std::string text;
        float z2;
    };
    // Unlike a group code, a malformed value is no error: the number at the front counts and the
    // rest is dropped, so "3,5" gives 3. Without a number, as in "E5" or a blank line, the result
    // is 0, and so it is for values too small for a float.
    const std::vector<ValueCase> values = {
        {"1.5", 1.5f},        {"1.5 ", 1.5f},
        {"  -2.25x", -2.25f}, {"3,5", 3.0f},
        {"1e-50", 0.0f},      {"", 0.0f},
        {"   ", 0.0f},        {"2.5E+1", 25.0f},
        {".5", 0.5f},         {"5.", 5.0f},
        {"E5", 0.0f},         {"1e-6000", 0.0f},
        {"0.1", 0.1f},        {"-3.4028235e38", -FLT_MAX},
    };
    std::vector<ReadCase> cases;
    for (const ValueCase& v : values)
        cases.push_back({"value '" + v.text + "'", File(squareWith(v.text)), facesWithZ2(v.z2),
                         pointsWithZ2(v.z2), ""});
    // An overflowing value ends the reading; the faces built before it stay.
    for (const std::string& big : {"4e38"s, "-4e38"s, "1e6000"s, "3.5e38 "s}) {
        // The overflow strikes while the only face is still pending, so nothing has been built.
        cases.push_back({"value '" + big + "' in the first 3DFACE",
                         File(squareWith(big)),
                         {},
                         {},
                         "Floating point overflow"});
        // The group code 0 of the second 3DFACE builds the triangle before the bad value is
        // reached, so the triangle stays.
        cases.push_back({"value '" + big + "' in the second 3DFACE",
                         File(Face3d(kTriangle) + squareWith(big)), kTriangleFaces, kTrianglePoints,
                         "Floating point overflow"});
    }
    for (const ReadCase& c : cases)
        ExpectRead(c);
}

TEST(DxfReader, LongLines) {
    // The fraction 0.75 stands behind 100,000 zeros, so a line cut short would give 0. Its group
    // code 20 comes after the finished square and overwrites corner 0's y, which changes just the
    // second triangle. The bad group code must come back whole in the message.
    const std::vector<ReadCase> cases = {
        {"a long skipped value",
         File(SquareWithX0("1", std::string(3'000'000, 'x')) + "10\r\n0\r\n"), kSquareFaces,
         kSquarePoints, ""},
        {"a long group code of leading spaces",
         File(SquareWithX0(std::string(100'000, ' ') + "10", "0")), kSquareFaces, kSquarePoints,
         ""},
        {"a long coordinate", File(SquareWithX0("10", std::string(100'000, '0'))), kSquareFaces,
         kSquarePoints, ""},
        {"a long coordinate that ends in a fraction",
         File(Square() + "20\r\n" + std::string(100'000, '0') + "0.75\r\n"),
         {kSquareFaces[0], {{0, 1, 0}, {1, 0, 0}, {0, 0.75f, 0}}},
         {{0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0.75f, 0}},
         ""},
        {"a long bad group code",
         File(SquareWithX0(std::string(70'000, '7') + "x", "0")),
         {},
         {},
         "'" + std::string(70'000, '7') + "x' is not a valid integer value"},
    };
    for (const ReadCase& c : cases)
        ExpectRead(c);
}

TEST(DxfReader, KeepsColourAndPlacementAndEmptiesTheEntityFirst) {
    Tentity e;
    e.SetColour(120, 170, 210);
    e.SetPosition(1, 2, 3);
    e.Rotation = {10, 20, 30};
    e.RenderMode = rmWireframe;
    ReadDxfString(e, File(Face3d(kTriangle)));
    ASSERT_EQ(e.Faces.size(), 1u);
    // Reads into the same entity without clearing it: the square must replace the triangle, not be
    // added to it.
    ReadDxfString(e, File(Square()));
    EXPECT_EQ(test::FacePositions(e), kSquareFaces);
    EXPECT_EQ(test::PointPositions(e), kSquarePoints);
    for (const tface& f : e.Faces)
        EXPECT_EQ(f.Colour, (TRgb{120, 170, 210}));
    for (const Tpoint& p : e.Points)
        EXPECT_EQ(p.Colour, (TRgb{120, 170, 210}));
    EXPECT_EQ(e.Colour, (TRgb{120, 170, 210}));
    EXPECT_EQ(e.Position, (TVec3{1, 2, 3}));
    EXPECT_EQ(e.Rotation, (TVec3{10, 20, 30}));
    EXPECT_EQ(e.RenderMode, rmWireframe);
    // The points of the first reading are gone: the point search starts afresh.
    EXPECT_EQ(e.FindPoint(1, 1, 0), &e.Points[1]);

    // Even a text without an ENTITIES line empties the entity.
    ReadDxfString(e, "no entities here\r\n");
    EXPECT_TRUE(e.Faces.empty());
    EXPECT_TRUE(e.Points.empty());
    // The lookup must forget the old points as well; a stale answer would point to a point that no
    // longer exists.
    EXPECT_EQ(e.FindPoint(1, 1, 0), nullptr);
}

/// Hands out a text in pieces of random size, to split lines and CR LF pairs anywhere.
class PieceSource : public ByteSource {
public:
    PieceSource(std::string text, std::uint64_t seed, std::size_t most)
        : text_(std::move(text)), rng_(seed), most_(most) {}
    std::size_t Read(char* buffer, std::size_t size) override {
        // At least one byte is handed out while text remains and `size` is not zero, so a result
        // of 0 marks the end of the text. `most_` must not be zero, as it is the divisor.
        const std::size_t n =
            std::min({size, text_.size() - at_, 1 + static_cast<std::size_t>(rng_() % most_)});
        text_.copy(buffer, n, at_);
        at_ += n;
        return n;
    }

private:
    std::string text_;
    // Count of bytes handed out so far; it never exceeds the text's size, which keeps the
    // subtraction in Read from wrapping.
    std::size_t at_ = 0;
    std::mt19937_64 rng_;
    std::size_t most_;
};

TEST(DxfReader, PiecesOfAnySizeReadLikeTheWholeText) {
    const TVec3 right[4] = {{1, 0, 0}, {2.5f, 0, 0}, {2.5f, 1, 0}, {1, 1, 0}};
    const std::vector<std::string> texts = {
        File(Square() + Face3d(right)),
        File(Square("\r") + Face3d(right, "\r"), "\r"),
        File(Square("\n") + Face3d(right, "\n"), "\n"),
        File(SquareWithX0("10", std::string(20'000, '0') + "0.5") + Face3d(right)),
        // longer than the first buffer for a source of unknown size: the buffer grows
        File(SquareWithX0("10", std::string(200'000, '0') + "0.5") + Face3d(right)),
        EntitiesHead() + Square() + "0\r\nEOF\r\n\x1a" + "junk",
    };
    for (std::size_t t = 0; t < texts.size(); ++t) {
        Tentity whole;
        ReadDxfString(whole, texts[t]);
        // Without this check, two empty meshes would compare equal and prove nothing.
        ASSERT_FALSE(whole.Faces.empty());
        // Pieces of one byte split every CR LF pair and every longer line; the larger limits move
        // the cuts to varying places.
        for (std::size_t most : {1u, 2u, 3u, 7u, 64u, 5000u}) {
            SCOPED_TRACE("text " + std::to_string(t) + ", pieces of at most " +
                         std::to_string(most));
            // The seed depends only on the text and the limit, so a failing combination gets the
            // same cuts on every run; text 2 with a limit of 7 uses 219.
            PieceSource source(texts[t], most * 31 + t, most);
            Tentity e;
            ReadDxf(e, source);
            EXPECT_EQ(test::FacePositions(e), test::FacePositions(whole));
            EXPECT_EQ(test::PointPositions(e), test::PointPositions(whole));
        }
    }
}

} // namespace
} // namespace pv
