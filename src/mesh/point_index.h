// Spatial index behind Tentity::FindPoint. It answers exactly what a scan of the points in
// list order would: the first point whose squared distance, computed in long double, is below
// 0.0001. Points are filed in cubic cells of 1/32 unit, each cell a chain through the points
// themselves; a query looks at the one to eight cells that a sphere of radius slightly above
// 0.01 can touch and keeps the lowest list position among the points that pass the exact test.
//
// Most corners of a mesh repeat a point exactly. A point made because no earlier point lay
// within reach of its place is marked clean: for a query at exactly its place, no earlier
// point can be within reach either (points are only appended, and moving any clears the
// index), so it is the answer, found in the query's own cell without looking further.
//
// For the same reason the answer to a query never changes while the points stay where they
// are: points are only appended, after the one found. So the answers to recent queries are
// kept in a small table by the query's exact coordinates, which a mesh's repeated corners
// find in the cache instead of in the large table.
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
    /// Files the points of `points` not yet filed (all of them after Invalidate), unmarked.
    void SyncWith(TOwnedList<Tpoint>& points);
    /// Files `p`, the point just appended to `points`; `clean` when no earlier point lay
    /// within reach of it.
    void Added(TOwnedList<Tpoint>& points, Tpoint& p, bool clean);
    /// Fetches into the cache what Find(x, y, z) will look at first.
    void Prefetch(float x, float y, float z) const;
    /// The first point in list order within the tolerance of (x, y, z), or null.
    Tpoint* Find(TOwnedList<Tpoint>& points, float x, float y, float z) const;

private:
    // A slot stands for one hash value of a cell. Two cells of the same hash share the slot
    // and its chain, which costs a few distance tests and never a wrong answer: every point
    // of a chain is tested exactly.
    struct Slot {
        std::uint32_t Tag = 0;  ///< the high half of the cell's hash; 0 marks an empty slot
        std::uint32_t Head = 0; ///< newest point of the cell; older ones follow by their links
    };

    static constexpr std::uint32_t kNoPoint = 0x7FFFFFFFu; ///< no point (a link's end mark)

    // A recent query and its answer (a position in the list).
    struct Recent {
        std::uint32_t X = 0, Y = 0, Z = 0; ///< the query's coordinates, as bits
        /// The answer; kNoPoint in an empty entry, whose coordinates (all zero bits) would
        /// otherwise match a query at the origin.
        std::uint32_t Index = kNoPoint;
    };

    void File(std::uint32_t index, Tpoint& p, bool clean);
    /// The entry of the recent queries for these coordinates.
    Recent* RecentFor(float x, float y, float z) const;
    void Remember(float x, float y, float z, std::uint32_t index) const;
    /// A table twice as large, with every filed point of `points` filed again.
    void Grow(TOwnedList<Tpoint>& points);
    const Slot* Lookup(std::uint64_t hash) const;

    std::vector<Slot, BigAllocator<Slot>> slots_; ///< open addressing, power-of-two size
    /// Direct-mapped, made once the index is large (a small model costs no such table).
    mutable std::vector<Recent> recent_;
    std::size_t cells_ = 0;
    std::size_t filed_ = 0; ///< points of the list looked at so far
};

} // namespace pv
