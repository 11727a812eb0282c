// The layers of an opened model: those that hold faces and their order, and the model
// without the faces of some layers, as --snapshot and --export make it.
#include "base/errors.h"
#include "dxf/byte_source.h"
#include "mesh/dxf_load.h"
#include "mesh/shown_points.h"
#include "viewer/drawing_layers.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace pv {
namespace {

std::string Pair(int code, const std::string& value) {
    return std::to_string(code) + "\r\n" + value + "\r\n";
}

// A one-triangle 3DFACE at x = `at` on `layer` with colour index `colour`.
std::string Face(int at, const std::string& layer, int colour) {
    const std::string x = std::to_string(at), x1 = std::to_string(at + 1);
    return Pair(0, "3DFACE") + Pair(8, layer) + Pair(62, std::to_string(colour)) + Pair(10, x) +
           Pair(20, "0") + Pair(30, "0") + Pair(11, x1) + Pair(21, "0") + Pair(31, "0") +
           Pair(12, x1) + Pair(22, "1") + Pair(32, "0") + Pair(13, x1) + Pair(23, "1") +
           Pair(33, "0");
}

// Layers Wall (in the table) and two that are not, b and A: faces 0 and 1 share a corner.
const std::string kText = Pair(0, "SECTION") + Pair(2, "TABLES") + Pair(0, "LAYER") +
                          Pair(2, "Wall") + Pair(62, "3") + Pair(0, "ENDSEC") + Pair(0, "SECTION") +
                          Pair(2, "ENTITIES") + Face(0, "b", 1) + Face(1, "WALL", 1) +
                          Face(5, "A", 2) + Face(7, "b", 1) + Pair(0, "ENDSEC") + Pair(0, "EOF");

void Read(Tentity& e, bool colours = true) {
    MemorySource source(kText);
    TDxfReadOptions options;
    options.DrawingColours = colours;
    ReadDxf(e, source, options);
}

TEST(DrawingLayers, LayersWithFacesInTheTablesOrderThenByName) {
    Tentity e;
    Read(e);
    const std::vector<TLayerFaces> layers = LayersWithFaces(e);
    ASSERT_EQ(layers.size(), 3u); // layer "0" holds no face
    EXPECT_EQ(layers[0].Name, "Wall");
    EXPECT_EQ(layers[0].Faces, 1u);
    EXPECT_EQ(layers[0].Colour, (TRgb{0, 255, 0}));
    EXPECT_EQ(layers[1].Name, "A");
    EXPECT_EQ(layers[2].Name, "b");
    EXPECT_EQ(layers[2].Faces, 2u);
    EXPECT_EQ(DistinctFaceColours(e), 2u);

    Tentity none;
    EXPECT_TRUE(LayersWithFaces(none).empty());
}

TEST(DrawingLayers, LeavingOutLayersKeepsTheOtherFacesAsTheyWere) {
    Tentity e;
    Read(e);
    const TVec3 centre{1, 2, 3};
    e.Centre = centre;
    LeaveOutLayers(e, LayersNamed(e, {"wall", "A"}));
    ASSERT_EQ(e.Faces.size(), 2u);
    EXPECT_EQ(e.Points.size(), 6u); // only the points of the faces kept
    for (std::size_t i = 0; i < e.Faces.size(); ++i) {
        EXPECT_EQ(e.Layers[e.FaceLayer(i)].Name, "b");
        EXPECT_EQ(e.Faces[i].Colour, (TRgb{255, 0, 0}));
    }
    EXPECT_EQ(e.Faces[1].Vertices[0].Point->x, 8.0f);
    EXPECT_EQ(e.Centre, centre);

    Tentity all;
    Read(all);
    const std::size_t points = all.Points.size();
    LeaveOutLayers(all, {});
    EXPECT_EQ(all.Faces.size(), 4u);
    EXPECT_EQ(all.Points.size(), points);
}

std::uint32_t Numbered(const Tentity& e, const std::string& name) {
    return LayersNamed(e, {name}).at(0);
}

// The view's hidden layers: their faces are not shown, and of the points only those that a
// shown face uses count (a corner shared with a shown face stays).
TEST(DrawingLayers, ShownPointsAreThoseOfTheFacesShown) {
    Tentity e;
    Read(e);
    ASSERT_EQ(e.Points.size(), 11u); // faces 0 and 1 share the corner (1, 0)
    EXPECT_FALSE(e.AnyLayerHidden());
    EXPECT_EQ(ShownPoints(e), nullptr);

    e.Layers[Numbered(e, "b")].Shown = false;
    EXPECT_TRUE(e.AnyLayerHidden());
    EXPECT_EQ((std::vector<bool>{e.FaceShown(0), e.FaceShown(1), e.FaceShown(2), e.FaceShown(3)}),
              (std::vector<bool>{false, true, true, false}));
    const std::vector<bool>* shown = ShownPoints(e);
    ASSERT_NE(shown, nullptr);
    std::vector<float> xs;
    std::size_t i = 0;
    for (const Tpoint& p : e.Points)
        if ((*shown)[i++]) xs.push_back(p.x);
    std::sort(xs.begin(), xs.end());
    EXPECT_EQ(xs, (std::vector<float>{1, 2, 2, 5, 6, 6}));

    // Worked out again when the shown layers change.
    e.Layers[Numbered(e, "b")].Shown = true;
    e.Layers[Numbered(e, "A")].Shown = false;
    shown = ShownPoints(e);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(std::count(shown->begin(), shown->end(), true), 8);
}

// What the view shows after an opening, and after a reading again of the shown file.
TEST(DrawingLayers, LayersShownAtOpeningAndAfterAReadingAgain) {
    Tentity before;
    Read(before);
    before.Layers[Numbered(before, "Wall")].On = false; // as a layer switched off
    ShowLayersAtOpening(before, false);
    for (const TModelLayer& layer : before.Layers)
        EXPECT_TRUE(layer.Shown) << layer.Name;
    ShowLayersAtOpening(before, true);
    EXPECT_FALSE(before.Layers[Numbered(before, "Wall")].Shown);
    EXPECT_TRUE(before.Layers[Numbered(before, "b")].Shown);

    struct Case {
        const char* What;
        bool ColoursBefore, ColoursNow;
        const char* UserHides; // in `before`, against the opening's rule
        const char* UserShows;
        std::vector<std::string> HiddenAfter;
    };
    const Case cases[] = {
        {"a layer the user hid stays hidden", false, false, "b", "", {"b"}},
        {"the drawing's colours switched on hide a layer switched off",
         false,
         true,
         "b",
         "",
         {"Wall", "b"}},
        {"and switched off show it again", true, false, "", "", {}},
        {"a layer switched off that the user showed stays shown", true, true, "", "Wall", {}},
    };
    for (const Case& c : cases) {
        Tentity shown, again;
        Read(shown);
        Read(again);
        shown.Layers[Numbered(shown, "Wall")].On = false;
        again.Layers[Numbered(again, "WALL")].On = false;
        ShowLayersAtOpening(shown, c.ColoursBefore);
        if (*c.UserHides) shown.Layers[Numbered(shown, c.UserHides)].Shown = false;
        if (*c.UserShows) shown.Layers[Numbered(shown, c.UserShows)].Shown = true;
        ShowLayersAsBefore(again, c.ColoursNow, shown, c.ColoursBefore);
        std::vector<std::string> hidden;
        for (const TModelLayer& layer : again.Layers)
            if (!layer.Shown) hidden.push_back(layer.Name);
        std::sort(hidden.begin(), hidden.end());
        EXPECT_EQ(hidden, c.HiddenAfter) << c.What;
    }
}

TEST(DrawingLayers, ANameNoLayerHasIsAnError) {
    Tentity e;
    Read(e, false);
    try {
        LayersNamed(e, {"b", "Roof"});
        FAIL() << "no error";
    } catch (const PvError& error) {
        EXPECT_EQ(error.Message(), "The drawing has no layer Roof");
    }
}

} // namespace
} // namespace pv
