/*
 * Writes the selected faces of a model as binary STL, OBJ or binary PLY. ExportMesh picks the
 * writer by format and commits the TReplacingFile only after that writer has returned, so an
 * exception on the way skips the commit. TSelection decides which faces count and is walked
 * several times by each writer; TNumbering gives the points used by those faces their numbers for
 * OBJ and PLY. Coordinates are moved back by the centre as they are written.
 */
#include "mesh_export.h"

#include "base/errors.h"
#include "polyvane_version.h"
#include "replacing_file.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace pv {

namespace {

using ld = long double;

// Can't be mistaken for a real number in a file, as CheckIndexRange keeps the count of points
// within the signed 32-bit range.
constexpr std::uint32_t kUnused = std::numeric_limits<std::uint32_t>::max();

// A stored coordinate moved back by the centre: the sum in long double, rounded once.
float Restore(float stored, float centre) {
    const ld sum = ld(stored) + ld(centre);
    const auto value = static_cast<float>(sum);
    // Only a finite sum that doesn't fit a float is an error. A coordinate that was already
    // infinite passes through.
    if (std::isinf(value) && std::isfinite(sum)) throw FloatOverflow();
    return value;
}

struct TPosition {
    float x, y, z;
};

TPosition Restored(const Tpoint& p, const TVec3& centre) {
    return {Restore(p.x, centre.x), Restore(p.y, centre.y), Restore(p.z, centre.z)};
}

// Little-endian values into a byte buffer.
char* Put(char* out, std::uint32_t v) {
    // Lowest byte first by shifting, whatever the byte order of the machine. Each Put returns the
    // position after its bytes, which lets calls be nested.
    for (int i = 0; i < 4; ++i)
        *out++ = static_cast<char>(v >> (8 * i));
    return out;
}
char* Put(char* out, float v) {
    return Put(out, std::bit_cast<std::uint32_t>(v));
}
char* Put(char* out, const TVec3& v) {
    return Put(Put(Put(out, v.x), v.y), v.z);
}
char* Put(char* out, const TPosition& p) {
    return Put(Put(Put(out, p.x), p.y), p.z);
}

// The faces that go into the file: kept by the options, with at least three corners.
class TSelection {
public:
    // Holds references to the entity and to the options' Keep, so both must outlive the selection.
    TSelection(const Tentity& entity, const TExportOptions& options)
        : entity_(entity), keep_(options.Keep) {}
    template <class F> void ForEach(F&& visit) const {
        std::size_t i = 0;
        for (const tface& f : entity_.Faces) {
            // An empty Keep takes every face with enough corners. Keep is asked again on each walk
            // and must answer the same each time, or the counts in a header would not match the
            // records after it.
            if (f.Vertices.size() >= 3 && (!keep_ || keep_(i))) visit(f);
            // Counts skipped faces too, so Keep gets the index in the entity's Faces.
            ++i;
        }
    }

private:
    const Tentity& entity_;
    const std::function<bool(std::size_t)>& keep_;
};

// The number in the file of each point of the entity that a face written uses (kUnused for
// the others), counted in the order of the entity's Points.
struct TNumbering {
    std::vector<std::uint32_t> Number;
    std::size_t Count = 0;

    TNumbering(const Tentity& entity, const TSelection& faces)
        : Number(entity.Points.size(), kUnused) {
        // First marks each used point with 0, then replaces the marks by running numbers. If the
        // faces use points 0, 2 and 3 of four, Number becomes 0, kUnused, 1, 2.
        faces.ForEach([&](const tface& f) {
            for (std::size_t k = 0; k < f.Vertices.size(); ++k)
                Number.at(entity.Points.IndexOf(f.Vertices[k].Point)) = 0;
        });
        for (std::uint32_t& n : Number)
            if (n != kUnused) n = static_cast<std::uint32_t>(Count++);
    }
    // Meaningful only for vertices of selected faces; for a point none of them uses it returns
    // kUnused.
    std::uint32_t Of(const Tentity& entity, const Tvertex& v) const {
        return Number.at(entity.Points.IndexOf(v.Point));
    }
};

void CheckIndexRange(std::size_t points) {
    // PLY's indices are 32-bit signed integers; OBJ's readers take them as such too.
    if (points > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw PvError("The model has too many points for a mesh file");
}

TExportCounts WriteStl(TReplacingFile& file, const TSelection& faces,
                       const TExportOptions& options) {
    std::uint64_t triangles = 0;
    // A face of n corners gives n - 2 triangles. The selection lets through no face with fewer
    // than three, so the subtraction can't wrap. The total is needed first because it stands in
    // the header.
    faces.ForEach([&](const tface& f) { triangles += f.Vertices.size() - 2; });
    if (triangles > std::numeric_limits<std::uint32_t>::max())
        throw PvError("The model has too many faces for an STL file");

    // Eighty bytes that must not begin with "solid", which would mark a text STL file.
    char header[84];
    // The title is padded with spaces to 80 bytes; the triangle count fills the last four of the
    // 84.
    std::memset(header, ' ', 80);
    const std::string title = std::string("Binary STL written by Polyvane ") + kVersion;
    std::copy_n(title.begin(), std::min<std::size_t>(title.size(), 80), header);
    Put(header + 80, static_cast<std::uint32_t>(triangles));
    file.Write(header, sizeof header);

    faces.ForEach([&](const tface& f) {
        // Splits the face into a fan around its first corner: corners 0 1 2 3 give the triangles 0
        // 1 2 and 0 2 3, which keep the turning direction of the face. All of them carry the
        // normal of the first vertex.
        const TPosition first = Restored(*f.Vertices[0].Point, options.Centre);
        TPosition previous = Restored(*f.Vertices[1].Point, options.Centre);
        for (std::size_t k = 2; k < f.Vertices.size(); ++k) {
            const TPosition next = Restored(*f.Vertices[k].Point, options.Centre);
            // 12 bytes of normal, 36 of corners and 2 of attribute count. The array is written
            // whole, so it must have no spare bytes.
            char facet[50];
            char* p = Put(facet, f.Vertices[0].Normal);
            p = Put(Put(Put(p, first), previous), next);
            p[0] = p[1] = 0; // the attribute byte count
            file.Write(facet, sizeof facet);
            previous = next;
        }
    });
    // STL repeats the coordinates in every triangle and has no point list, hence 0 points.
    return {static_cast<std::size_t>(triangles), 0};
}

// Text of a float that reads back as the same float.
char* Text(char* out, float v) {
    // to_chars writes no terminating NUL, so callers take the length from the returned pointer.
    return std::to_chars(out, out + 32, v).ptr;
}
char* Text(char* out, std::uint64_t v) {
    return std::to_chars(out, out + 24, v).ptr;
}

TExportCounts WriteObj(TReplacingFile& file, const Tentity& entity, const TSelection& faces,
                       const TExportOptions& options) {
    const TNumbering numbering(entity, faces);
    CheckIndexRange(numbering.Count);
    const std::string header = std::string("# Written by Polyvane ") + kVersion + "\n";
    file.Write(header.data(), header.size());

    char line[160];
    std::size_t i = 0;
    for (const Tpoint& point : entity.Points) {
        // The index advances before the skip, which keeps it in step with the points. Points go
        // out in the order TNumbering counted them; another order would make the faces refer to
        // wrong ones.
        if (numbering.Number[i++] == kUnused) continue;
        const TPosition p = Restored(point, options.Centre);
        char* out = line;
        *out++ = 'v';
        for (const float c : {p.x, p.y, p.z}) {
            *out++ = ' ';
            out = Text(out, c);
        }
        *out++ = '\n';
        file.Write(line, static_cast<std::size_t>(out - line));
    }
    // Writes one normal for each face, in the order of the walk below, so the number of a face is
    // also the number of its normal.
    faces.ForEach([&](const tface& f) {
        const TVec3& n = f.Vertices[0].Normal;
        char* out = line;
        *out++ = 'v';
        *out++ = 'n';
        for (const float c : {n.x, n.y, n.z}) {
            *out++ = ' ';
            out = Text(out, c);
        }
        *out++ = '\n';
        file.Write(line, static_cast<std::size_t>(out - line));
    });
    std::uint64_t face = 0;
    faces.ForEach([&](const tface& f) {
        ++face;
        file.Write("f", 1);
        for (std::size_t k = 0; k < f.Vertices.size(); ++k) {
            char* out = line;
            *out++ = ' ';
            // OBJ counts from 1, TNumbering from 0. The empty place between the slashes is the
            // texture index: a triangle that is the seventh face may read "f 1//7 2//7 3//7".
            out = Text(out, std::uint64_t{numbering.Of(entity, f.Vertices[k])} + 1);
            *out++ = '/';
            *out++ = '/';
            out = Text(out, face);
            file.Write(line, static_cast<std::size_t>(out - line));
        }
        file.Write("\n", 1);
    });
    return {static_cast<std::size_t>(face), numbering.Count};
}

TExportCounts WritePly(TReplacingFile& file, const Tentity& entity, const TSelection& faces,
                       const TExportOptions& options) {
    const TNumbering numbering(entity, faces);
    CheckIndexRange(numbering.Count);
    // A face of more corners than a one-byte count holds goes as a fan of triangles.
    std::uint64_t records = 0;
    // Must follow the same rule as the loop that writes the faces, since the header announces this
    // number: a face of 255 corners is one record, one of 300 corners 298.
    faces.ForEach(
        [&](const tface& f) { records += f.Vertices.size() <= 255 ? 1 : f.Vertices.size() - 2; });

    std::string header = "ply\nformat binary_little_endian 1.0\ncomment Written by Polyvane ";
    header += kVersion;
    header += "\nelement vertex " + std::to_string(numbering.Count) +
              "\nproperty float x\nproperty float y\nproperty float z\n";
    // The properties declared here fix the layout of each vertex, so this condition and the one
    // that writes the colour bytes must stay the same.
    if (options.PointColours)
        header += "property uchar red\nproperty uchar green\nproperty uchar blue\n";
    header += "element face " + std::to_string(records) +
              "\nproperty list uchar int vertex_indices\nend_header\n";
    file.Write(header.data(), header.size());

    std::size_t i = 0;
    for (const Tpoint& point : entity.Points) {
        if (numbering.Number[i++] == kUnused) continue;
        // Room for 12 bytes of position and 3 of colour. Without colours only the first 12 are
        // written.
        char vertex[15];
        char* p = Put(vertex, Restored(point, options.Centre));
        if (options.PointColours) {
            *p++ = static_cast<char>(point.Colour.R);
            *p++ = static_cast<char>(point.Colour.G);
            *p++ = static_cast<char>(point.Colour.B);
        }
        file.Write(vertex, static_cast<std::size_t>(p - vertex));
    }
    faces.ForEach([&](const tface& f) {
        const std::size_t n = f.Vertices.size();
        auto index = [&](std::size_t k) { return numbering.Of(entity, f.Vertices[k]); };
        if (n <= 255) {
            // Sized for the largest count that fits one byte; only the part filled is written.
            char record[1 + 4 * 255];
            record[0] = static_cast<char>(n);
            char* p = record + 1;
            for (std::size_t k = 0; k < n; ++k)
                p = Put(p, index(k));
            file.Write(record, static_cast<std::size_t>(p - record));
            return;
        }
        // The same fan as in STL, but as point numbers: one count byte and three 4-byte indices,
        // 13 bytes a triangle.
        for (std::size_t k = 2; k < n; ++k) {
            char record[13];
            record[0] = 3;
            Put(Put(Put(record + 1, index(0)), index(k - 1)), index(k));
            file.Write(record, sizeof record);
        }
    });
    // Counts records, so a face split into a fan counts as its triangles.
    return {static_cast<std::size_t>(records), numbering.Count};
}

} // namespace

std::optional<TMeshFormat> MeshFormatOf(const std::string& fileName) {
    const std::size_t dot = fileName.rfind('.');
    // A slash after the last dot means the dot belongs to a directory, as in "parts.obj/model",
    // and the name has no suffix.
    if (dot == std::string::npos || fileName.find('/', dot) != std::string::npos) return {};
    std::string suffix = fileName.substr(dot + 1);
    // Makes "part.STL" match too. The cast is needed because tolower is undefined for negative
    // char values other than EOF.
    for (char& c : suffix)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (suffix == "stl") return TMeshFormat::Stl;
    if (suffix == "obj") return TMeshFormat::Obj;
    if (suffix == "ply") return TMeshFormat::Ply;
    return {};
}

TExportCounts ExportMesh(const Tentity& entity, const std::string& fileName,
                         const TExportOptions& options) {
    const TSelection faces(entity, options);
    TReplacingFile file(fileName);
    TExportCounts counts;
    switch (options.Format) {
    case TMeshFormat::Stl:
        counts = WriteStl(file, faces, options);
        break;
    case TMeshFormat::Obj:
        counts = WriteObj(file, entity, faces, options);
        break;
    case TMeshFormat::Ply:
        counts = WritePly(file, entity, faces, options);
        break;
    }
    // Reached only when the writer has finished without throwing.
    file.Commit();
    return counts;
}

} // namespace pv
