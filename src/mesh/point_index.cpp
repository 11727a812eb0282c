#include "point_index.h"

#include <cmath>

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

std::int64_t CellAlong(double scaled, float value) {
    if (std::fabs(scaled) < kLargestCell) return static_cast<std::int64_t>(std::floor(scaled));
    std::uint32_t bits;
    static_assert(sizeof bits == sizeof value);
    __builtin_memcpy(&bits, &value, sizeof bits);
    return kExactBase + bits;
}

std::uint64_t Hash(std::int64_t x, std::int64_t y, std::int64_t z) {
    std::uint64_t h = static_cast<std::uint64_t>(x) * 0x9E3779B97F4A7C15ull;
    h ^= static_cast<std::uint64_t>(y) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
    h ^= static_cast<std::uint64_t>(z) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 32;
    return h | 1;
}

std::uint64_t HashAt(const float* p) {
    return Hash(CellAlong(p[0] * kCellsPerUnit, p[0]), CellAlong(p[1] * kCellsPerUnit, p[1]),
                CellAlong(p[2] * kCellsPerUnit, p[2]));
}

bool Finite(float x, float y, float z) {
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(z);
}

// The distance test of the list scan, in extended precision, summed x, y, z.
bool Within(const float* p, float x, float y, float z) {
    const long double dx = static_cast<long double>(p[0]) - x;
    const long double dy = static_cast<long double>(p[1]) - y;
    const long double dz = static_cast<long double>(p[2]) - z;
    const long double d = dx * dx + dy * dy + dz * dz;
    return d < 0.0001L;
}

} // namespace

void PointIndex::Invalidate() {
    coords_.clear();
    next_.clear();
    slots_.clear();
    cells_ = 0;
    filed_ = 0;
}

void PointIndex::SyncWith(const TOwnedList<Tpoint>& points) {
    if (points.size() < filed_) Invalidate();
    for (std::size_t i = filed_; i < points.size(); ++i) {
        const Tpoint& p = points[i];
        File(static_cast<std::uint32_t>(i), p.x, p.y, p.z);
    }
}

void PointIndex::Added(const TOwnedList<Tpoint>& points, const Tpoint& p) {
    // Points appended behind the index's back are filed first, so positions stay in order.
    while (filed_ + 1 < points.size()) {
        const Tpoint& q = points[filed_];
        File(static_cast<std::uint32_t>(filed_), q.x, q.y, q.z);
    }
    File(static_cast<std::uint32_t>(filed_), p.x, p.y, p.z);
}

void PointIndex::File(std::uint32_t index, float x, float y, float z) {
    ++filed_;
    coords_.insert(coords_.end(), {x, y, z});
    next_.push_back(kNone);
    if (!Finite(x, y, z)) return; // such a point is never within reach of anything
    if ((cells_ + 1) * 2 > slots_.size()) Grow();
    const std::uint64_t h = HashAt(&coords_[std::size_t(index) * 3]);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = h & mask;; i = (i + 1) & mask) {
        Slot& s = slots_[i];
        if (s.Hash == 0) {
            s = {h, index};
            ++cells_;
            return;
        }
        if (s.Hash == h) {
            next_[index] = s.Head;
            s.Head = index;
            return;
        }
    }
}

void PointIndex::Grow() {
    Array<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 1024 : old.size() * 2, Slot{});
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& s : old) {
        if (s.Hash == 0) continue;
        std::size_t i = s.Hash & mask;
        while (slots_[i].Hash != 0)
            i = (i + 1) & mask;
        slots_[i] = s;
    }
}

const PointIndex::Slot* PointIndex::Lookup(std::uint64_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& s = slots_[i];
        if (s.Hash == hash) return &s;
        if (s.Hash == 0) return nullptr;
    }
}

Tpoint* PointIndex::Find(TOwnedList<Tpoint>& points, float x, float y, float z) const {
    if (!Finite(x, y, z) || cells_ == 0) return nullptr;
    const float q[3] = {x, y, z};
    std::int64_t lo[3], hi[3];
    for (int a = 0; a < 3; ++a) {
        const double v = q[a];
        if (std::fabs(v * kCellsPerUnit) < kLargestCell / 2) {
            lo[a] = CellAlong((v - kReach) * kCellsPerUnit, q[a]);
            hi[a] = CellAlong((v + kReach) * kCellsPerUnit, q[a]);
        } else {
            lo[a] = hi[a] = CellAlong(v * kCellsPerUnit, q[a]);
        }
    }
    std::uint32_t best = kNone;
    for (std::int64_t cx = lo[0]; cx <= hi[0]; ++cx)
        for (std::int64_t cy = lo[1]; cy <= hi[1]; ++cy)
            for (std::int64_t cz = lo[2]; cz <= hi[2]; ++cz) {
                const Slot* s = Lookup(Hash(cx, cy, cz));
                if (s == nullptr) continue;
                // Newest first: the last point that passes is the earliest in the list.
                for (std::uint32_t i = s->Head; i != kNone; i = next_[i])
                    if (i < best && Within(&coords_[std::size_t(i) * 3], x, y, z)) best = i;
            }
    return best == kNone ? nullptr : &points[best];
}

} // namespace pv
