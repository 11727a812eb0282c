#include "blocks.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <map>

namespace pv {

namespace {

static_assert(std::numeric_limits<long double>::digits == 64,
              "block geometry keeps the 80 bits of an x87 long double");

// The 80 bits of a long double, without the padding that it takes in memory.
struct TPacked {
    unsigned char Bits[10];
};
struct TPackedPoint {
    TPacked X, Y, Z;
};

TPacked Pack(long double v) {
    TPacked p;
    std::memcpy(p.Bits, &v, sizeof p.Bits);
    return p;
}

long double Unpack(const TPacked& p) {
    long double v = 0;
    std::memcpy(&v, p.Bits, sizeof p.Bits);
    return v;
}

constexpr long double kPi = 3.141592653589793238462643383279502884L;
constexpr int kMaxLevels = 64;
constexpr std::uint64_t kCancelEvery = 1 << 16; // faces placed between looks at a stop request

std::uint64_t SaturatingAdd(std::uint64_t a, std::uint64_t b) {
    return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

std::uint64_t SaturatingMul(std::uint64_t a, std::uint64_t b) {
    if (a == 0 || b == 0) return 0;
    return a > UINT64_MAX / b ? UINT64_MAX : a * b;
}

// An affine map in extended precision: a 3 x 3 linear part and a translation.
struct TMatrix {
    long double L[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    long double T[3] = {0, 0, 0};

    TPointL Apply(long double x, long double y, long double z) const {
        return {L[0][0] * x + L[0][1] * y + L[0][2] * z + T[0],
                L[1][0] * x + L[1][1] * y + L[1][2] * z + T[1],
                L[2][0] * x + L[2][1] * y + L[2][2] * z + T[2]};
    }
    long double Determinant() const {
        return L[0][0] * (L[1][1] * L[2][2] - L[1][2] * L[2][1]) -
               L[0][1] * (L[1][0] * L[2][2] - L[1][2] * L[2][0]) +
               L[0][2] * (L[1][0] * L[2][1] - L[1][1] * L[2][0]);
    }
};

/// `outer` after `inner`: the map that applies inner first.
TMatrix Compose(const TMatrix& outer, const TMatrix& inner) {
    TMatrix m;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            m.L[i][j] = outer.L[i][0] * inner.L[0][j] + outer.L[i][1] * inner.L[1][j] +
                        outer.L[i][2] * inner.L[2][j];
        m.T[i] = outer.L[i][0] * inner.T[0] + outer.L[i][1] * inner.T[1] +
                 outer.L[i][2] * inner.T[2] + outer.T[i];
    }
    return m;
}

TPointL Normalized(const TPointL& v) {
    const long double length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x / length, v.y / length, v.z / length};
}

TPointL Cross(const TPointL& a, const TPointL& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Cosine and sine of an angle in degrees; exact at multiples of 90 degrees.
void CosSin(long double degrees, long double& c, long double& s) {
    const long double turn = std::fmod(degrees, 360.0L);
    const long double quarter = turn / 90.0L;
    if (quarter == std::floor(quarter)) {
        static constexpr long double kCos[4] = {1, 0, -1, 0};
        const int q = (static_cast<int>(quarter) % 4 + 4) % 4;
        c = kCos[q];
        s = kCos[(q + 3) % 4];
        return;
    }
    const long double radians = turn * kPi / 180.0L;
    c = std::cos(radians);
    s = std::sin(radians);
}

// The placement of a block's point by an INSERT, for the copy in `column` and `row`: the
// point relative to the block's base, scaled, turned about Z, moved to the insertion point
// plus the copy's offset (turned, not scaled), all in the object coordinate system of the
// extrusion direction, which the arbitrary axis algorithm maps to world coordinates.
TMatrix InsertMatrix(const TInsert& insert, const TPointL& base, std::int32_t column,
                     std::int32_t row) {
    TPointL n = insert.Extrusion;
    if (n.x == 0 && n.y == 0 && n.z == 0) n = {0, 0, 1};
    n = Normalized(n);
    constexpr long double kSmall = 1.0L / 64;
    const TPointL ax =
        Normalized(std::fabs(n.x) < kSmall && std::fabs(n.y) < kSmall ? Cross({0, 1, 0}, n)
                                                                      : Cross({0, 0, 1}, n));
    const TPointL ay = Normalized(Cross(n, ax));
    const long double a[3][3] = {{ax.x, ay.x, n.x}, {ax.y, ay.y, n.y}, {ax.z, ay.z, n.z}};

    long double c, s;
    CosSin(insert.Rotation, c, s);
    const long double rs[3][3] = {{c * insert.Scale.x, -s * insert.Scale.y, 0},
                                  {s * insert.Scale.x, c * insert.Scale.y, 0},
                                  {0, 0, insert.Scale.z}};
    const long double ox = column * insert.ColumnSpacing, oy = row * insert.RowSpacing;
    const long double at[3] = {insert.At.x + (c * ox - s * oy), insert.At.y + (s * ox + c * oy),
                               insert.At.z};
    const long double b[3] = {base.x, base.y, base.z};

    TMatrix m;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            m.L[i][j] = a[i][0] * rs[0][j] + a[i][1] * rs[1][j] + a[i][2] * rs[2][j];
        m.T[i] = a[i][0] * at[0] + a[i][1] * at[1] + a[i][2] * at[2] -
                 (m.L[i][0] * b[0] + m.L[i][1] * b[1] + m.L[i][2] * b[2]);
    }
    return m;
}

// The copies an INSERT places: columns and rows below 1 count as 1, and copies at the same
// offset (a spacing of 0) as one.
std::int32_t Columns(const TInsert& i) {
    return i.Columns < 1 || i.ColumnSpacing == 0 ? 1 : i.Columns;
}
std::int32_t Rows(const TInsert& i) {
    return i.Rows < 1 || i.RowSpacing == 0 ? 1 : i.Rows;
}
std::uint64_t Copies(const TInsert& i) {
    return static_cast<std::uint64_t>(Columns(i)) * static_cast<std::uint64_t>(Rows(i));
}

float Stored(long double v) {
    return static_cast<float>(v); // infinite when beyond single precision: see Emit
}

// Hands the triangles of a face to the sink, with their hidden edges, and returns their
// number. `mirror` reverses the order of each triangle's corners, so that fronts stay fronts. A
// corner beyond single precision is the overflow error.
int Emit(TFaceSink& sink, const std::vector<TCorner>& vertices, const TFaceItem& face,
         bool mirror) {
    TCorner c[4];
    const int corners = face.Quad ? 4 : 3;
    for (int k = 0; k < corners; ++k) {
        c[k] = vertices[face.V[k]];
        if (!std::isfinite(c[k].x) || !std::isfinite(c[k].y) || !std::isfinite(c[k].z))
            throw FloatOverflow();
    }
    const auto triangle = [&](const TCorner& p, const TCorner& q, const TCorner& r,
                              TEdgeBits hidden) {
        if (mirror)
            sink.Triangle(r, q, p, ReversedEdges(hidden));
        else
            sink.Triangle(p, q, r, hidden);
    };
    if (!face.Quad) {
        triangle(c[0], c[1], c[2], face.Hidden);
        return 1;
    }
    if (c[3] == c[2]) {
        triangle(c[2], c[1], c[0], TQuadEdges::One(face.Hidden));
        return 1;
    }
    triangle(c[3], c[2], c[1], TQuadEdges::First(face.Hidden));
    triangle(c[3], c[1], c[0], TQuadEdges::Second(face.Hidden));
    return 2;
}

std::string TooManyFaces(std::uint64_t limit) {
    return "The block placements would make more than " + std::to_string(limit) +
           " faces; the reading stops here";
}

std::string TooManyPlacements(std::uint64_t limit) {
    return "The file places blocks more than " + std::to_string(limit) +
           " times; the reading stops here";
}

// "500,000,000"
std::string Grouped(std::uint64_t n) {
    std::string digits = std::to_string(n);
    for (std::size_t i = digits.size(); i > 3; i -= 3)
        digits.insert(i - 3, 1, ',');
    return digits;
}

std::string TooManyVertices(std::uint64_t limit) {
    return "The blocks place more than " + Grouped(limit) + " vertices; the reading stops here";
}

} // namespace

std::string BlockKey(const std::string& name) {
    std::string key = name;
    for (char& ch : key)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    return key;
}

const char* SourceName(TFaceSource source) {
    switch (source) {
    case TFaceSource::Face3d:
        return "3DFACE";
    case TFaceSource::Polyface:
        return "polyface";
    case TFaceSource::PolygonMesh:
        return "polygon mesh";
    case TFaceSource::Mesh:
        return "MESH";
    }
    return "";
}

bool IsSkipReason(const std::string& what) {
    for (const char* reason : {kEdgeRecord, kIndexPastVertices, kMissingBlock, kRecursiveInsert,
                               kNestingOver64, kCellWithoutCorner, kPaperSpace})
        if (what == reason) return true;
    return false;
}

bool IsAcisType(const std::string& type) {
    return type == "3DSOLID" || type == "BODY" || type == "REGION" || type == "SURFACE" ||
           type.ends_with("SURFACE");
}

// One block definition, gathered once and placed by each INSERT without reading it again.
class TBlock {
public:
    struct TNested {
        std::size_t FacesBefore = 0; ///< the faces of the block that stand before it
        TInsert Insert;
        std::uint8_t Counted = 0; ///< reasons already counted for this record
    };
    struct TTotals {
        std::uint64_t Faces = 0;      ///< at most this many triangles
        std::uint64_t Placements = 0; ///< placements and nested INSERTs passed over
        std::uint64_t Vertices = 0;   ///< vertices transformed
    };

    /// Holds no geometry, no INSERT and no skipped record.
    bool Empty() const {
        return Vertices.empty() && Faces.empty() && Inserts.empty() && Skipped.empty() &&
               Styles.empty();
    }

    TPointL Base;
    std::vector<TPackedPoint> Vertices;
    std::vector<TFaceItem> Faces; ///< vertex numbers into Vertices
    std::vector<TNested> Inserts;
    /// The styles of the faces: each with the number of the first face it applies to.
    std::vector<std::pair<std::size_t, TEntityStyle>> Styles;
    /// Records that gave no face, by their key in the store (TBlockStore::SkipKey).
    std::vector<std::pair<const std::string*, std::uint64_t>> Skipped;
    std::uint64_t OwnFaces = 0;    ///< at most this many triangles from its own faces
    bool Counted = false;          ///< Skipped has gone into the statistics
    bool Placing = false;          ///< on the path of placements being made
    bool Totalling = false;        ///< on the path of the totals being worked out
    std::map<int, TTotals> Totals; ///< by the level at which the block is placed
};

// The output of one block definition.
class TBlockStore::TBlockOut : public TGeometryOut {
public:
    TBlockOut(TBlockStore& store, std::unique_ptr<TBlock> block)
        : store_(store), block_(std::move(block)) {}
    void BeginEntity() override { first_ = static_cast<std::uint32_t>(block_->Vertices.size()); }
    void Style(const TEntityStyle& style) override {
        auto& styles = block_->Styles;
        if (!styles.empty() && styles.back().second == style) return;
        if (!styles.empty() && styles.back().first == block_->Faces.size())
            styles.back().second = style;
        else
            styles.emplace_back(block_->Faces.size(), style);
    }
    std::uint32_t Vertex(const TPointL& p) override {
        block_->Vertices.push_back({Pack(p.x), Pack(p.y), Pack(p.z)});
        return static_cast<std::uint32_t>(block_->Vertices.size()) - 1 - first_;
    }
    void Face(const TFaceItem& face) override {
        TFaceItem f = face;
        for (std::uint32_t& v : f.V)
            v += first_;
        block_->Faces.push_back(f);
        block_->OwnFaces += f.Quad && f.V[3] != f.V[2] ? 2 : 1;
    }
    void Insert(const TInsert& insert) override {
        block_->Inserts.push_back({block_->Faces.size(), insert, 0});
    }
    void Skip(const std::string& what, std::uint64_t n) override {
        const std::string* key = &store_.SkipKey(what);
        for (auto& [k, count] : block_->Skipped)
            if (k == key) {
                count += n;
                return;
            }
        block_->Skipped.emplace_back(key, n);
    }
    std::unique_ptr<TBlock> Take() { return std::move(block_); }

private:
    TBlockStore& store_;
    std::unique_ptr<TBlock> block_;
    std::uint32_t first_ = 0;
};

// The output of model space: each face to the sink as it comes.
class TBlockStore::TModelOut : public TGeometryOut {
public:
    explicit TModelOut(TBlockStore& store) : store_(store) {}
    void BeginEntity() override { vertices_.clear(); }
    void Style(const TEntityStyle& style) override {
        store_.SendStyle(Resolve(style, TPlacingStyle{}, store_.layers_));
    }
    std::uint32_t Vertex(const TPointL& p) override {
        vertices_.push_back({Stored(p.x), Stored(p.y), Stored(p.z)});
        return static_cast<std::uint32_t>(vertices_.size()) - 1;
    }
    void Face(const TFaceItem& face) override {
        const int n = Emit(store_.sink_, vertices_, face, false);
        store_.faces_ += static_cast<std::uint64_t>(n);
        store_.stats_.Faces[static_cast<int>(face.Source)] += static_cast<std::uint64_t>(n);
    }
    void Insert(const TInsert& insert) override { store_.PlaceTopLevel(insert); }
    void Skip(const std::string& what, std::uint64_t n) override {
        store_.stats_.Skipped[store_.SkipKey(what)] += n;
    }

private:
    TBlockStore& store_;
    std::vector<TCorner> vertices_;
};

// The placing of one model-space INSERT, with its block's nested ones.
struct TBlockStore::TPlacing {
    TBlockStore& Store;
    std::deque<std::vector<TCorner>> Scratch; ///< transformed vertices, one list per level
    std::uint64_t FacesSinceLook = 0;

    TBlock::TTotals Totals(TBlock& block, int level) {
        if (const auto it = block.Totals.find(level); it != block.Totals.end()) return it->second;
        TBlock::TTotals totals{block.OwnFaces, 1, block.Vertices.size()};
        block.Totalling = true;
        for (const TBlock::TNested& nested : block.Inserts) {
            TBlock* target = Store.Find(nested.Insert.Block);
            if (target == nullptr || level + 1 > kMaxLevels || target->Totalling) {
                totals.Placements = SaturatingAdd(totals.Placements, 1); // passed over
                continue;
            }
            const TBlock::TTotals sub = Totals(*target, level + 1);
            const std::uint64_t copies = Copies(nested.Insert);
            totals.Faces = SaturatingAdd(totals.Faces, SaturatingMul(copies, sub.Faces));
            totals.Placements =
                SaturatingAdd(totals.Placements, SaturatingMul(copies, sub.Placements));
            totals.Vertices = SaturatingAdd(totals.Vertices, SaturatingMul(copies, sub.Vertices));
        }
        block.Totalling = false;
        block.Totals[level] = totals;
        return totals;
    }

    // One more placement, or nested INSERT passed over; a hard bound for what the totals
    // cannot foresee (blocks that reach themselves).
    void CountPlacement() {
        TBlockStore& s = Store;
        if (s.placements_ >= s.limits_.Placements)
            throw TLimitError(TooManyPlacements(s.limits_.Placements));
        ++s.placements_;
        if (s.progress_ != nullptr) {
            s.progress_->Placements.fetch_add(1, std::memory_order_relaxed);
            s.progress_->CheckCancel();
        }
    }

    void Place(TBlock& block, const TMatrix& m, int level, const TPlacingStyle& around) {
        TBlockStore& s = Store;
        CountPlacement();
        if (s.faces_ + block.OwnFaces > s.limits_.Faces)
            throw TLimitError(TooManyFaces(s.limits_.Faces));
        if (SaturatingAdd(s.vertices_, block.Vertices.size()) > s.limits_.Vertices)
            throw TLimitError(TooManyVertices(s.limits_.Vertices));
        s.vertices_ += block.Vertices.size();
        if (!block.Counted) {
            block.Counted = true;
            for (const auto& [key, n] : block.Skipped)
                s.stats_.Skipped[*key] += n;
        }

        if (Scratch.size() <= static_cast<std::size_t>(level)) Scratch.resize(level + 1);
        std::vector<TCorner>& vertices = Scratch[level];
        vertices.resize(block.Vertices.size());
        for (std::size_t i = 0; i < block.Vertices.size(); ++i) {
            const TPackedPoint& v = block.Vertices[i];
            const TPointL p = m.Apply(Unpack(v.X), Unpack(v.Y), Unpack(v.Z));
            vertices[i] = {Stored(p.x), Stored(p.y), Stored(p.z)};
        }
        const bool mirror = m.Determinant() < 0;

        block.Placing = true;
        std::size_t face = 0, style = 0;
        TFaceStyle current = s.sent_;
        const auto emitUpTo = [&](std::size_t end) {
            for (; face < end; ++face) {
                for (; style < block.Styles.size() && block.Styles[style].first <= face; ++style)
                    current = Resolve(block.Styles[style].second, around, s.layers_);
                s.SendStyle(current);
                const TFaceItem& f = block.Faces[face];
                const int n = Emit(s.sink_, vertices, f, mirror);
                s.faces_ += static_cast<std::uint64_t>(n);
                s.stats_.Faces[static_cast<int>(f.Source)] += static_cast<std::uint64_t>(n);
                s.stats_.ThroughInsert += static_cast<std::uint64_t>(n);
                FacesSinceLook += static_cast<std::uint64_t>(n);
                if (FacesSinceLook >= kCancelEvery && s.progress_ != nullptr) {
                    FacesSinceLook = 0;
                    s.progress_->CheckCancel();
                }
            }
        };
        try {
            for (TBlock::TNested& nested : block.Inserts) {
                emitUpTo(nested.FacesBefore);
                PlaceNested(nested, m, level + 1, Within(nested.Insert.Style, around, s.layers_));
                s.SendStyle(current);
            }
            emitUpTo(block.Faces.size());
        } catch (...) {
            block.Placing = false;
            throw;
        }
        block.Placing = false;
    }

    void Skip(TBlock::TNested& nested, std::uint8_t reason, const char* what) {
        CountPlacement();
        if ((nested.Counted & reason) != 0) return;
        nested.Counted |= reason;
        ++Store.stats_.Skipped[what];
    }

    void PlaceNested(TBlock::TNested& nested, const TMatrix& outer, int level,
                     const TPlacingStyle& around) {
        TBlock* target = Store.Find(nested.Insert.Block);
        if (target == nullptr) return Skip(nested, 1, kMissingBlock);
        if (level > kMaxLevels) return Skip(nested, 2, kNestingOver64);
        if (target->Placing) return Skip(nested, 4, kRecursiveInsert);
        const TInsert& insert = nested.Insert;
        for (std::int32_t row = 0; row < Rows(insert); ++row)
            for (std::int32_t column = 0; column < Columns(insert); ++column)
                Place(*target, Compose(outer, InsertMatrix(insert, target->Base, column, row)),
                      level, around);
    }
};

TBlockStore::TBlockStore(TFaceSink& sink, TMeshStats& stats, TReadProgress* progress,
                         TPlacementLimits limits)
    : sink_(sink), stats_(stats), progress_(progress), limits_(limits),
      model_(std::make_unique<TModelOut>(*this)) {}

TBlockStore::~TBlockStore() = default;

TGeometryOut& TBlockStore::Define(const std::string& name, const TPointL& base) {
    Finish();
    auto block = std::make_unique<TBlock>();
    block->Base = base;
    current_ = std::make_unique<TBlockOut>(*this, std::move(block));
    currentName_ = BlockKey(name);
    return *current_;
}

void TBlockStore::Finish() {
    if (!current_) return;
    std::unique_ptr<TBlock> block = current_->Take();
    current_.reset();
    if (byName_.contains(currentName_)) return; // the first definition of a name wins
    if (block->Empty()) {
        if (!empty_) empty_ = std::move(block);
        byName_.emplace(currentName_, empty_.get());
        return;
    }
    byName_.emplace(currentName_, block.get());
    blocks_.push_back(std::move(block));
}

TGeometryOut& TBlockStore::ModelSpace() {
    Finish();
    return *model_;
}

const std::string& TBlockStore::SkipKey(const std::string& what) {
    if (const auto it = skipKeys_.find(what); it != skipKeys_.end()) return *it;
    if (IsSkipReason(what)) return *skipKeys_.insert(what).first;
    if (skipTypes_ < kSkippedTypesByName) {
        ++skipTypes_;
        return *skipKeys_.insert(what).first;
    }
    return *skipKeys_.insert(kOtherKinds).first;
}

TBlock* TBlockStore::Find(const std::string& name) const {
    const auto it = byName_.find(BlockKey(name));
    return it == byName_.end() ? nullptr : it->second;
}

void TBlockStore::PlaceTopLevel(const TInsert& insert) {
    TBlock* block = Find(insert.Block);
    if (block == nullptr) {
        ++stats_.Skipped[kMissingBlock];
        return;
    }
    TPlacing placing{*this, {}, 0};
    // What the INSERT will make is known before anything of it is built.
    const TBlock::TTotals one = placing.Totals(*block, 1);
    const std::uint64_t copies = Copies(insert);
    const std::uint64_t faces = SaturatingMul(copies, one.Faces);
    const std::uint64_t placements = SaturatingMul(copies, one.Placements);
    const std::uint64_t vertices = SaturatingMul(copies, one.Vertices);
    if (SaturatingAdd(faces_, faces) > limits_.Faces)
        throw TLimitError(TooManyFaces(limits_.Faces));
    if (SaturatingAdd(placements_, placements) > limits_.Placements)
        throw TLimitError(TooManyPlacements(limits_.Placements));
    if (SaturatingAdd(vertices_, vertices) > limits_.Vertices)
        throw TLimitError(TooManyVertices(limits_.Vertices));
    if (progress_ != nullptr)
        progress_->TotalPlacements.fetch_add(placements, std::memory_order_relaxed);
    for (std::int32_t row = 0; row < Rows(insert); ++row)
        for (std::int32_t column = 0; column < Columns(insert); ++column)
            placing.Place(*block, InsertMatrix(insert, block->Base, column, row), 1,
                          Within(insert.Style, TPlacingStyle{}, layers_));
}

void TBlockStore::SendStyle(const TFaceStyle& style) {
    if (style == sent_) return;
    sent_ = style;
    sink_.Style(style);
}

} // namespace pv
