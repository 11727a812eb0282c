#include "point_index.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace pv {

namespace {

constexpr double kCellsPerUnit = 32.0;
// A little above the 0.01 tolerance, so that rounding in the exact test can never let a
// point pass that lies outside the cells looked at.
constexpr double kReach = 0.0100001;
// Beyond this, cell numbers would not fit; there a float's spacing is far above the
// tolerance, so only a point at the very same value can match, and the value is the cell.
constexpr double kLargestCell = 4.0e18;
constexpr std::int64_t kExactBase = std::int64_t(1) << 62;

// A point's link: the next older point of its cell in the low bits, the clean mark on top.
constexpr std::uint32_t kClean = 0x80000000u;
constexpr std::uint32_t kNone = 0x7FFFFFFFu;
// The table of recent queries: small enough to stay in the processor's cache, made when the
// index grows past the first size of its slot table.
constexpr std::size_t kRecentEntries = std::size_t(1) << 16;
constexpr std::size_t kRecentFrom = 4096;

std::int64_t CellAlong(double scaled, float value) {
    if (std::fabs(scaled) < kLargestCell) return static_cast<std::int64_t>(std::floor(scaled));
    return kExactBase + std::bit_cast<std::uint32_t>(value);
}

std::uint64_t Hash(std::int64_t x, std::int64_t y, std::int64_t z) {
    std::uint64_t h = static_cast<std::uint64_t>(x) * 0x9E3779B97F4A7C15ull;
    h ^= static_cast<std::uint64_t>(y) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
    h ^= static_cast<std::uint64_t>(z) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 32;
    return h;
}

std::uint32_t TagOf(std::uint64_t hash) {
    return static_cast<std::uint32_t>(hash >> 32) | 1u;
}

std::int64_t Cell(float v) {
    return CellAlong(static_cast<double>(v) * kCellsPerUnit, v);
}

bool Finite(float x, float y, float z) {
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(z);
}

// The distance test of the list scan, in extended precision, summed x, y, z.
bool Within(const Tpoint& p, float x, float y, float z) {
    const long double dx = static_cast<long double>(p.x) - x;
    const long double dy = static_cast<long double>(p.y) - y;
    const long double dz = static_cast<long double>(p.z) - z;
    const long double d = dx * dx + dy * dy + dz * dz;
    return d < 0.0001L;
}

bool SameBits(const Tpoint& p, float x, float y, float z) {
    return std::bit_cast<std::uint32_t>(p.x) == std::bit_cast<std::uint32_t>(x) &&
           std::bit_cast<std::uint32_t>(p.y) == std::bit_cast<std::uint32_t>(y) &&
           std::bit_cast<std::uint32_t>(p.z) == std::bit_cast<std::uint32_t>(z);
}

} // namespace

void PointIndex::Invalidate() {
    slots_.clear();
    recent_.clear();
    cells_ = 0;
    filed_ = 0;
}

void PointIndex::SyncWith(TOwnedList<Tpoint>& points) {
    if (points.size() < filed_) Invalidate();
    while (filed_ < points.size()) {
        if ((cells_ + 1) * 2 > slots_.size()) Grow(points);
        File(static_cast<std::uint32_t>(filed_), points[filed_], false);
    }
}

void PointIndex::Added(TOwnedList<Tpoint>& points, Tpoint& p, bool clean) {
    // Points appended behind the index's back are filed first, so positions stay in order.
    while (filed_ < points.size()) {
        if ((cells_ + 1) * 2 > slots_.size()) Grow(points);
        Tpoint& next = points[filed_];
        File(static_cast<std::uint32_t>(filed_), next, clean && &next == &p);
    }
    // A query at exactly the place of a clean point has that point for its answer.
    if (clean) Remember(p.x, p.y, p.z, static_cast<std::uint32_t>(filed_ - 1));
}

PointIndex::Recent* PointIndex::RecentFor(float x, float y, float z) const {
    if (recent_.empty()) return nullptr;
    std::uint64_t h = std::bit_cast<std::uint32_t>(x) * 0x9E3779B97F4A7C15ull;
    h ^= std::bit_cast<std::uint32_t>(y) * 0xC2B2AE3D27D4EB4Full;
    h ^= std::bit_cast<std::uint32_t>(z) * 0x165667B19E3779F9ull;
    h ^= h >> 29;
    return &recent_[h & (recent_.size() - 1)];
}

void PointIndex::Remember(float x, float y, float z, std::uint32_t index) const {
    static_assert(kNoPoint == kNone);
    if (recent_.empty() && filed_ >= kRecentFrom) recent_.resize(kRecentEntries);
    if (Recent* r = RecentFor(x, y, z))
        *r = {std::bit_cast<std::uint32_t>(x), std::bit_cast<std::uint32_t>(y),
              std::bit_cast<std::uint32_t>(z), index};
}

void PointIndex::File(std::uint32_t index, Tpoint& p, bool clean) {
    filed_ = std::size_t{index} + 1;
    p.IndexLink_ = kNone;
    if (!Finite(p.x, p.y, p.z)) return; // such a point is never within reach of anything
    const std::uint64_t h = Hash(Cell(p.x), Cell(p.y), Cell(p.z));
    const std::uint32_t tag = TagOf(h);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = h & mask;; i = (i + 1) & mask) {
        Slot& s = slots_[i];
        if (s.Tag == 0) {
            s = {tag, index};
            ++cells_;
            break;
        }
        if (s.Tag == tag) {
            p.IndexLink_ = s.Head;
            s.Head = index;
            break;
        }
    }
    if (clean) p.IndexLink_ |= kClean;
}

void PointIndex::Grow(TOwnedList<Tpoint>& points) {
    // A slot keeps no hash of its cell, so the points are filed again, in list order, each
    // with its mark: the chains come out as before.
    const std::size_t filed = filed_;
    slots_.assign(slots_.empty() ? 1024 : slots_.size() * 2, Slot{});
    cells_ = 0;
    for (std::size_t i = 0; i < filed; ++i) {
        Tpoint& p = points[i];
        File(static_cast<std::uint32_t>(i), p, (p.IndexLink_ & kClean) != 0);
    }
}

const PointIndex::Slot* PointIndex::Lookup(std::uint64_t hash) const {
    const std::uint32_t tag = TagOf(hash);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& s = slots_[i];
        if (s.Tag == tag) return &s;
        if (s.Tag == 0) return nullptr;
    }
}

void PointIndex::Prefetch(float x, float y, float z) const {
    if (slots_.empty() || !Finite(x, y, z)) return;
    if (const Recent* r = RecentFor(x, y, z);
        r != nullptr && r->Index != kNone && r->X == std::bit_cast<std::uint32_t>(x) &&
        r->Y == std::bit_cast<std::uint32_t>(y) && r->Z == std::bit_cast<std::uint32_t>(z))
        return; // answered from the recent queries
    const std::uint64_t h = Hash(Cell(x), Cell(y), Cell(z));
    __builtin_prefetch(&slots_[h & (slots_.size() - 1)]);
}

Tpoint* PointIndex::Find(TOwnedList<Tpoint>& points, float x, float y, float z) const {
    if (!Finite(x, y, z) || cells_ == 0) return nullptr;
    if (const Recent* r = RecentFor(x, y, z);
        r != nullptr && r->Index != kNone && r->X == std::bit_cast<std::uint32_t>(x) &&
        r->Y == std::bit_cast<std::uint32_t>(y) && r->Z == std::bit_cast<std::uint32_t>(z))
        return &points[r->Index];
    const float q[3] = {x, y, z};
    std::int64_t home[3], lo[3], hi[3];
    for (int a = 0; a < 3; ++a) {
        const double v = q[a];
        home[a] = Cell(q[a]);
        if (std::fabs(v * kCellsPerUnit) < kLargestCell / 2) {
            lo[a] = CellAlong((v - kReach) * kCellsPerUnit, q[a]);
            hi[a] = CellAlong((v + kReach) * kCellsPerUnit, q[a]);
        } else {
            lo[a] = hi[a] = home[a];
        }
    }
    std::uint32_t best = kNone;
    // The query's own cell first: a clean point at exactly the query's place is the answer.
    if (const Slot* s = Lookup(Hash(home[0], home[1], home[2]))) {
        for (std::uint32_t i = s->Head; i != kNone;) {
            const Tpoint& p = points[i];
            if ((p.IndexLink_ & kClean) != 0 && SameBits(p, x, y, z)) {
                Remember(x, y, z, i);
                return &points[i];
            }
            if (i < best && Within(p, x, y, z)) best = i;
            i = p.IndexLink_ & kNone;
        }
    }
    for (std::int64_t cx = lo[0]; cx <= hi[0]; ++cx)
        for (std::int64_t cy = lo[1]; cy <= hi[1]; ++cy)
            for (std::int64_t cz = lo[2]; cz <= hi[2]; ++cz) {
                if (cx == home[0] && cy == home[1] && cz == home[2]) continue;
                const Slot* s = Lookup(Hash(cx, cy, cz));
                if (s == nullptr) continue;
                for (std::uint32_t i = s->Head; i != kNone;) {
                    const Tpoint& p = points[i];
                    if (i < best && Within(p, x, y, z)) best = i;
                    i = p.IndexLink_ & kNone;
                }
            }
    if (best == kNone) return nullptr;
    Remember(x, y, z, best);
    return &points[best];
}

} // namespace pv
