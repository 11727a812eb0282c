// A reduced copy of a large entity's mesh, drawn in its place while the model moves: far
// fewer triangles, made by meshoptimizer's simplifier on a thread of its own after an opening.
//
// Faces are reduced by group (TReduceGroupKey: faces of one colour), so that no triangle of
// the reduced mesh mixes two groups, and within a group in chunks: meshoptimizer takes 32-bit
// indices and memory of its own in proportion to what it is given, and chunks keep both
// bounded whatever the model's size. A chunk is a patch of the surface (the faces of
// neighbouring cells of a grid over the model), simplified to its share of the triangle budget
// by meshopt_simplify with its borders locked, so that chunks and groups reduced apart still
// meet without gaps. Where borders hold most of a chunk (faces that share no corner), the
// chunk is welded by meshopt_simplifySloppy instead, which reaches the budget but may open
// small gaps at the chunk's border; the full frame that follows the movement has none.
#pragma once

#include "mesh.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace pv {

/// Entities with fewer faces are never reduced: their full frames are fast enough.
inline constexpr std::size_t kReduceMinFaces = 200000;
/// Triangles of a reduced mesh at most (ReducedTarget).
inline constexpr std::size_t kReduceTriangleBudget = 250000;
/// Faces of a chunk: a 64th of the model, within these bounds (ReduceChunkFaces).
inline constexpr std::size_t kReduceChunkMin = std::size_t{1} << 15;
inline constexpr std::size_t kReduceChunkMax = std::size_t{1} << 17;

/// What faces must share to be reduced together: their colour and their layer, so that the
/// drawing can leave out the groups of layers that the view hides.
struct TReduceGroupKey {
    TRgb Colour;
    std::uint32_t Layer = 0; ///< a number in Tentity::Layers
    friend bool operator==(const TReduceGroupKey&, const TReduceGroupKey&) = default;
};

/// The group of face `i` of `entity`.
inline TReduceGroupKey GroupKeyOf(const Tentity& entity, std::size_t i) {
    return {entity.Faces[i].Colour, entity.FaceLayer(i)};
}

/// A corner of the reduced mesh: the position and colour of the point it stands for.
struct TReducedVertex {
    float Position[3];
    std::uint8_t Colour[4]; ///< R, G, B of the point; the fourth byte is 255
};

/// A triangle of the reduced mesh: three of its vertices, counter-clockwise seen from the
/// front as the faces they replace, and the unit normal of their plane ((0, 0, 0) when the
/// three lie on one line).
struct TReducedTriangle {
    std::uint32_t Corners[3];
    float Normal[3];
};

/// The triangles of one group: Triangles[First .. First + Count).
struct TReducedGroup {
    TReduceGroupKey Key;
    std::uint32_t First = 0;
    std::uint32_t Count = 0;
};

struct TReducedMesh {
    std::vector<TReducedVertex> Vertices;
    std::vector<TReducedTriangle> Triangles;
    std::vector<TReducedGroup> Groups; ///< in the order of their first face in the entity
    std::uint64_t SourceRevision = 0;  ///< Revision() of the entity it was made from
    /// Kept between frames by DrawReduced (reduced_draw.cpp): its buffers.
    mutable std::shared_ptr<void> DrawCache;
};

/// The triangle budget of an entity of `faces` faces: kReduceTriangleBudget, and never more
/// than a quarter of the faces, so that a reduced frame always draws far fewer. 0 below
/// kReduceMinFaces.
std::size_t ReducedTarget(std::size_t faces);

/// The faces of a chunk of a model of `faces` faces.
std::size_t ReduceChunkFaces(std::size_t faces);

/// What a reduction measured.
struct TReduceStats {
    std::size_t Chunks = 0;      ///< chunks simplified
    std::size_t WorkBytes = 0;   ///< the chunk buffers at their largest and the face order
    std::size_t ResultBytes = 0; ///< the reduced mesh's arrays (capacity)
};

/// Builds the reduced mesh of `entity` with about `targetTriangles` triangles: each chunk of
/// each group gets its share, rounded so that the shares add up to the target (a group of a
/// few faces in a large model may get none). Faces with fewer than three corners are left
/// out; a face with more is taken as the fan from its first corner. `workers` threads (this
/// one and workers - 1 more) reduce chunks side by side; the result is the same for any
/// number. Reads the entity only; throws TCancelled once `stop` is set (looked at between
/// chunks and every 65536 faces), and std::bad_alloc. A model of more than 2^32 - 1 faces
/// gives an empty mesh.
TReducedMesh ReduceMesh(const Tentity& entity, std::size_t targetTriangles,
                        const std::atomic<bool>& stop, unsigned workers = 1,
                        TReduceStats* stats = nullptr);

/// ReduceMesh of an entity on a thread of its own, from construction until it is done, fails
/// or is stopped. The entity must stay alive and unchanged (faces, points, colours) until the
/// object is destroyed or Done(): its destructor asks the thread to stop and waits for it.
class TMeshReduction {
public:
    /// Starts reducing `entity` to `targetTriangles` (ReducedTarget of its face count) on
    /// `workers` threads.
    TMeshReduction(const Tentity& entity, std::size_t targetTriangles, unsigned workers = 2);
    TMeshReduction(const TMeshReduction&) = delete;
    TMeshReduction& operator=(const TMeshReduction&) = delete;
    /// Asks the thread to stop and joins it.
    ~TMeshReduction();

    const Tentity& Source() const { return source_; }
    /// True once the thread has ended.
    bool Done() const { return done_.load(std::memory_order_acquire); }
    /// Waits for the thread to end.
    void Wait();
    /// The reduced mesh once Done(); null before, and when the building failed (memory) or
    /// was stopped.
    const TReducedMesh* Mesh() const { return Done() ? mesh_.get() : nullptr; }

private:
    const Tentity& source_;
    std::unique_ptr<TReducedMesh> mesh_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> done_{false};
    std::thread thread_;
};

} // namespace pv
