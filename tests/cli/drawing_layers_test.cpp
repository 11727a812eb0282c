// The layers of an opened model: those that hold faces and their order, and the model
// without the faces of some layers, as --snapshot and --export make it.
#include "base/errors.h"
#include "dxf/byte_source.h"
#include "mesh/dxf_load.h"
#include "viewer/drawing_layers.h"

#include <gtest/gtest.h>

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
