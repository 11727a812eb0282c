// The geometry of the entities as the reading of all mesh entities gathers it: faces of
// model space go to the sink at once; faces of a block definition are kept, compactly and
// in extended precision, and handed to the sink once for every placement of the block.
#pragma once

#include "face_sink.h"
#include "mesh_stats.h"
#include "read_progress.h"

#include "base/errors.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace pv {

/// A position as read, before it is stored: extended precision.
struct TPointL {
    long double x = 0, y = 0, z = 0;
};

/// A face of an entity's vertices (numbered from 0 within the entity).
struct TFaceItem {
    TFaceSource Source = TFaceSource::Face3d;
    /// Four corners c0..c3 read like a 3DFACE's: one triangle (c2, c1, c0) when c3 equals c2
    /// as stored, else (c3, c2, c1) and (c3, c1, c0). Otherwise one triangle V[0], V[1], V[2].
    bool Quad = false;
    /// The edges that are not drawn: of a Quad, as a 3DFACE's group 70 marks them (bit 1
    /// c0-c1, 2 c1-c2, 4 c2-c3, 8 c3-c0; the diagonal is added when it is split); of a
    /// triangle, as TEdgeBits.
    std::uint8_t Hidden = 0;
    std::uint32_t V[4] = {};
};

/// What an INSERT asks for.
struct TInsert {
    std::string Block; ///< the block's name as written
    TPointL At;        ///< 10/20/30, in the insert's object coordinate system
    TPointL Scale{1, 1, 1};
    long double Rotation = 0; ///< degrees about the insert's Z axis
    std::int32_t Columns = 1, Rows = 1;
    long double ColumnSpacing = 0, RowSpacing = 0;
    TPointL Extrusion{0, 0, 1};
    TEntityStyle Style; ///< its layer and colour, which a block's entities may take
};

/// Where the geometry of the entities goes as they are read.
class TGeometryOut {
public:
    virtual ~TGeometryOut() = default;
    /// Starts an entity: vertex numbers count from 0 again.
    virtual void BeginEntity() = 0;
    /// A vertex of the current entity; returns its number.
    virtual std::uint32_t Vertex(const TPointL& p) = 0;
    /// The layer and colour of the faces that follow.
    virtual void Style(const TEntityStyle& style) = 0;
    /// A face of the current entity's vertices.
    virtual void Face(const TFaceItem& face) = 0;
    /// An INSERT, where it stands among the faces.
    virtual void Insert(const TInsert& insert) = 0;
    /// `n` records that gave no face, for the reason or entity type `what`.
    virtual void Skip(const std::string& what, std::uint64_t n = 1) = 0;
};

/// A reading stopped because block placements would make the model too large.
class TLimitError : public PvError {
public:
    using PvError::PvError;
};

/// How large block placements may make a model, and how much work they may take.
struct TPlacementLimits {
    std::uint64_t Faces = 50'000'000;
    /// Blocks placed, and nested INSERTs passed over (of a missing block, recursive or too
    /// deep), which cost a look at every placement of the block that holds them.
    std::uint64_t Placements = 10'000'000;
    /// Block vertices transformed, one per vertex of a block at each of its placements.
    std::uint64_t Vertices = 500'000'000;
};

class TBlock;

/// The block definitions of a file and the placing of them.
class TBlockStore {
public:
    TBlockStore(TFaceSink& sink, TMeshStats& stats, TReadProgress* progress,
                TPlacementLimits limits);
    ~TBlockStore();
    TBlockStore(const TBlockStore&) = delete;
    TBlockStore& operator=(const TBlockStore&) = delete;

    /// Starts the definition of a block; the geometry of its entities goes to the returned
    /// output until the next Define or Finish. The first definition of a name (ignoring
    /// ASCII case) wins: a later one is gathered and forgotten.
    TGeometryOut& Define(const std::string& name, const TPointL& base);
    /// Ends the current definition.
    void Finish();

    /// The output of model space: faces to the sink at once, INSERTs placed at once.
    TGeometryOut& ModelSpace();

    /// The drawing's layers; the LAYER table goes here before any entity is read.
    TLayerList& Layers() { return layers_; }

    /// Triangles built so far (all sources, model space and placements).
    std::uint64_t FacesBuilt() const { return faces_; }

private:
    class TModelOut;
    class TBlockOut;
    struct TPlacing;

    void PlaceTopLevel(const TInsert& insert);
    /// Hands `style` to the sink when it differs from the last one handed on.
    void SendStyle(const TFaceStyle& style);
    TBlock* Find(const std::string& name) const;
    /// The key under which a skipped record of `what` counts: `what` itself for a reason and
    /// for the first kSkippedTypesByName entity types, else kOtherKinds. Lives as the store.
    const std::string& SkipKey(const std::string& what);

    TFaceSink& sink_;
    TMeshStats& stats_;
    TReadProgress* progress_;
    TPlacementLimits limits_;
    std::vector<std::unique_ptr<TBlock>> blocks_;
    std::unordered_map<std::string, TBlock*> byName_; ///< lower-case names, first wins
    std::unique_ptr<TBlockOut> current_;
    std::string currentName_;
    std::unique_ptr<TModelOut> model_;
    /// Shared by every definition that holds nothing, so that empty blocks cost only their
    /// names.
    std::unique_ptr<TBlock> empty_;
    std::unordered_set<std::string> skipKeys_;
    std::size_t skipTypes_ = 0; ///< entity types among skipKeys_
    TLayerList layers_;
    TFaceStyle sent_; ///< the style the sink has
    std::uint64_t faces_ = 0;
    std::uint64_t placements_ = 0;
    std::uint64_t vertices_ = 0; ///< block vertices transformed
};

/// `name` with ASCII letters in lower case: block names match ignoring ASCII case.
std::string BlockKey(const std::string& name);

} // namespace pv
