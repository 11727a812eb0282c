// The in-memory model of one loaded DXF file: an entity owns faces and shared points, a face
// owns its corners (vertices), and each vertex refers to the point that gives its position
// and colour. Corners closer than 0.01 to an existing point of the same colour share it.
#pragma once

#include "dxf/read_progress.h"
#include "lists.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace pv {

class Tentity;
class tface;
class Tpoint;
class PointIndex;

/// An 8-bit-per-channel colour.
struct TRgb {
    std::uint8_t R = 128, G = 128, B = 128;
    friend bool operator==(const TRgb&, const TRgb&) = default;
};

/// Three single-precision values: a position, a normal or three angles in degrees.
struct TVec3 {
    float x = 0, y = 0, z = 0;
    friend bool operator==(const TVec3&, const TVec3&) = default;
};

/// A layer of the drawing a model was read from.
struct TModelLayer {
    std::string Name;
    TRgb Colour;          ///< the layer's colour as drawn on the background of the reading
    bool On = true;       ///< the drawing does not mark it off or frozen
    bool InTable = false; ///< the drawing's LAYER table lists it
    /// The view draws the layer's faces (the user's choice, not the drawing's): faces of a
    /// layer not shown are left out of frames, fits and picks, and stay in the model.
    bool Shown = true;
};

/// Polygon modes of an entity. Only these three values are ever stored by the viewer;
/// `Tentity::Draw` issues no polygon-mode call for any other value.
enum TRenderMode : std::int32_t { rmPoints = 0, rmWireframe = 1, rmSolid = 2 };

/// One corner of a face: its own normal and the shared point that gives position and colour.
class Tvertex {
public:
    Tvertex(tface* face, float nx, float ny, float nz) : Normal{nx, ny, nz}, Face(face) {}
    Tvertex(const Tvertex&) = delete;
    Tvertex& operator=(const Tvertex&) = delete;

    TVec3 Normal; ///< may be written directly; the next frame shows it
    /// Not owned; null until AddVertex links it. Linking it to another point directly calls
    /// for the owner's Touch(): drawing keeps which point each corner uses.
    Tpoint* Point = nullptr;
    tface* Face; ///< the face whose Vertices hold this vertex; not owned

    /// Next vertex in the `Users` ring of `Point` (intrusive, in linking order).
    Tvertex* NextUser = nullptr;
};

/// A shared corner position with the colour drawn at every vertex that uses it.
class Tpoint {
public:
    Tpoint(float x, float y, float z);
    Tpoint(const Tpoint&) = delete;
    Tpoint& operator=(const Tpoint&) = delete;
    virtual ~Tpoint() = default;

    void SetColour(std::uint8_t r, std::uint8_t g, std::uint8_t b) { Colour = {r, g, b}; }
    /// Moves the point. On a point of an entity, call the entity's PointsMoved() afterwards
    /// (as after any direct write of x, y, z), so that FindPoint sees the new place; drawing
    /// reads positions and colours afresh in every frame and needs no call.
    void SetCoords(float nx, float ny, float nz) {
        x = nx;
        y = ny;
        z = nz;
    }

    float x = 0, y = 0, z = 0;
    TRgb Colour;
    std::uint8_t UseCount = 0; ///< number of linked vertices modulo 256
    /// The vertices linked to the point, in linking order; not owned.
    [[no_unique_address]] TChainList<Tvertex> Users;

private:
    friend class PointIndex;
    /// The point index's link to the next older point of the same cell (position in the
    /// entity's Points) and its mark of a point that no earlier point lay near when it was
    /// made. Kept here, in the room the list leaves, so a large model costs no array for it.
    std::uint32_t IndexLink_ = 0xFFFFFFFFu;
};

/// One polygon of an entity.
class tface {
public:
    explicit tface(Tentity* owner) : Owner(owner) {}
    tface(const tface&) = delete;
    tface& operator=(const tface&) = delete;
    virtual ~tface() = default;

    void SetColour(std::uint8_t r, std::uint8_t g, std::uint8_t b) { Colour = {r, g, b}; }

    /// Appends a corner at (x, y, z) with the given normal. The corner joins the point that
    /// Owner->FindPoint returns when that point has this face's colour, else a new point of
    /// this face's colour is appended to the owner's Points.
    void AddVertex(float x, float y, float z, float nx, float ny, float nz);

    /// Unit normal of the plane through the points of vertices i0, i1, i2 (right-hand rule),
    /// or (0, 0, 0) when they lie on one line. Throws ListIndexError for a missing vertex and
    /// FloatOverflow when an intermediate single-precision value overflows.
    TVec3 ComputeNormal(std::int32_t i0, std::int32_t i1, std::int32_t i2);

    /// Sends the face as one GL_POLYGON (needs a current GL context; see entity_draw.cpp).
    void Draw() const;

    /// A face read from DXF has exactly three. The colour lives in the list's padding.
    [[no_unique_address]] TInlineList<Tvertex, 3> Vertices;
    TRgb Colour;
    Tentity* Owner; ///< not owned
};

/// One model: faces and the points they share.
class Tentity {
public:
    Tentity();
    Tentity(const Tentity&) = delete;
    Tentity& operator=(const Tentity&) = delete;
    virtual ~Tentity();

    void SetColour(std::uint8_t r, std::uint8_t g, std::uint8_t b) { Colour = {r, g, b}; }
    void SetPosition(float x, float y, float z) { Position = {x, y, z}; }

    /// Appends a new face of the entity's current colour.
    tface& NewFace();

    /// The first point of Points, in list order, whose squared distance to (x, y, z),
    /// computed in long double, is below 0.0001; null when there is none. Colours are not
    /// looked at. Answers from a spatial index: O(1) per call for meshes read from files.
    Tpoint* FindPoint(float x, float y, float z);
    /// Tells the point search that a corner near (x, y, z) is to be added soon, so that it
    /// can fetch what it will look at ahead of time. Changes nothing.
    void HintPoint(float x, float y, float z) const;

    /// Empties the entity and reads the 3DFACE entities of a DXF file (dxf_reader.h).
    /// Throws InOutError, ConvertError or FloatOverflow; keeps what was built before an error.
    void LoadFromDxf(const std::string& fileName);

    /// Gives every vertex the normal of its face's first three vertices.
    void ComputeNormals();
    /// Moves the points so that the centre of their bounding box is at the origin, and
    /// returns that centre: what was subtracted from every point.
    TVec3 CentreOnOrigin();
    /// The same, looking at `progress` (when not null) every 65536 faces or points: throws
    /// TCancelled there once a stop has been asked for, keeping what was done before.
    void ComputeNormals(const TReadProgress* progress);
    TVec3 CentreOnOrigin(const TReadProgress* progress);

    /// Gives every face and every point the colour (r, g, b) and makes it the entity's
    /// colour, so a loaded model can be recoloured.
    void Recolour(std::uint8_t r, std::uint8_t g, std::uint8_t b);

    /// Sends the entity to the current GL context (entity_draw.cpp).
    void Draw() const;

    /// Releases every face and point; Centre returns to 0, 0, 0.
    void Clear();

    /// Must be called after point coordinates were written directly (not through this class),
    /// so that FindPoint sees the new positions.
    void PointsMoved();

    /// Grows whenever faces, vertices, points, normals, coordinates or colours change through
    /// this class. Drawing keeps which faces have three corners and which point each corner
    /// uses while it, the face count and the point count stay the same (positions, colours
    /// and normals it reads in every frame); call Touch() after changing that structure
    /// directly, not through this class.
    std::uint64_t Revision() const { return revision_; }
    void Touch() { ++revision_; }

    TOwnedList<tface> Faces;
    TOwnedList<Tpoint> Points;
    TRgb Colour;
    TVec3 Position;
    TVec3 Rotation; ///< degrees about X, Y, Z
    /// What CentreOnOrigin subtracted from every point (the sum, when it ran more than once):
    /// a point's coordinates in the drawing are its own plus Centre. 0, 0, 0 until then.
    TVec3 Centre;
    TRenderMode RenderMode = rmSolid;
    /// Uniform scale about the origin, applied after the rotations; 1 draws the model as it
    /// is (the view's Fit changes it). Lighting is the same at every scale.
    float ViewScale = 1;
    /// Per face, in the order of Faces, the edges that the solid-with-edges picture leaves
    /// out: bit i (0..2) hides the edge from vertex i to vertex (i + 1) mod 3. The readers set
    /// it for the diagonal that splits a four-cornered face and for edges the file marks
    /// invisible. Empty when no face hides an edge; otherwise as long as Faces.
    std::vector<std::uint8_t> HiddenEdges;
    /// The drawing's layers (the reading of all mesh entities finds them); empty when unknown.
    std::vector<TModelLayer> Layers;
    /// Per face, in the order of Faces, its number in Layers; empty while every face is on
    /// SoleLayer, so a model of one layer costs nothing for it.
    std::vector<std::uint32_t> FaceLayers;
    std::uint32_t SoleLayer = 0;
    /// The number in Layers of the layer of face `i`.
    std::uint32_t FaceLayer(std::size_t i) const {
        return FaceLayers.empty() ? SoleLayer : FaceLayers[i];
    }
    /// Whether the view leaves out the faces of some layer (TModelLayer::Shown).
    bool AnyLayerHidden() const;
    /// Whether the view draws face `i`: its layer is shown, or unknown.
    bool FaceShown(std::size_t i) const {
        const std::uint32_t layer = FaceLayer(i);
        return layer >= Layers.size() || Layers[layer].Shown;
    }
    /// Kept between frames by Draw (entity_draw.cpp): the structure of its vertex arrays.
    mutable std::shared_ptr<void> DrawCache;
    /// Kept between calls by ShownPoints (shown_points.cpp).
    mutable std::shared_ptr<void> ShownPointsCache;

private:
    friend class tface;
    void PointAdded(Tpoint& p, bool alone);

    std::unique_ptr<PointIndex> index_;
    std::uint64_t revision_ = 0;
};

} // namespace pv
