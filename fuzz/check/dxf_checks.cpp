/*
 * Reads one text three times, whole, in small pieces and on two threads, and turns each entity
 * into a RefModel so that Compare can set the results side by side. The whole reading is measured
 * against the literal reading, the other two against the whole one. The first entity then goes on
 * through the normals, the centring and the point search. Its links are checked before that, since
 * CheckLinks expects the normal (0, 0, 1) at every vertex.
 */
#include "checks.h"
#include "reference_dxf.h"

#include "base/errors.h"
#include "mesh/dxf_load.h"
#include "mesh/mesh.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <exception>
#include <sstream>
#include <unordered_map>

namespace pv::fuzz {

namespace {

// Point comparisons above this are left to the invariants alone (the literal reading is
// quadratic).
constexpr std::size_t kMaxReferenceWork = 4000000;
constexpr TRgb kColour{120, 170, 210};

// Hands out the text a few bytes at a time, so that line ends fall across reads.
class PieceSource : public ByteSource {
public:
    // Mixes every byte into the state, so the cuts depend on the text alone and a kept input is
    // split the same way on each replay.
    explicit PieceSource(std::string_view bytes) : bytes_(bytes) {
        for (const char c : bytes)
            state_ = (state_ ^ static_cast<unsigned char>(c)) * 16777619u;
    }
    std::size_t Read(char* buffer, std::size_t size) override {
        state_ = state_ * 1103515245u + 12345u;
        // Gives 1 to 5 bytes, fewer at the end of the text or for a small buffer: 12 in the upper
        // bits gives 12 % 5 + 1 = 3. The low bits of such a generator would repeat after a few
        // steps.
        const std::size_t n = std::min({size, bytes_.size(), std::size_t{1} + (state_ >> 16) % 5});
        std::memcpy(buffer, bytes_.data(), n);
        bytes_.remove_prefix(n);
        return n;
    }

private:
    std::string_view bytes_;
    std::uint32_t state_ = 2166136261u;
};

// The entity in the form of the literal reading: points by position, corners by point index.
RefModel Snapshot(const Tentity& e, const std::string& error) {
    RefModel m;
    m.Error = error;
    std::unordered_map<const Tpoint*, std::size_t> index;
    for (const Tpoint& p : e.Points) {
        index.emplace(&p, m.Points.size());
        m.Points.push_back({p.x, p.y, p.z});
    }
    for (const tface& f : e.Faces)
        for (std::size_t i = 0; i < f.Vertices.size(); ++i) {
            // A vertex whose point is not in the entity's list gets SIZE_MAX, which matches no
            // index of the literal reading and so shows up in Compare.
            const auto it = index.find(f.Vertices[i].Point);
            m.Corners.push_back(it == index.end() ? SIZE_MAX : it->second);
        }
    return m;
}

// Compares bits, so that 0 and -0 count as different and a NaN equals the same NaN; == would say
// the opposite in both cases.
bool Same(float a, float b) {
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

void Compare(const RefModel& got, const RefModel& expected, const char* what, std::ostream& out) {
    if (got.Error != expected.Error)
        out << what << ": error '" << Escaped(got.Error) << "', expected '"
            << Escaped(expected.Error) << "'\n";
    if (got.Corners != expected.Corners)
        out << what << ": " << got.Faces() << " faces with their corners, expected "
            << expected.Faces() << " faces with other corners\n";
    // The loop below indexes both lists by the length of one, so unequal lengths have to end the
    // comparison here.
    if (got.Points.size() != expected.Points.size()) {
        out << what << ": " << got.Points.size() << " points, expected " << expected.Points.size()
            << "\n";
        return;
    }
    for (std::size_t i = 0; i < got.Points.size(); ++i) {
        const RefPoint& a = got.Points[i];
        const RefPoint& b = expected.Points[i];
        if (!Same(a.x, b.x) || !Same(a.y, b.y) || !Same(a.z, b.z)) {
            out << what << ": point " << i << " at (" << a.x << ", " << a.y << ", " << a.z
                << "), expected (" << b.x << ", " << b.y << ", " << b.z << ")\n";
            return;
        }
    }
}

// Every link of a freshly read mesh, as AddVertex establishes them.
void CheckLinks(Tentity& e, std::ostream& out) {
    // Starts every point of the entity at zero, so that a vertex whose point lies elsewhere is
    // found missing.
    std::unordered_map<const Tpoint*, std::size_t> users;
    for (Tpoint& p : e.Points)
        users.emplace(&p, 0);
    for (tface& f : e.Faces) {
        if (f.Owner != &e || f.Vertices.size() != 3 || !(f.Colour == kColour)) {
            out << "a face with a wrong owner, colour or vertex count\n";
            return;
        }
        for (std::size_t i = 0; i < f.Vertices.size(); ++i) {
            const Tvertex& v = f.Vertices[i];
            const auto it = users.find(v.Point);
            if (v.Face != &f || it == users.end() || !(v.Normal == TVec3{0, 0, 1})) {
                out << "a vertex with a wrong face, point or normal\n";
                return;
            }
            ++it->second;
        }
    }
    for (Tpoint& p : e.Points) {
        std::size_t listed = 0;
        for (const Tvertex& v : p.Users) {
            if (v.Point != &p) {
                out << "a point lists a vertex of another point\n";
                return;
            }
            ++listed;
        }
        // The count taken from the faces and the point's own list must agree, and no point may be
        // left without a user. UseCount is expected modulo 256: a point with 300 users must show
        // 44.
        const std::size_t n = users[&p];
        if (n == 0 || listed != n || p.Users.size() != n ||
            p.UseCount != static_cast<std::uint8_t>(n) || !(p.Colour == kColour)) {
            out << "a point whose users, use count or colour are wrong\n";
            return;
        }
    }
}

// FindPoint after the points moved must still answer as a scan in list order does.
void CheckFindPoint(Tentity& e, std::ostream& out) {
    // Samples at most 64 points, spread over the list, because every probe may scan all points: of
    // 1000 points it takes 0, 15, 31 and so on. An empty list gives n = 0 and the division is
    // never reached.
    const std::size_t n = std::min<std::size_t>(e.Points.size(), 64);
    for (std::size_t k = 0; k < n; ++k) {
        const Tpoint& q = e.Points[k * e.Points.size() / n];
        // Probes the point itself, one float step beside it, and a spot near the edge of the
        // tolerance: 0.007 on two axes gives 0.000098, just below 0.0001.
        const float at[3][3] = {{q.x, q.y, q.z},
                                {std::nextafter(q.x, 1e30f), q.y, q.z},
                                {q.x + 0.007f, q.y - 0.007f, q.z}};
        for (const auto& c : at) {
            Tpoint* expected = nullptr;
            for (Tpoint& p : e.Points) {
                const long double dx = static_cast<long double>(p.x) - c[0];
                const long double dy = static_cast<long double>(p.y) - c[1];
                const long double dz = static_cast<long double>(p.z) - c[2];
                // The first point in range is the answer, even when a later one is nearer.
                if (dx * dx + dy * dy + dz * dz < 0.0001L) {
                    expected = &p;
                    break;
                }
            }
            if (e.FindPoint(c[0], c[1], c[2]) != expected) {
                out << "FindPoint after centring differs from the list scan\n";
                return;
            }
        }
    }
}

// Runs `read` on `e` (given the viewer's colour first) and returns the error message, or "".
template <class F> std::string Read(Tentity& e, F&& read, std::ostream& out) {
    // Has to come before the reading: CheckLinks later looks for this colour on faces and points.
    e.SetColour(kColour.R, kColour.G, kColour.B);
    try {
        read();
    } catch (const ConvertError& x) {
        return x.Message();
    } catch (const FloatOverflow& x) {
        return x.Message();
    } catch (const std::exception& x) {
        out << "the reader throws something else: " << Escaped(x.what()) << "\n";
        return x.what();
    }
    return "";
}

} // namespace

std::string CheckDxfReader(std::string_view bytes) {
    std::ostringstream out;
    Tentity e;
    const std::string error = Read(
        e, [&] { ReadDxfString(e, bytes); }, out);
    const RefModel got = Snapshot(e, error);
    CheckLinks(e, out);

    // The literal reading gives up after a fixed amount of work, about 2800 corners when no two
    // share a point; its partial model is then not compared.
    const RefModel expected = ReferenceRead(bytes, kMaxReferenceWork);
    if (expected.Error != "too large") Compare(got, expected, "read", out);

    Tentity again;
    PieceSource pieces(bytes);
    const std::string errorAgain = Read(
        again, [&] { ReadDxf(again, pieces); }, out);
    Compare(Snapshot(again, errorAgain), got, "read in small pieces", out);

    Tentity two;
    MemorySource whole(bytes);
    TDxfReadOptions onTwo;
    onTwo.Threads = TReadThreads::Two;
    const std::string errorTwo = Read(
        two, [&] { ReadDxf(two, whole, onTwo); }, out);
    Compare(Snapshot(two, errorTwo), got, "read on two threads", out);
    // RefModel holds no hidden edges, so they are compared on the entities themselves.
    if (two.HiddenEdges != e.HiddenEdges) out << "hidden edges differ on two threads\n";
    if (again.HiddenEdges != e.HiddenEdges) out << "hidden edges differ read in small pieces\n";
    if (!e.HiddenEdges.empty() && e.HiddenEdges.size() != e.Faces.size())
        out << "hidden edges of " << e.HiddenEdges.size() << " faces, " << e.Faces.size()
            << " faces\n";

    // An overflow is an accepted end of ComputeNormals, and the normals are then not examined.
    // Otherwise the three vertices of a face must share one finite normal.
    try {
        e.ComputeNormals();
        for (const tface& f : e.Faces) {
            const TVec3 n = f.Vertices[0].Normal;
            if (!std::isfinite(n.x) || !std::isfinite(n.y) || !std::isfinite(n.z) ||
                !(f.Vertices[1].Normal == n) || !(f.Vertices[2].Normal == n)) {
                out << "ComputeNormals leaves a face with a bad normal\n";
                break;
            }
        }
    } catch (const FloatOverflow&) {
    } catch (const std::exception& x) {
        out << "ComputeNormals throws something else: " << Escaped(x.what()) << "\n";
    }
    try {
        e.CentreOnOrigin();
        for (const Tpoint& p : e.Points)
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
                out << "CentreOnOrigin leaves a point that is not finite\n";
                break;
            }
        // The points have just moved, so a search that still relied on their old places would give
        // wrong answers here.
        CheckFindPoint(e, out);
    } catch (const std::exception& x) {
        out << "CentreOnOrigin throws: " << Escaped(x.what()) << "\n";
    }
    return out.str();
}

} // namespace pv::fuzz
