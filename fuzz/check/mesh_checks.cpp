#include "checks.h"

#include "base/errors.h"
#include "dxf/byte_source.h"
#include "dxf/mesh_reader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>
#include <typeinfo>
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
        const std::size_t n = std::min({size, bytes_.size(), std::size_t{1} + (state_ >> 16) % 5});
        std::memcpy(buffer, bytes_.data(), n);
        bytes_.remove_prefix(n);
        return n;
    }

private:
    std::string_view bytes_;
    std::uint32_t state_ = 2166136261u;
};

class Keeper : public TFaceSink {
public:
    void Triangle(const TCorner& a, const TCorner& b, const TCorner& c) override {
        Corners.insert(Corners.end(), {a, b, c});
    }
    std::vector<TCorner> Corners;
};

struct Outcome {
    std::vector<TCorner> Corners;
    TMeshStats Stats;
    std::string Error;
};

Outcome Read(ByteSource& source, std::ostream& out) {
    Outcome o;
    Keeper keeper;
    try {
        ReadAllMeshes(source, keeper, o.Stats, nullptr, kLimits);
    } catch (const PvError& e) {
        o.Error = e.Message();
    } catch (const std::exception& e) {
        out << "an exception that is no error of the reading: " << typeid(e).name() << ": "
            << Escaped(e.what()) << "\n";
    }
    o.Corners = std::move(keeper.Corners);
    return o;
}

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
    if (!SameBits(a.Corners, b.Corners))
        out << "triangles whole " << a.Corners.size() / 3 << ", in pieces " << b.Corners.size() / 3
            << " or other corners\n";
    if (a.Stats.Skipped != b.Stats.Skipped || a.Stats.ThroughInsert != b.Stats.ThroughInsert)
        out << "counts differ whole and in pieces\n";
    for (const TCorner& c : a.Corners)
        if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.z)) {
            out << "a corner that is not finite\n";
            break;
        }
    if (a.Stats.TotalFaces() * 3 != a.Corners.size())
        out << "faces counted " << a.Stats.TotalFaces() << ", handed on " << a.Corners.size() / 3
            << "\n";
    if (a.Stats.ThroughInsert > a.Stats.TotalFaces()) out << "more faces placed than built\n";
    if (a.Stats.TotalFaces() > kLimits.Faces) out << "more faces than the bound\n";
    return out.str();
}

} // namespace pv::fuzz
