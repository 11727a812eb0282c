#include "reduced_mesh.h"

#include "dxf/read_progress.h"

#include <meshoptimizer.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <limits>
#include <mutex>
#include <new>
#include <unordered_map>
#include <utility>

namespace pv {

namespace {

constexpr std::size_t kStopCheckFaces = 65536;
/// Cells per axis of the grid that orders a group's faces, and the most cells of all groups.
constexpr std::uint32_t kCellsPerAxis = 32;
constexpr std::size_t kMostCells = std::size_t{1} << 20;

void CheckStop(const std::atomic<bool>& stop) {
    if (stop.load(std::memory_order_relaxed)) throw TCancelled();
}

template <class T> std::size_t CapacityBytes(const std::vector<T>& v) {
    return v.capacity() * sizeof(T);
}

struct TKeyHash {
    std::size_t operator()(const TReduceGroupKey& k) const {
        return (std::size_t{k.Layer} << 24 | std::size_t{k.Colour.R} << 16 |
                std::size_t{k.Colour.G} << 8 | k.Colour.B) *
               0x9E3779B97F4A7C15u;
    }
};

/// The bits of x, y and z (each below 1024) interleaved: cells that are near each other in
/// space are mostly near each other in this order.
std::uint32_t Morton(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    std::uint32_t code = 0;
    for (unsigned bit = 0; bit < 10; ++bit)
        code |= ((x >> bit & 1u) << (3 * bit)) | ((y >> bit & 1u) << (3 * bit + 1)) |
                ((z >> bit & 1u) << (3 * bit + 2));
    return code;
}

/// The faces in the order the chunks take them: by group (in the order of each group's first
/// face), within a group by the cell of a grid over the model that holds the face's first
/// corner (cells in Morton order), and in list order within a cell. So a chunk is a patch of
/// the surface whose border, which the simplifier keeps, is short. Costs 4 bytes a face.
class TFaceOrder {
public:
    struct TGroup {
        TReduceGroupKey Key;
        std::size_t Faces = 0;
        std::size_t Start = 0;              ///< its first place in the order
        std::uint32_t Cells = 1;            ///< per axis
        std::vector<std::uint32_t> PerCell; ///< faces, then the next place, of each cell
    };

    TFaceOrder(const Tentity& entity, const std::atomic<bool>& stop) : entity_(entity) {
        Bounds(stop);
        const std::size_t faces = entity.Faces.size();
        for (std::size_t i = 0; i < faces; ++i) {
            if (i % kStopCheckFaces == 0) CheckStop(stop);
            const tface& f = entity.Faces[i];
            const std::uint32_t number = GroupOf(i);
            TGroup& g = groups_[number];
            g.Faces += 1;
            g.PerCell[CellOf(f, g.Cells)] += 1;
        }
        std::size_t start = 0;
        for (TGroup& g : groups_) {
            g.Start = start;
            for (std::uint32_t& n : g.PerCell) {
                const std::size_t count = n;
                n = static_cast<std::uint32_t>(start);
                start += count;
            }
        }
        order_.resize(faces);
        for (std::size_t i = 0; i < faces; ++i) {
            if (i % kStopCheckFaces == 0) CheckStop(stop);
            const tface& f = entity.Faces[i];
            TGroup& g = groups_[GroupOf(i)]; // no new group: every key is known
            order_[g.PerCell[CellOf(f, g.Cells)]++] = static_cast<std::uint32_t>(i);
        }
        for (TGroup& g : groups_)
            std::vector<std::uint32_t>().swap(g.PerCell);
    }

    const std::vector<TGroup>& Groups() const { return groups_; }
    const tface& FaceAt(std::size_t k) const { return entity_.Faces[order_[k]]; }
    std::size_t Bytes() const {
        std::size_t cells = 0;
        for (const TGroup& g : groups_)
            cells += std::size_t{g.Cells} * g.Cells * g.Cells;
        return CapacityBytes(order_) + CapacityBytes(groups_) + cells * sizeof(std::uint32_t) +
               index_.size() * 32;
    }

private:
    void Bounds(const std::atomic<bool>& stop) {
        std::size_t i = 0;
        for (const Tpoint& p : entity_.Points) {
            if (i++ % kStopCheckFaces == 0) CheckStop(stop);
            const float c[3] = {p.x, p.y, p.z};
            for (int k = 0; k < 3; ++k) {
                low_[k] = std::min(low_[k], double{c[k]});
                high_[k] = std::max(high_[k], double{c[k]});
            }
        }
    }

    /// The number of the group of face `i`, a new group when its key is new.
    std::uint32_t GroupOf(std::size_t i) {
        const TReduceGroupKey key = GroupKeyOf(entity_, i);
        // Faces of one group mostly follow each other: the last group is looked at first.
        if (!groups_.empty() && groups_[last_].Key == key) return last_;
        const auto [at, added] =
            index_.try_emplace(key, static_cast<std::uint32_t>(groups_.size()));
        if (added) {
            // A finer grid for the first groups, a coarser one once there are many.
            std::uint32_t cells = kCellsPerAxis;
            while (cells > 1 && cellsInUse_ + std::size_t{cells} * cells * cells > kMostCells)
                cells /= 2;
            cellsInUse_ += std::size_t{cells} * cells * cells;
            TGroup g;
            g.Key = key;
            g.Cells = cells;
            g.PerCell.assign(std::size_t{cells} * cells * cells, 0);
            groups_.push_back(std::move(g));
        }
        return last_ = at->second;
    }

    /// The Morton number of the cell of a grid of `cells` per axis over the model's bounds
    /// that holds the first corner of `f`.
    std::uint32_t CellOf(const tface& f, std::uint32_t cells) const {
        if (cells == 1 || f.Vertices.empty()) return 0;
        const Tpoint& p = *f.Vertices[0].Point;
        const float c[3] = {p.x, p.y, p.z};
        std::uint32_t q[3];
        for (int k = 0; k < 3; ++k) {
            const double t = (c[k] - low_[k]) / (high_[k] - low_[k]) * cells;
            q[k] = t >= 0 ? static_cast<std::uint32_t>(std::min(t, cells - 1.0)) : 0;
        }
        return Morton(q[0], q[1], q[2]);
    }

    const Tentity& entity_;
    double low_[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL};
    double high_[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    std::vector<TGroup> groups_;
    std::unordered_map<TReduceGroupKey, std::uint32_t, TKeyHash> index_;
    std::size_t cellsInUse_ = 0;
    std::vector<std::uint32_t> order_;
    std::uint32_t last_ = 0;
};

/// A run of faces of one group simplified by one call, and its share of the budget.
struct TChunk {
    std::size_t Group = 0;
    std::size_t Begin = 0, End = 0; ///< places in the face order
    std::size_t Share = 0;          ///< triangles it is reduced to
};

/// The chunks of `order`: at most `chunkFaces` faces each, never of two groups. The shares
/// are the budget's triangles per face rounded so that they add up to `target`.
std::vector<TChunk> ChunksOf(const TFaceOrder& order, std::size_t faces, std::size_t chunkFaces,
                             std::size_t target) {
    const auto upTo = [&](std::size_t place) {
        return static_cast<std::size_t>(
            std::llround(static_cast<long double>(place) * static_cast<long double>(target) /
                         static_cast<long double>(faces)));
    };
    std::vector<TChunk> chunks;
    for (std::size_t g = 0; g < order.Groups().size(); ++g) {
        const auto& group = order.Groups()[g];
        for (std::size_t begin = group.Start; begin < group.Start + group.Faces;
             begin += chunkFaces) {
            const std::size_t end = std::min(begin + chunkFaces, group.Start + group.Faces);
            chunks.push_back({g, begin, end, upTo(end) - upTo(begin)});
        }
    }
    return chunks;
}

/// The local numbers of the points of one chunk, in the order the chunk first uses them: an
/// open-addressing table keyed by the point's address. Each chunk has a stamp of its own, so
/// starting the next chunk clears nothing.
class TLocalPoints {
public:
    void NextChunk() {
        count_ = 0;
        if (++stamp_ == 0) { // the stamps went round: clear once
            std::fill(slots_.begin(), slots_.end(), TSlot{});
            stamp_ = 1;
        }
    }

    /// The local number of `p`, and whether the chunk met it just now.
    std::pair<std::uint32_t, bool> Number(const Tpoint* p) {
        if (2 * (std::size_t{count_} + 1) > slots_.size()) Grow();
        std::size_t i = Hash(p);
        while (slots_[i].Stamp == stamp_) {
            if (slots_[i].Point == p) return {slots_[i].Local, false};
            i = (i + 1) & mask_;
        }
        slots_[i] = {p, count_, stamp_};
        return {count_++, true};
    }

    std::size_t Bytes() const { return CapacityBytes(slots_); }

private:
    struct TSlot {
        const Tpoint* Point = nullptr;
        std::uint32_t Local = 0;
        std::uint32_t Stamp = 0; ///< the slot holds a point of this chunk when it is stamp_
    };

    std::size_t Hash(const Tpoint* p) const {
        const auto bits = reinterpret_cast<std::uintptr_t>(p) / alignof(Tpoint);
        return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15u) >> shift_);
    }

    void Grow() {
        std::vector<TSlot> old = std::move(slots_);
        const std::size_t size = std::max<std::size_t>(std::size_t{1} << 12, 2 * old.size());
        slots_.assign(size, TSlot{});
        mask_ = size - 1;
        shift_ = 64 - static_cast<unsigned>(std::countr_zero(size));
        for (const TSlot& s : old) {
            if (s.Stamp != stamp_) continue;
            std::size_t i = Hash(s.Point);
            while (slots_[i].Stamp == stamp_)
                i = (i + 1) & mask_;
            slots_[i] = s;
        }
    }

    std::vector<TSlot> slots_;
    std::size_t mask_ = 0;
    unsigned shift_ = 64;
    std::uint32_t count_ = 0;
    std::uint32_t stamp_ = 1;
};

/// The unit normal of the triangle a, b, c (right-hand rule), worked in double precision;
/// (0, 0, 0) when the three lie on one line.
void PlaneNormal(const float* a, const float* b, const float* c, float* normal) {
    const double ux = double{b[0]} - a[0], uy = double{b[1]} - a[1], uz = double{b[2]} - a[2];
    const double vx = double{c[0]} - a[0], vy = double{c[1]} - a[1], vz = double{c[2]} - a[2];
    const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (!(length > 0) || !std::isfinite(length)) {
        normal[0] = normal[1] = normal[2] = 0;
        return;
    }
    normal[0] = static_cast<float>(nx / length);
    normal[1] = static_cast<float>(ny / length);
    normal[2] = static_cast<float>(nz / length);
}

/// What one worker keeps for its chunks: the chunk's triangles over local point numbers, the
/// points' positions and colours, and the simplifier's result. Reused from chunk to chunk.
class TChunkWork {
public:
    /// Gathers the faces of `chunk` and simplifies them to its share.
    void Reduce(const TFaceOrder& order, const TChunk& chunk, const std::atomic<bool>& stop) {
        indices_.clear();
        positions_.clear();
        colours_.clear();
        local_.NextChunk();
        for (std::size_t k = chunk.Begin; k < chunk.End; ++k) {
            if ((k - chunk.Begin) % kStopCheckFaces == kStopCheckFaces - 1) CheckStop(stop);
            Add(order.FaceAt(k));
        }
        const std::size_t triangles = indices_.size() / 3;
        kept_ = indices_.data();
        keptCount_ = indices_.size();
        if (chunk.Share >= triangles) return;
        simplified_.resize(indices_.size());
        kept_ = simplified_.data();
        keptCount_ = 0;
        if (chunk.Share == 0) return;
        // The borders of the chunk stay where they are, so that its neighbours, reduced apart,
        // still meet it without a gap.
        keptCount_ =
            meshopt_simplify(simplified_.data(), indices_.data(), indices_.size(),
                             positions_.data(), colours_.size(), 3 * sizeof(float), 3 * chunk.Share,
                             FLT_MAX, meshopt_SimplifyLockBorder, nullptr);
        // Where the borders are most of it (faces that share no corner, say), they are let go.
        if (keptCount_ > 6 * chunk.Share + 96) {
            CheckStop(stop);
            keptCount_ = meshopt_simplifySloppy(
                simplified_.data(), indices_.data(), indices_.size(), positions_.data(),
                colours_.size(), 3 * sizeof(float), 3 * chunk.Share, FLT_MAX, nullptr);
        }
    }

    /// Appends the triangles kept to `out`, with the points they use.
    void AppendTo(TReducedMesh& out) {
        remap_.assign(colours_.size(), kUnused);
        for (std::size_t i = 0; i + 2 < keptCount_; i += 3) {
            TReducedTriangle t{};
            for (std::size_t k = 0; k < 3; ++k) {
                const unsigned local = kept_[i + k];
                if (remap_[local] == kUnused) {
                    remap_[local] = static_cast<std::uint32_t>(out.Vertices.size());
                    const float* p = &positions_[3 * std::size_t{local}];
                    const auto& c = colours_[local];
                    out.Vertices.push_back({{p[0], p[1], p[2]}, {c[0], c[1], c[2], c[3]}});
                }
                t.Corners[k] = remap_[local];
            }
            PlaneNormal(out.Vertices[t.Corners[0]].Position, out.Vertices[t.Corners[1]].Position,
                        out.Vertices[t.Corners[2]].Position, t.Normal);
            out.Triangles.push_back(t);
        }
    }

    std::size_t Bytes() const {
        return CapacityBytes(indices_) + CapacityBytes(simplified_) + CapacityBytes(positions_) +
               CapacityBytes(colours_) + CapacityBytes(remap_) + local_.Bytes();
    }

private:
    void Add(const tface& f) {
        const std::size_t n = f.Vertices.size();
        if (n < 3) return;
        const std::uint32_t first = Local(f.Vertices[0]);
        std::uint32_t previous = Local(f.Vertices[1]);
        for (std::size_t k = 2; k < n; ++k) {
            const std::uint32_t next = Local(f.Vertices[k]);
            indices_.insert(indices_.end(), {first, previous, next});
            previous = next;
        }
    }

    std::uint32_t Local(const Tvertex& v) {
        const Tpoint* p = v.Point;
        const auto [number, added] = local_.Number(p);
        if (added) {
            positions_.insert(positions_.end(), {p->x, p->y, p->z});
            colours_.push_back({p->Colour.R, p->Colour.G, p->Colour.B, 255});
        }
        return number;
    }

    static constexpr std::uint32_t kUnused = std::numeric_limits<std::uint32_t>::max();

    std::vector<unsigned> indices_;    ///< three local numbers a triangle
    std::vector<unsigned> simplified_; ///< the simplifier's result: as long as indices_ at most
    std::vector<float> positions_;     ///< x, y, z of each local point
    std::vector<std::array<std::uint8_t, 4>> colours_; ///< of each local point
    std::vector<std::uint32_t> remap_;                 ///< local number to reduced vertex
    TLocalPoints local_;
    const unsigned* kept_ = nullptr;
    std::size_t keptCount_ = 0;
};

/// Reduces the chunks on `workers` threads (this one among them) and appends their results to
/// the mesh in chunk order, whichever thread finishes first, so the result is the same on any
/// number of threads.
class TChunkRun {
public:
    TChunkRun(const TFaceOrder& order, const std::vector<TChunk>& chunks, TReducedMesh& out,
              const std::atomic<bool>& stop)
        : order_(order), chunks_(chunks), out_(out), stop_(stop) {}

    /// Runs every chunk; throws what a worker threw (TCancelled, std::bad_alloc).
    void Run(unsigned workers, std::size_t& peakWorkBytes) {
        std::vector<std::thread> helpers;
        std::vector<TChunkWork> work(workers);
        for (unsigned w = 1; w < workers; ++w)
            helpers.emplace_back([this, &work, w] { Work(work[w]); });
        Work(work[0]);
        for (std::thread& t : helpers)
            t.join();
        if (error_) std::rethrow_exception(error_);
        for (const TChunkWork& w : work)
            peakWorkBytes += w.Bytes();
    }

private:
    void Work(TChunkWork& work) {
        try {
            for (;;) {
                const std::size_t k = next_.fetch_add(1);
                if (k >= chunks_.size()) return;
                work.Reduce(order_, chunks_[k], stop_);
                std::unique_lock lock(mutex_);
                turn_.wait(lock, [&] { return appended_ == k || error_; });
                if (error_) return;
                Append(work, chunks_[k]);
                ++appended_;
                lock.unlock();
                turn_.notify_all();
            }
        } catch (...) {
            {
                const std::lock_guard lock(mutex_);
                if (!error_) error_ = std::current_exception();
            }
            next_.store(chunks_.size());
            turn_.notify_all();
        }
    }

    void Append(TChunkWork& work, const TChunk& chunk) {
        if (out_.Groups.empty() || lastGroup_ != chunk.Group) {
            out_.Groups.push_back({order_.Groups()[chunk.Group].Key,
                                   static_cast<std::uint32_t>(out_.Triangles.size()), 0});
            lastGroup_ = chunk.Group;
        }
        work.AppendTo(out_);
        out_.Groups.back().Count =
            static_cast<std::uint32_t>(out_.Triangles.size()) - out_.Groups.back().First;
    }

    const TFaceOrder& order_;
    const std::vector<TChunk>& chunks_;
    TReducedMesh& out_;
    const std::atomic<bool>& stop_;
    std::atomic<std::size_t> next_{0};
    std::mutex mutex_;
    std::condition_variable turn_;
    std::size_t appended_ = 0;
    std::size_t lastGroup_ = 0;
    std::exception_ptr error_;
};

} // namespace

std::size_t ReducedTarget(std::size_t faces) {
    if (faces < kReduceMinFaces) return 0;
    return std::min(kReduceTriangleBudget, faces / 4);
}

std::size_t ReduceChunkFaces(std::size_t faces) {
    return std::clamp<std::size_t>(faces / 64, kReduceChunkMin, kReduceChunkMax);
}

TReducedMesh ReduceMesh(const Tentity& entity, std::size_t targetTriangles,
                        const std::atomic<bool>& stop, unsigned workers, TReduceStats* stats) {
    TReducedMesh out;
    out.SourceRevision = entity.Revision();
    const std::size_t faces = entity.Faces.size();
    if (faces == 0 || faces > std::numeric_limits<std::uint32_t>::max()) return out;
    const TFaceOrder order(entity, stop);
    const std::vector<TChunk> chunks =
        ChunksOf(order, faces, ReduceChunkFaces(faces), std::max<std::size_t>(targetTriangles, 1));
    // The simplifier stops at or just below a chunk's share, unless borders hold it; a closed
    // surface has about half as many points as triangles, and the borders of chunks add some.
    const std::size_t target = std::max<std::size_t>(targetTriangles, 1);
    out.Triangles.reserve(target + target / 16 + 64);
    out.Vertices.reserve(out.Triangles.capacity() * 3 / 4);

    TChunkRun run(order, chunks, out, stop);
    std::size_t workBytes = 0;
    run.Run(std::clamp(workers, 1u, static_cast<unsigned>(std::max<std::size_t>(chunks.size(), 1))),
            workBytes);
    if (stats != nullptr) {
        stats->Chunks = chunks.size();
        stats->WorkBytes = order.Bytes() + workBytes;
        stats->ResultBytes =
            CapacityBytes(out.Vertices) + CapacityBytes(out.Triangles) + CapacityBytes(out.Groups);
    }
    return out;
}

TMeshReduction::TMeshReduction(const Tentity& entity, std::size_t targetTriangles, unsigned workers)
    : source_(entity) {
    thread_ = std::thread([this, targetTriangles, workers] {
        try {
            auto mesh = std::make_unique<TReducedMesh>(
                ReduceMesh(source_, targetTriangles, stop_, workers));
            mesh_ = std::move(mesh);
        } catch (const TCancelled&) {
        } catch (const std::bad_alloc&) {
            // No reduced mesh: the full drawing goes on in every frame.
        }
        done_.store(true, std::memory_order_release);
    });
}

TMeshReduction::~TMeshReduction() {
    stop_.store(true, std::memory_order_relaxed);
    Wait();
}

void TMeshReduction::Wait() {
    if (thread_.joinable()) thread_.join();
}

} // namespace pv
