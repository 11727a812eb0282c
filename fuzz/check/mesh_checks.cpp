/*
 * Reads a text for all mesh entities four times, into a sink whole and in small pieces, and into
 * an entity on one thread and on two, and reports where the results part. There is no literal
 * reading to compare with: the whole reading into the sink is the measure for the pieces and for
 * the one-thread entity, which in turn is the measure for two threads. Bounds, face totals and
 * finite corners are checked on the sink's whole reading alone.
 */
#include "checks.h"

#include "base/errors.h"
#include "dxf/byte_source.h"
#include "dxf/mesh_reader.h"
#include "mesh/dxf_load.h"
#include "mesh/mesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace pv::fuzz {

namespace {

// Bounds well below the program's, so that no input runs for long.
constexpr TPlacementLimits kLimits{200000, 20000};

// Hands out the text a few bytes at a time, so that line ends fall across reads.
class PieceSource : public ByteSource {
public:
    explicit PieceSource(std::string_view bytes) : bytes_(bytes) {
        for (const char c : bytes)
            state_ = (state_ ^ static_cast<unsigned char>(c)) * 16777619u;
    }
    std::size_t Read(char* buffer, std::size_t size) override {
        state_ = state_ * 1103515245u + 12345u;
        // The 1 added before the minimum is taken keeps a piece from being empty while text is
        // left, so for a buffer with room 0 bytes means the end.
        const std::size_t n = std::min({size, bytes_.size(), std::size_t{1} + (state_ >> 16) % 5});
        std::memcpy(buffer, bytes_.data(), n);
        bytes_.remove_prefix(n);
        return n;
    }

private:
    std::string_view bytes_;
    std::uint32_t state_ = 2166136261u;
};

// Keeps the triangles flat: triangle k has its corners at 3k to 3k + 2 and its edge bits at
// Hidden[k].
class Keeper : public TFaceSink {
public:
    void Triangle(const TCorner& a, const TCorner& b, const TCorner& c, TEdgeBits hidden) override {
        Corners.insert(Corners.end(), {a, b, c});
        Hidden.push_back(hidden);
    }
    std::vector<TCorner> Corners;
    std::vector<TEdgeBits> Hidden;
};

struct Outcome {
    std::vector<TCorner> Corners;
    std::vector<TEdgeBits> Hidden;
    TMeshStats Stats;
    std::string Error;
};

Outcome Read(ByteSource& source, std::ostream& out) {
    Outcome o;
    Keeper keeper;
    try {
        ReadAllMeshes(source, keeper, o.Stats, nullptr, kLimits);
    } catch (const PvError& e) {
        // What was handed on before the error is kept, so two readings that stop must also agree
        // on the triangles and counts up to there.
        o.Error = e.Message();
    } catch (const std::exception& e) {
        // The error stays empty here; typeid on the reference names the thrown type, not the
        // caught base.
        out << "an exception that is no error of the reading: " << typeid(e).name() << ": "
            << Escaped(e.what()) << "\n";
    }
    o.Corners = std::move(keeper.Corners);
    o.Hidden = std::move(keeper.Hidden);
    return o;
}

bool SameStats(const TMeshStats& a, const TMeshStats& b) {
    return std::equal(std::begin(a.Faces), std::end(a.Faces), std::begin(b.Faces)) &&
           a.ThroughInsert == b.ThroughInsert && a.Skipped == b.Skipped;
}

// What a reading into an entity leaves: points in order, each corner's point by its place
// in Points, the counts and the error.
struct EntityOutcome {
    std::vector<TCorner> Points;
    std::vector<std::size_t> Corners;
    std::vector<std::uint8_t> Hidden;
    TMeshStats Stats;
    std::string Error;
};

EntityOutcome ReadEntity(std::string_view bytes, TReadThreads threads, std::ostream& out) {
    EntityOutcome o;
    Tentity e;
    MemorySource source(bytes);
    TDxfReadOptions options;
    options.Threads = threads;
    options.AllMeshes = true;
    options.Stats = &o.Stats;
    // The same bounds as for the sink; with others, a text rich in placements could end
    // differently in the two readings.
    options.Limits = kLimits;
    try {
        ReadDxf(e, source, options);
    } catch (const PvError& x) {
        o.Error = x.Message();
    } catch (const std::exception& x) {
        out << "an exception that is no error of the reading: " << typeid(x).name() << ": "
            << Escaped(x.what()) << "\n";
    }
    // Gives each point its place in the list, since addresses differ from one entity to the next
    // and could not be compared.
    std::unordered_map<const Tpoint*, std::size_t> number;
    for (const Tpoint& p : e.Points) {
        number.emplace(&p, o.Points.size());
        o.Points.push_back({p.x, p.y, p.z});
    }
    for (const tface& f : e.Faces)
        for (std::size_t i = 0; i < f.Vertices.size(); ++i) {
            const auto it = number.find(f.Vertices[i].Point);
            o.Corners.push_back(it == number.end() ? SIZE_MAX : it->second);
        }
    o.Hidden = e.HiddenEdges;
    if (!o.Hidden.empty() && o.Hidden.size() != e.Faces.size())
        out << "hidden edges of " << o.Hidden.size() << " faces, " << e.Faces.size() << " faces\n";
    return o;
}

// Compares bytes, so -0 and 0 differ. An empty vector may have a null data(), which memcmp must
// not be given.
bool SameBits(const std::vector<TCorner>& a, const std::vector<TCorner>& b) {
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(TCorner)) == 0);
}

} // namespace

std::string CheckMeshReader(std::string_view bytes) {
    std::ostringstream out;
    MemorySource whole(bytes);
    const Outcome a = Read(whole, out);
    PieceSource pieces(bytes);
    const Outcome b = Read(pieces, out);
    if (a.Error != b.Error)
        out << "error whole '" << Escaped(a.Error) << "', in pieces '" << Escaped(b.Error) << "'\n";
    if (a.Hidden != b.Hidden) out << "hidden edges differ whole and in pieces\n";
    if (a.Hidden.size() * 3 != a.Corners.size()) out << "a triangle without its hidden edges\n";
    if (!SameBits(a.Corners, b.Corners))
        out << "triangles whole " << a.Corners.size() / 3 << ", in pieces " << b.Corners.size() / 3
            << " or other corners\n";
    if (!SameStats(a.Stats, b.Stats)) out << "counts differ whole and in pieces\n";
    for (const TCorner& c : a.Corners)
        if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.z)) {
            out << "a corner that is not finite\n";
            break;
        }
    // Has to hold after an error as well: a face may be counted only if its triangle was handed
    // on.
    if (a.Stats.TotalFaces() * 3 != a.Corners.size())
        out << "faces counted " << a.Stats.TotalFaces() << ", handed on " << a.Corners.size() / 3
            << "\n";
    if (a.Stats.ThroughInsert > a.Stats.TotalFaces()) out << "more faces placed than built\n";
    if (a.Stats.TotalFaces() > kLimits.Faces) out << "more faces than the bound\n";
    // A text can name any number of different kinds, so the table of those skipped has to stay
    // bounded.
    if (a.Stats.Skipped.size() > kSkippedTypesByName + 8) out << "too many kinds skipped\n";

    // The viewer's reading into an entity, on one thread and on two.
    const EntityOutcome one = ReadEntity(bytes, TReadThreads::One, out);
    const EntityOutcome two = ReadEntity(bytes, TReadThreads::Two, out);
    if (one.Error != a.Error)
        out << "error into an entity '" << Escaped(one.Error) << "', to a sink '"
            << Escaped(a.Error) << "'\n";
    // Only the number of faces can be compared: the entity's corners are places in its point list,
    // the sink's are coordinates.
    if (one.Corners.size() != a.Corners.size())
        out << "faces into an entity " << one.Corners.size() / 3 << ", to a sink "
            << a.Corners.size() / 3 << "\n";
    if (!SameStats(one.Stats, a.Stats)) out << "counts differ into an entity and to a sink\n";
    const bool anyHidden =
        std::any_of(a.Hidden.begin(), a.Hidden.end(), [](TEdgeBits h) { return h != 0; });
    // The entity must keep no list when no edge is hidden, else one entry per face: bits 0, 0, 0
    // must leave it empty, and 0, 2, 0 must leave 0, 2, 0.
    if (anyHidden ? one.Hidden != a.Hidden : !one.Hidden.empty())
        out << "the entity's hidden edges are not those handed to a sink\n";
    if (two.Error != one.Error)
        out << "error on two threads '" << Escaped(two.Error) << "', on one '" << Escaped(one.Error)
            << "'\n";
    // The order of the points counts too, so two threads have to leave them in the same order as
    // one.
    if (!SameBits(two.Points, one.Points) || two.Corners != one.Corners || two.Hidden != one.Hidden)
        out << "points, corners or hidden edges differ on two threads\n";
    if (!SameStats(two.Stats, one.Stats)) out << "counts differ on two threads\n";
    return out.str();
}

} // namespace pv::fuzz
