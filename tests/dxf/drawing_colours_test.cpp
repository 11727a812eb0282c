// The drawing's own colours and layers: small files, one rule each, read into an entity by the
// reading of all mesh entities on one thread and on two, with the colours asked for and not.
#include "dxf/byte_source.h"
#include "dxf/colour_palette.h"
#include "dxf/drawing_style.h"
#include "mesh/dxf_load.h"
#include "snippets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pv {
namespace {

using namespace test;

// Weighted as 0.299 R + 0.587 G + 0.114 B, kLight comes to 15.2 + 89.8 + 23.3 = 128.3, just over
// the 128 from which a background counts as light, and kDark comes to 30. Index 7 is therefore
// expected black on the first and white on the second.
constexpr TRgb kLight{51, 153, 204}, kDark{30, 30, 30};
// Differs from every colour the rules expect, so a face that merely kept the entity's colour can't
// pass for one coloured by the drawing.
constexpr TRgb kEntityColour{120, 170, 210};

// A one-triangle 3DFACE (its fourth corner the third) at x = `at`, with `extra` pairs (layer,
// colour).
std::string Face(int at, std::initializer_list<TPair> extra = {}) {
    // The second corner's x is made by appending ".5" to this text: at = 3 gives corners at 3,
    // 3.5, 3 and 3.
    const std::string x = std::to_string(at);
    std::string text = Pairs({{0, "3DFACE"}});
    for (const auto& [code, value] : extra)
        text += Pairs({{code, value}});
    // The fourth corner repeats the third, so the quadrilateral collapses and the reading gives
    // one triangle; the expected lists therefore hold one entry for each call of Face.
    return text + Pairs({{10, x},
                         {20, "0"},
                         {30, "0"},
                         {11, x + ".5"},
                         {21, "0"},
                         {31, "0"},
                         {12, x},
                         {22, "1"},
                         {32, "0"},
                         {13, x},
                         {23, "1"},
                         {33, "0"}});
}

// With an empty `extra` the entry has a name and no colour index, which the reading must treat as
// index 7.
std::string Layer(const std::string& name, std::initializer_list<TPair> extra) {
    std::string text = Pairs({{0, "LAYER"}, {2, name}});
    for (const auto& [code, value] : extra)
        text += Pairs({{code, value}});
    return text;
}

// Opens a LAYER table around the entries and closes it with ENDTAB. The result is a whole section
// and has to stand before the blocks and entities of a text.
std::string Tables(const std::string& layers) {
    return Section("TABLES", Pairs({{0, "TABLE"}, {2, "LAYER"}}) + layers + Pairs({{0, "ENDTAB"}}));
}

// Places the block at the origin, unscaled and unturned, so that an INSERT here hands down nothing
// but the layer and colour given in `extra`.
std::string Insert(const std::string& block, std::initializer_list<TPair> extra = {}) {
    std::string text = Pairs({{0, "INSERT"}, {2, block}});
    for (const auto& [code, value] : extra)
        text += Pairs({{code, value}});
    return text + Pairs({{10, "0"}, {20, "0"}, {30, "0"}});
}

// What a test compares of one face: the layer by its name, not its number, so that expectations
// don't depend on the order of the entity's layer list.
struct TFaceSeen {
    std::string Layer;
    TRgb Colour;
    friend bool operator==(const TFaceSeen&, const TFaceSeen&) = default;
    // Lets a failed comparison print readable faces. The casts make each channel print as a number
    // even where its type is a character type.
    friend std::ostream& operator<<(std::ostream& out, const TFaceSeen& f) {
        return out << f.Layer << " " << int(f.Colour.R) << "," << int(f.Colour.G) << ","
                   << int(f.Colour.B);
    }
};

// Reads `text` into `e`, which the caller keeps for looking at the layers afterwards, and returns
// the faces in reading order. On the way it checks that each corner's point has its face's colour
// and that the entity's own colour is untouched.
std::vector<TFaceSeen> ReadFaces(const std::string& text, bool colours, TRgb background,
                                 TReadThreads threads, Tentity& e, bool allMeshes = true) {
    e.Clear();
    // Has to be set before the reading: with the drawing's colours off, the faces are expected to
    // come out in this colour.
    e.SetColour(kEntityColour.R, kEntityColour.G, kEntityColour.B);
    MemorySource source(text);
    TDxfReadOptions options;
    options.AllMeshes = allMeshes;
    options.DrawingColours = colours;
    options.Background = background;
    options.Threads = threads;
    ReadDxf(e, source, options);
    std::vector<TFaceSeen> seen;
    // Runs in step with e.Faces, because FaceLayer takes the number of a face and not the face
    // itself.
    std::size_t i = 0;
    for (const tface& f : e.Faces) {
        const std::uint32_t layer = e.FaceLayer(i++);
        // A layer number past the end of e.Layers becomes "?", which fails the caller's comparison
        // with a readable entry in place of an access out of range.
        seen.push_back({layer < e.Layers.size() ? e.Layers[layer].Name : "?", f.Colour});
        for (std::size_t k = 0; k < f.Vertices.size(); ++k)
            EXPECT_EQ(f.Vertices[k].Point->Colour, f.Colour) << "a corner's point";
    }
    EXPECT_EQ(e.Colour, kEntityColour) << "the entity's own colour stays";
    return seen;
}

// The form most tests use: reads the same text on one thread and on two, into an entity each, and
// expects equal faces. The two-thread result is only compared; the one-thread result is what the
// caller gets.
std::vector<TFaceSeen> ReadFaces(const std::string& text, bool colours = true,
                                 TRgb background = kLight, bool allMeshes = true) {
    Tentity one, two;
    const std::vector<TFaceSeen> seen =
        ReadFaces(text, colours, background, TReadThreads::One, one, allMeshes);
    EXPECT_EQ(ReadFaces(text, colours, background, TReadThreads::Two, two, allMeshes), seen)
        << "two threads";
    return seen;
}

constexpr TRgb kRed{255, 0, 0}, kYellow{255, 255, 0}, kGreen{0, 255, 0}, kCyan{0, 255, 255},
    kBlue{0, 0, 255}, kBlack{0, 0, 0}, kWhite{255, 255, 255};

// One rule with its input and outcome. The same cases serve three tests: all mesh entities,
// 3DFACEs alone, and the drawing's colours switched off.
struct TRuleCase {
    const char* Rule;
    std::string Text;
    // One entry a triangle, in reading order; a polygon mesh cell, being split, needs two.
    std::vector<TFaceSeen> Faces; ///< with the drawing's colours on a light background
};

std::vector<TRuleCase> RuleCases() {
    // The layers resolve as follows: Wall is index 3, green; Glass has index 1 but its true colour
    // 255 = 0x0000FF wins, blue; Hidden is -5, whose magnitude 5 is blue; Odd has index 0, which
    // names no layer colour, and falls back to 7.
    const std::string tables =
        Tables(Layer("0", {{62, "7"}}) + Layer("Wall", {{62, "3"}}) +
               Layer("Glass", {{62, "1"}, {420, "255"}}) + Layer("Hidden", {{62, "-5"}}) +
               Layer("Cold", {{62, "4"}, {70, "1"}}) + Layer("Odd", {{62, "0"}}));
    // Puts the layer table first, so that the layers are known before the first block or entity
    // that refers to them.
    const auto file = [&](const std::string& blocks, const std::string& entities) {
        return tables + File(blocks, entities);
    };
    // In group 62, 0 stands for BYBLOCK and 256 for BYLAYER; group 420 is 0xRRGGBB written in
    // decimal, so 65280 is 0x00FF00. In the block placed twice, the BYBLOCK face takes red from
    // the first INSERT's index 1 while its BYLAYER neighbour takes Wall's green; the second INSERT
    // has no colour, so both faces get Glass's blue. In the polyface the mesh is red: records with
    // 3 and 420 = 255 keep green and blue, those with 0 and 256 fall back to red.
    return {
        {"true colour over the index",
         file("", Face(0, {{62, "1"}, {420, "65280"}})),
         {{"0", kGreen}}},
        {"true colour white is white, not the foreground",
         file("", Face(0, {{420, "16777215"}})),
         {{"0", kWhite}}},
        {"an index", file("", Face(0, {{8, "Wall"}, {62, "5"}})), {{"Wall", kBlue}}},
        {"BYLAYER, absent, 256 and out of range, case ignored, the table's spelling",
         file("", Face(0, {{8, "WALL"}}) + Face(1, {{8, "wall"}, {62, "256"}}) +
                      Face(2, {{8, "Wall"}, {62, "300"}}) + Face(3, {{8, "Wall"}, {62, "-2"}})),
         {{"Wall", kGreen}, {"Wall", kGreen}, {"Wall", kGreen}, {"Wall", kGreen}}},
        {"a layer's true colour", file("", Face(0, {{8, "Glass"}})), {{"Glass", kBlue}}},
        {"a layer that is off keeps the magnitude of its index",
         file("", Face(0, {{8, "Hidden"}})),
         {{"Hidden", kBlue}}},
        {"a layer missing from the table, and one without an index, have index 7",
         file("", Face(0, {{8, "Nowhere"}}) + Face(1, {{8, "Odd"}})),
         {{"Nowhere", kBlack}, {"Odd", kBlack}}},
        {"no layer is layer 0", file("", Face(0)), {{"0", kBlack}}},
        {"BYBLOCK at the top is index 7", file("", Face(0, {{62, "0"}})), {{"0", kBlack}}},
        {"layer 0 and BYLAYER in a block take the INSERT's layer",
         file(Block("B", Face(0)), Insert("B", {{8, "Wall"}})),
         {{"Wall", kGreen}}},
        {"a block entity on its own layer keeps it",
         file(Block("B", Face(0, {{8, "Glass"}})), Insert("B", {{8, "Wall"}})),
         {{"Glass", kBlue}}},
        {"BYBLOCK takes the INSERT's colour",
         file(Block("B", Face(0, {{62, "0"}, {8, "Glass"}})), Insert("B", {{62, "2"}})),
         {{"Glass", kYellow}}},
        {"BYBLOCK takes a BYLAYER INSERT's layer colour",
         file(Block("B", Face(0, {{62, "0"}})), Insert("B", {{8, "Wall"}})),
         {{"Wall", kGreen}}},
        {"nested: layer 0 and BYBLOCK reach the nearest INSERT that gives them",
         file(Block("Inner", Face(0, {{62, "0"}})) + Block("Outer", Insert("Inner", {{62, "0"}})),
              Insert("Outer", {{8, "Wall"}, {62, "4"}})),
         {{"Wall", kCyan}}},
        {"nested: an inner INSERT on a layer of its own",
         file(Block("Inner", Face(0)) + Block("Outer", Insert("Inner", {{8, "Glass"}})),
              Insert("Outer", {{8, "Wall"}})),
         {{"Glass", kBlue}}},
        {"nested BYBLOCK to the top is index 7",
         file(Block("Inner", Face(0, {{62, "0"}})) + Block("Outer", Insert("Inner", {{62, "0"}})),
              Insert("Outer", {{62, "0"}})),
         {{"0", kBlack}}},
        {"a block placed twice takes each INSERT's style",
         file(Block("B", Face(0, {{62, "0"}}) + Face(1)), Insert("B", {{8, "Wall"}, {62, "1"}}) +
                                                              Insert("B", {{8, "Glass"}}) +
                                                              Face(5, {{62, "2"}})),
         {{"Wall", kRed}, {"Wall", kGreen}, {"Glass", kBlue}, {"Glass", kBlue}, {"0", kYellow}}},
        {"polyface face records: their own colour, else the mesh's",
         file(
             "",
             Pairs({{0, "POLYLINE"}, {8, "Wall"}, {62, "1"}, {70, "64"}}) +
                 Pairs({{0, "VERTEX"}, {10, "0"}, {20, "0"}, {70, "192"}}) +
                 Pairs({{0, "VERTEX"}, {10, "1"}, {20, "0"}, {70, "192"}}) +
                 Pairs({{0, "VERTEX"}, {10, "1"}, {20, "1"}, {70, "192"}}) +
                 Pairs({{0, "VERTEX"}, {62, "3"}, {70, "128"}, {71, "1"}, {72, "2"}, {73, "3"}}) +
                 Pairs({{0, "VERTEX"}, {62, "0"}, {70, "128"}, {71, "1"}, {72, "2"}, {73, "3"}}) +
                 Pairs(
                     {{0, "VERTEX"}, {420, "255"}, {70, "128"}, {71, "1"}, {72, "2"}, {73, "3"}}) +
                 Pairs({{0, "VERTEX"}, {62, "256"}, {70, "128"}, {71, "1"}, {72, "2"}, {73, "3"}}) +
                 Pairs({{0, "SEQEND"}})),
         {{"Wall", kGreen}, {"Wall", kRed}, {"Wall", kBlue}, {"Wall", kRed}}},
        {"a polygon mesh and a MESH take the entity's colour",
         file("",
              Pairs({{0, "POLYLINE"}, {8, "Wall"}, {62, "5"}, {70, "16"}, {71, "2"}, {72, "2"}}) +
                  Pairs({{0, "VERTEX"}, {62, "1"}, {10, "0"}, {20, "0"}, {70, "64"}}) +
                  Pairs({{0, "VERTEX"}, {10, "1"}, {20, "0"}, {70, "64"}}) +
                  Pairs({{0, "VERTEX"}, {10, "0"}, {20, "1"}, {70, "64"}}) +
                  Pairs({{0, "VERTEX"}, {10, "1"}, {20, "1"}, {70, "64"}}) +
                  Pairs({{0, "SEQEND"}}) +
                  Pairs({{0, "MESH"},
                         {8, "Glass"},
                         {62, "2"},
                         {100, "AcDbSubDMesh"},
                         {92, "3"},
                         {10, "0"},
                         {20, "0"},
                         {30, "0"},
                         {10, "1"},
                         {20, "0"},
                         {30, "0"},
                         {10, "0"},
                         {20, "1"},
                         {30, "0"},
                         {93, "4"},
                         {90, "3"},
                         {90, "0"},
                         {90, "1"},
                         {90, "2"}})),
         {{"Wall", kBlue}, {"Wall", kBlue}, {"Glass", kYellow}}},
        {"a colour value that is no integer counts as absent",
         file("", Face(0, {{8, "Wall"}, {62, "red"}, {420, "x"}})),
         {{"Wall", kGreen}}},
    };
}

TEST(DrawingColours, EachRule) {
    for (const TRuleCase& c : RuleCases()) {
        // The cases share one test body, so the rule's text is what tells which of them failed.
        SCOPED_TRACE(c.Rule);
        // The defaults of ReadFaces apply: the drawing's colours on, the light background and all
        // mesh entities.
        EXPECT_EQ(ReadFaces(c.Text), c.Faces);
    }
}

// The 3DFACE reading follows the same rules for the entities it reads, the LAYER table read
// on its way to the entities.
TEST(DrawingColours, The3dFaceReadingFollowsTheRules) {
    // Counts the cases that pass the filter, so that the test can't succeed by having skipped them
    // all.
    int cases = 0;
    for (const TRuleCase& c : RuleCases()) {
        // Texts with block placements or polylines are passed over, since this reading takes
        // 3DFACEs of the entities alone. The case with a MESH goes too, as its text also holds a
        // POLYLINE.
        if (c.Text.find("INSERT") != std::string::npos ||
            c.Text.find("POLYLINE") != std::string::npos)
            continue;
        SCOPED_TRACE(c.Rule);
        ++cases;
        EXPECT_EQ(ReadFaces(c.Text, true, kLight, false), c.Faces);
    }
    EXPECT_GT(cases, 0);
}

// Without the drawing's colours every face has the entity's colour, and the layers are the
// same.
TEST(DrawingColours, OffEveryFaceHasTheEntitysColourAndTheLayersStay) {
    for (const TRuleCase& c : RuleCases()) {
        SCOPED_TRACE(c.Rule);
        // Starts from the colour expectations and overwrites the colours alone: layer names, their
        // spelling and the order of the faces must be the same as with colours on.
        std::vector<TFaceSeen> expected = c.Faces;
        for (TFaceSeen& f : expected)
            f.Colour = kEntityColour;
        EXPECT_EQ(ReadFaces(c.Text, false), expected);
    }
}

// Index 7 is black on a light background and white on a dark one; other colours stay.
TEST(DrawingColours, TheForegroundFollowsTheBackground) {
    // Three ways to a colour without a layer table: BYLAYER on the unlisted layer 0, which ends at
    // index 7; index 7 by name; and index 1, which must not follow the background.
    const std::string text = File("", Face(0) + Face(1, {{62, "7"}}) + Face(2, {{62, "1"}}));
    EXPECT_EQ(ReadFaces(text, true, kLight),
              (std::vector<TFaceSeen>{{"0", kBlack}, {"0", kBlack}, {"0", kRed}}));
    EXPECT_EQ(ReadFaces(text, true, kDark),
              (std::vector<TFaceSeen>{{"0", kWhite}, {"0", kWhite}, {"0", kRed}}));
    // 0.299 R + 0.587 G + 0.114 B: 128 is light, just under is dark.
    EXPECT_EQ(OnBackground(kForeground, 128, 128, 128), 0x000000u);
    // One step less red gives 128 - 0.299 = 127.7, which is below the bound and so dark.
    EXPECT_EQ(OnBackground(kForeground, 127, 128, 128), 0xFFFFFFu);
    // A colour other than the foreground passes through unchanged, even on black.
    EXPECT_EQ(OnBackground(0x123456, 0, 0, 0), 0x123456u);
}

// The layers: the table's entries in order with their colours and whether they are on, then
// the layers used but not in the table; a face per layer where there are several, nothing
// where there is one.
TEST(DrawingColours, TheLayersOfAReading) {
    // The last entry, "wall", repeats "Wall" in another case: it adds no layer and its index 5
    // does not replace the first one's 3.
    const std::string text =
        Tables(Layer("0", {}) + Layer("Wall", {{62, "3"}}) + Layer("Off", {{62, "-1"}}) +
               Layer("Frozen", {{62, "2"}, {70, "1"}}) + Layer("wall", {{62, "5"}})) +
        File("", Face(0, {{8, "Wall"}}) + Face(1, {{8, "Extra"}}) + Face(2, {{8, "OFF"}}));
    Tentity e;
    ReadFaces(text, true, kLight, TReadThreads::One, e);
    // Four distinct table entries and Extra, which a face uses without an entry. The loop below
    // indexes by this count, hence the ASSERT.
    ASSERT_EQ(e.Layers.size(), 5u);
    const std::vector<std::string> names = {"0", "Wall", "Off", "Frozen", "Extra"};
    // A negative index switches a layer off, as in Off; bit 1 of group 70 freezes it, as in
    // Frozen. A layer without an entry counts as on.
    const std::vector<bool> on = {true, true, false, false, true};
    // Layer 0 has no index and Extra no entry, so both show index 7, black on the light
    // background; Off keeps the magnitude of -1, red.
    const std::vector<TRgb> colours = {kBlack, kGreen, kRed, kYellow, kBlack};
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(e.Layers[i].Name, names[i]);
        EXPECT_EQ(e.Layers[i].On, on[i]);
        EXPECT_EQ(e.Layers[i].Colour, colours[i]);
    }
    // Numbers into e.Layers, one a face: Wall is 1, Extra 4, and "OFF" finds Off, 2, whatever its
    // case.
    EXPECT_EQ(e.FaceLayers, (std::vector<std::uint32_t>{1, 4, 2}));

    Tentity one;
    ReadFaces(File("", Face(0, {{8, "Wall"}}) + Face(1, {{8, "WALL"}})), true, kLight,
              TReadThreads::One, one);
    // With a single layer in use the list per face is left empty and SoleLayer gives the layer for
    // them all. Without a table the spelling met first is kept, "Wall" and not "WALL".
    EXPECT_TRUE(one.FaceLayers.empty());
    EXPECT_EQ(one.Layers[one.SoleLayer].Name, "Wall");
}

// The palette's landmarks; the whole table is compared with an independent one in
// tests/allmesh.
TEST(DrawingColours, Palette) {
    EXPECT_EQ(PaletteColour(1), 0xFF0000u);
    EXPECT_EQ(PaletteColour(5), 0x0000FFu);
    EXPECT_EQ(PaletteColour(8), 0x808080u);
    EXPECT_EQ(PaletteColour(255), 0xFFFFFFu);
    // Indices outside the palette, above it as here or negative as below, give the colour of index
    // 7.
    EXPECT_EQ(PaletteColour(256), PaletteColour(7));
    EXPECT_EQ(PaletteColour(-3), PaletteColour(7));
}

} // namespace
} // namespace pv
