// Which ENTITIES line the 3DFACE reader starts from, and how the reading ends, on texts in
// memory: the reader alone, with a sink that records the triangles.
#include "base/errors.h"
#include "dxf/byte_source.h"
#include "dxf/face_reader.h"
#include "recording_sink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pv {
namespace {

using test::Join;
using test::TRecordingSink;
using test::TTriangle;

// A triangle at height z: corners (0, 0, z), (1, 0, z), (1, 1, z), the fourth repeating the
// third; the reader gives it as (1, 1, z), (1, 0, z), (0, 0, z).
std::string Face(const std::string& z) {
    // Group codes and values alternate, one line each. z goes in as text, so a test chooses
    // exactly how the number is written.
    return Join({"0",  "3DFACE", "8",  "0", "10", "0", "20", "0", "30", z,   "11", "1", "21", "0",
                 "31", z,        "12", "1", "22", "1", "32", z,   "13", "1", "23", "1", "33", z});
}

// The triangle expected from Face at the same height, its corners in the reversed order the reader
// gives.
TTriangle Read(float z) {
    return {{1, 1, z}, {1, 0, z}, {0, 0, z}};
}

std::string Section(const std::string& name, const std::string& body) {
    return Join({"0", "SECTION", "2", name}) + body + Join({"0", "ENDSEC"});
}

// A layer table whose one layer is called ENTITIES.
const std::string kLayerTable =
    Section("TABLES", Join({"0", "TABLE", "2", "LAYER", "70", "1", "0", "LAYER", "2", "ENTITIES",
                            "70", "0", "62", "7", "6", "CONTINUOUS", "0", "ENDTAB"}));

// Faces are those delivered before the reading ended, even where it ended in an error; an empty
// Error means that nothing was thrown.
struct TCase {
    const char* Name;
    std::string Text;
    std::vector<TTriangle> Faces;
    std::string Error;
};

TEST(FaceReader, StartsAtTheLineThatNamesTheEntitiesSection) {
    const std::string entities = Section("ENTITIES", Face("1") + Face("2"));
    // 2E+50 is far beyond single precision, so a reading that ran on into OBJECTS and converted
    // its coordinates would end in an overflow.
    const std::string objects = Section("OBJECTS", Join({"0", "DICTIONARY", "30", "2E+50"}));
    // The face at height 7 is in none of the expected lists: 3DFACEs of a block don't belong to
    // the entities.
    const std::string blocks =
        Section("BLOCKS", Join({"0", "BLOCK", "2", "B", "10", "0", "20", "0", "30", "0"}) +
                              Face("7") + Join({"0", "ENDBLK"}));
    const std::string eof = Join({"0", "EOF"});
    // A bare ENTITIES line is a second choice: where a SECTION naming ENTITIES follows, only that
    // section counts, and neither the triangle at 5 nor an error met before it comes out. Without
    // one, the bare line's triangles are given and then its error. In the case out of step, the
    // lone "0" shifts the pairs to (0, 0), (SECTION, 2), so the section can be found only line by
    // line.
    const std::vector<TCase> cases = {
        {"a layer named ENTITIES before the section",
         kLayerTable + entities + eof,
         {Read(1), Read(2)},
         ""},
        {"and 3DFACEs in BLOCKS, a huge value in OBJECTS after the section",
         kLayerTable + blocks + entities + objects + eof,
         {Read(1), Read(2)},
         ""},
        {"a layer named ENTITIES is the only one: read to its section's ENDSEC",
         kLayerTable + blocks + objects + eof,
         {},
         ""},
        {"group codes of other shapes name the section too",
         Join({"  0", "SECTION", "+2", "ENTITIES"}) + Face("3") + Join({"0", "ENDSEC"}),
         {Read(3)},
         ""},
        {"no SECTION before: the first line reading ENTITIES",
         Join({"ENTITIES"}) + Face("4") + Join({"0", "EOF"}),
         {Read(4)},
         ""},
        {"the section named after a bare ENTITIES whose pairs end in an error",
         Join({"ENTITIES", "x"}) + Face("5") + Section("ENTITIES", Face("6")),
         {Read(6)},
         ""},
        {"a bare ENTITIES whose pairs end in an error, and no section: the error",
         Join({"ENTITIES"}) + Face("5") + Join({"0", "EOF", "bad", "value"}) + Face("8"),
         {Read(5)},
         "'bad' is not a valid integer value"},
        {"the section named inside the pairs of a bare ENTITIES",
         Join({"ENTITIES"}) + Face("5") + Section("ENTITIES", Face("6")),
         {Read(6)},
         ""},
        {"the section named across the pairs, out of step with them",
         Join({"ENTITIES", "8", "0"}) + Face("5") + Join({"0"}) + Section("ENTITIES", Face("6")),
         {Read(6)},
         ""},
        {"a huge coordinate after a bare ENTITIES, and no section: the overflow",
         Join({"ENTITIES"}) + Face("5") + Join({"0", "3DFACE", "10", "4e38"}) + Face("9"),
         {Read(5)},
         "Floating point overflow"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh sink for each case, as it collects whatever it is given.
        TRecordingSink sink;
        MemorySource source(c.Text);
        std::string error;
        // The error is kept for comparison instead of ending the test, because the triangles
        // delivered before it are checked as well.
        try {
            Read3dFaces(source, sink);
        } catch (const PvError& e) {
            error = e.Message();
        }
        EXPECT_EQ(error, c.Error);
        EXPECT_EQ(sink.Triangles, c.Faces);
    }
}

TEST(FaceReader, HiddenEdgesChangeNoFace) {
    // A quadrilateral whose group 70 hides its edges c0-c1 and c3-c0 (1 + 8), in the second
    // triangle; each triangle hides its half of the diagonal.
    const std::string quad =
        Join({"0",  "3DFACE", "70", "9", "10", "0", "20", "0", "30", "0", "11", "1", "21", "0",
              "31", "0",      "12", "1", "22", "1", "32", "0", "13", "0", "23", "1", "33", "0"});
    // Only the fourth corner is given. The count of four triangles below needs this record to be
    // one: the codes left out keep the values of the quadrilateral before, so the third corner is
    // still (1, 1, 0) and the fourth equals it. "nine" is no integer and hides nothing.
    const std::string bad = Join({"0", "3DFACE", "70", "nine", "13", "1", "23", "1"});
    const std::string ending = Join({"0", "ENDSEC"});
    struct TEdgeCase {
        const char* Name;
        std::string Text;
        std::vector<TEdgeBits> Hidden;
    };
    // Each list is the quadrilateral's two triangles, then the two single ones. With 70 = 9 the
    // first has just the diagonal, 4; the second has the diagonal, c1-c0 and c0-c3, 1 + 2 + 4 = 7.
    const std::vector<TEdgeCase> cases = {
        {"read after the section's ENTITIES line",
         Section("ENTITIES", quad + bad + Face("1")),
         {4, 7, 0, 0}},
        {"held after a bare ENTITIES line",
         Join({"ENTITIES"}) + quad + bad + Face("1") + ending,
         {4, 7, 0, 0}},
    };
    for (const TEdgeCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TRecordingSink sink;
        MemorySource source(c.Text);
        Read3dFaces(source, sink);
        EXPECT_EQ(sink.Hidden, c.Hidden);
        // Without the group 70 pairs: the very same triangles.
        std::string plain = c.Text;
        // Removes each flag pair with its line ends. The pairs must be found in every case's text,
        // since erase throws when find gives npos.
        for (const std::string pair : {"70\r\n9\r\n", "70\r\nnine\r\n"})
            plain.erase(plain.find(pair), pair.size());
        TRecordingSink without;
        MemorySource plainSource(plain);
        Read3dFaces(plainSource, without);
        EXPECT_EQ(sink.Triangles, without.Triangles);
        // Keeps the comparison above from holding between two empty lists.
        EXPECT_EQ(sink.Triangles.size(), 4u);
    }
}

} // namespace
} // namespace pv
