// Spatial index behind Tentity::FindPoint. It answers exactly what a scan of the points in
// list order would: the first point whose squared distance, computed in long double, is below
// 0.0001. Points are filed in cubic cells of 1/32 unit; a query looks at the one to eight
// cells that a sphere of radius slightly above 0.01 can touch and keeps the lowest list
// position among the points that pass the exact test.
#pragma once

#include "big_alloc.h"
#include "mesh.h"

#include <cstdint>
#include <vector>

namespace pv {

class PointIndex {
public:
    /// Forgets every filed point; the next SyncWith files them again.
    void Invalidate();
    /// Files the points of `points` not yet filed (all of them after Invalidate).
    void SyncWith(const TOwnedList<Tpoint>& points);
    /// Files `p`, the point just appended to `points`.
    void Added(const TOwnedList<Tpoint>& points, const Tpoint& p);
    /// The first point in list order within the tolerance of (x, y, z), or null.
    Tpoint* Find(TOwnedList<Tpoint>& points, float x, float y, float z) const;

private:
    // A slot stands for one hash value of a cell. Two cells of the same hash share the slot
    // and its chain, which costs a few distance tests and never a wrong answer: every point
    // of a chain is tested exactly.
    struct Slot {
        std::uint64_t Hash = 0; ///< 0 marks an empty slot (cell hashes are odd)
        std::uint32_t Head = 0; ///< newest point of the cell; older ones follow through next_
    };
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

    void File(std::uint32_t index, float x, float y, float z);
    void Grow();
    const Slot* Lookup(std::uint64_t hash) const;

    template <class T> using Array = std::vector<T, BigAllocator<T>>;
    Array<float> coords_;       ///< x, y, z of every filed point, by list position
    Array<std::uint32_t> next_; ///< next older point of the same cell, or kNone
    Array<Slot> slots_;         ///< open addressing, linear probing, power-of-two size
    std::size_t cells_ = 0;
    std::size_t filed_ = 0; ///< points of the list looked at so far
};

} // namespace pv
