#include "mesh_reader.h"

#include "line_reader.h"
#include "pair_reader.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace pv {

namespace {

constexpr std::size_t kTypeLimit = 64;              // entity types are short names
constexpr std::size_t kNameLimit = 65536;           // block names as far as they are told apart
constexpr std::uint32_t kPolyfaceVertex = 64 | 128; // VERTEX flags
constexpr std::int32_t kFaceRecord = 128;
constexpr std::int32_t kSplineFit = 8;    // VERTEX: a vertex of the fitted surface
constexpr std::int32_t kSplineFrame = 16; // VERTEX: a control point of the frame
constexpr std::int32_t kSmoothed = 4;     // POLYLINE: a surface has been fitted

// A corner code 10..13, 20..23, 30..33 as corner and axis; false for any other code.
bool CornerOf(std::int32_t code, int& corner, int& axis) {
    if (code < 10 || code > 33 || code % 10 > 3) return false;
    corner = code % 10;
    axis = code / 10 - 1;
    return true;
}

long double& Axis(TPointL& p, int axis) {
    return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
}

constexpr std::size_t kLayerNameLimit = 4096;

// The groups of a record that say its layer and colour.
struct TStyleGroups {
    std::string Layer = "0";
    TColourGroups Colour;
};

class TSectionReader {
public:
    TSectionReader(ByteSource& source, TFaceSink& sink, TMeshStats& stats, TReadProgress* progress,
                   const TPlacementLimits& limits)
        : input_(source, progress), in_(input_.Pairs()), store_(sink, stats, progress, limits) {
        stats.Binary = input_.Binary();
    }

    const std::vector<TLayerEntry>& Layers() { return store_.Layers().Entries(); }

    void Run() {
        if (!NextEntity()) return;
        if (type_ != "SECTION") {
            ReadEntities(store_.ModelSpace(), true);
            return;
        }
        while (!end_) {
            // SECTION: its name is the value of the first group code 2 before the next
            // group code 0.
            std::string name;
            bool named = false;
            ForPairs([&](std::int32_t code) {
                if (code == 2 && !named) {
                    in_.ReadText(name, kTypeLimit);
                    named = true;
                } else {
                    in_.Skip();
                }
            });
            if (name == "ENTITIES") {
                ReadEntities(store_.ModelSpace(), true);
                return; // later sections are not read
            }
            if (name == "BLOCKS")
                ReadBlocks();
            else if (name == "TABLES")
                ReadTables();
            else
                while (!end_ && type_ != "ENDSEC" && type_ != "EOF")
                    SkipEntity();
            // Up to the next section; anything else between sections is passed over.
            while (!end_ && type_ != "SECTION") {
                if (type_ == "EOF") return;
                SkipEntity();
            }
        }
    }

private:
    /// Reads pairs up to the first group code 0; false when the text ends first.
    bool NextEntity() {
        ForPairs([&](std::int32_t) { in_.Skip(); });
        return !end_;
    }

    /// Calls `on(code)` for each pair of the current entity, which reads or skips the value,
    /// up to the next group code 0, whose value becomes the type of the next entity; at the
    /// end of the text, end_ is set.
    template <class F> void ForPairs(F&& on) {
        while (!in_.AtEnd()) {
            const std::int32_t code = in_.ReadCode();
            if (code == 0) {
                in_.ReadText(type_, kTypeLimit);
                return;
            }
            on(code);
        }
        end_ = true;
        type_.clear();
    }

    void SkipEntity() {
        ForPairs([&](std::int32_t) { in_.Skip(); });
    }

    /// Reads a group 8, 62 or 420 into `style`; false for any other code, whose value is
    /// left unread. A colour value that is no integer counts as absent: it is no error.
    bool StyleGroup(std::int32_t code, TStyleGroups& style) {
        if (code == 8) {
            in_.ReadText(style.Layer, kLayerNameLimit);
            return true;
        }
        if (code != 62 && code != 420) return false;
        std::int32_t value = 0;
        if (in_.ReadIntLater().TryGet(value)) style.Colour.Set(code, value);
        return true;
    }

    /// The entity style of what StyleGroup read. The last layer name is remembered, so that
    /// a run of entities on one layer costs one comparison each.
    TEntityStyle StyleOf(const TStyleGroups& groups) {
        if (groups.Layer != lastLayerName_) {
            lastLayerName_ = groups.Layer;
            lastLayer_ = store_.Layers().Use(groups.Layer);
        }
        return {lastLayer_, groups.Colour.Entity()};
    }

    /// The LAYER entries of the TABLES section, up to its ENDSEC.
    void ReadTables() {
        while (!end_ && type_ != "ENDSEC" && type_ != "EOF") {
            if (type_ != "LAYER") {
                SkipEntity();
                continue;
            }
            std::string name;
            bool named = false;
            TColourGroups colour;
            std::int32_t flags = 0;
            ForPairs([&](std::int32_t code) {
                std::int32_t value = 0;
                if (code == 2 && !named) {
                    in_.ReadText(name, kLayerNameLimit);
                    named = true;
                } else if (code == 62 || code == 420) {
                    if (in_.ReadIntLater().TryGet(value)) colour.Set(code, value);
                } else if (code == 70) {
                    if (in_.ReadIntLater().TryGet(value)) flags = value;
                } else {
                    in_.Skip();
                }
            });
            if (named) store_.Layers().AddTableEntry(name, colour, flags);
        }
    }

    void ReadBlocks() {
        while (!end_ && type_ != "ENDSEC" && type_ != "EOF") {
            if (type_ != "BLOCK") {
                SkipEntity();
                continue;
            }
            std::string name;
            TPointL base;
            ForPairs([&](std::int32_t code) {
                int corner, axis;
                if (code == 2 && name.empty()) {
                    ReadName(name);
                } else if (CornerOf(code, corner, axis) && corner == 0) {
                    Axis(base, axis) = in_.ReadRealExtended();
                } else {
                    in_.Skip();
                }
            });
            ReadEntities(store_.Define(name, base), false);
            store_.Finish();
            if (!end_ && type_ == "ENDBLK") SkipEntity();
        }
    }

    /// Reads entities into `out` up to ENDSEC, EOF, ENDBLK (in a block) or the end.
    void ReadEntities(TGeometryOut& out, bool model) {
        while (!end_) {
            if (type_ == "ENDSEC" || type_ == "EOF" || (!model && type_ == "ENDBLK")) return;
            if (type_ == "3DFACE")
                Read3dFace(out, model);
            else if (type_ == "POLYLINE")
                ReadPolyline(out, model);
            else if (type_ == "MESH")
                ReadMesh(out, model);
            else if (type_ == "INSERT")
                ReadInsert(out, model);
            else if (type_ == "ATTRIB" || type_ == "SEQEND")
                SkipEntity(); // they belong to an INSERT or a POLYLINE and give nothing
            else {
                out.Skip(type_);
                SkipEntity();
            }
        }
    }

    /// Reads a block name: as written, up to kNameLimit characters and the whole length.
    void ReadName(std::string& name) {
        const std::uint64_t length = in_.ReadText(name, kNameLimit);
        if (length > kNameLimit) name += '\0' + std::to_string(length);
    }

    /// Reads the group code 67 of an entity of model space: true for paper space.
    bool PaperSpace() { return in_.ReadInt() == 1; }

    void Read3dFace(TGeometryOut& out, bool model) {
        TPointL c[4];
        bool fourth = false, paper = false;
        TLaterInt invisible;
        TStyleGroups style;
        ForPairs([&](std::int32_t code) {
            int corner, axis;
            if (CornerOf(code, corner, axis)) {
                Axis(c[corner], axis) = in_.ReadRealExtended();
                fourth = fourth || corner == 3;
            } else if (code == 67 && model) {
                paper = PaperSpace();
            } else if (code == 70) {
                invisible = in_.ReadIntLater();
            } else if (!StyleGroup(code, style)) {
                in_.Skip();
            }
        });
        if (paper) return out.Skip(kPaperSpace);
        out.BeginEntity();
        out.Style(StyleOf(style));
        TFaceItem face{TFaceSource::Face3d, true, 0, {}};
        // Group 70 marks invisible edges. It changes no face: a value that is no integer
        // hides nothing, and is no error.
        std::int32_t edges = 0;
        if (invisible.TryGet(edges)) face.Hidden = static_cast<std::uint8_t>(edges & 15);
        for (int k = 0; k < 3; ++k)
            face.V[k] = out.Vertex(c[k]);
        // Without any of 13, 23 and 33 the fourth corner repeats the third.
        face.V[3] = fourth ? out.Vertex(c[3]) : face.V[2];
        out.Face(face);
    }

    // The values of a VERTEX that a mesh may use.
    struct TVertexRecord {
        TLaterInt Flags;
        TLaterReal At[3];
        TLaterInt Corners[4]; ///< 71..74
        TColourGroups Colour; ///< a face record's own colour
    };

    TVertexRecord ReadVertex() {
        TVertexRecord v;
        ForPairs([&](std::int32_t code) {
            int corner, axis;
            if (code == 70)
                v.Flags = in_.ReadIntLater();
            else if (CornerOf(code, corner, axis) && corner == 0)
                v.At[axis] = in_.ReadRealLater();
            else if (code >= 71 && code <= 74)
                v.Corners[code - 71] = in_.ReadIntLater();
            else if (code == 62 || code == 420) {
                std::int32_t value = 0;
                if (in_.ReadIntLater().TryGet(value)) v.Colour.Set(code, value);
            } else
                in_.Skip();
        });
        return v;
    }

    static TPointL PointOf(TVertexRecord& v) {
        return {v.At[0].Get(), v.At[1].Get(), v.At[2].Get()};
    }

    /// Passes over the VERTEX records and the SEQEND of a POLYLINE.
    void SkipVertices() {
        while (!end_ && type_ == "VERTEX")
            SkipEntity();
        if (!end_ && type_ == "SEQEND") SkipEntity();
    }

    void ReadPolyline(TGeometryOut& out, bool model) {
        TLaterInt flagsText, counts[4]; // 71..74
        bool paper = false;
        TStyleGroups style;
        ForPairs([&](std::int32_t code) {
            if (code == 70)
                flagsText = in_.ReadIntLater();
            else if (code >= 71 && code <= 74)
                counts[code - 71] = in_.ReadIntLater();
            else if (code == 67 && model)
                paper = PaperSpace();
            else if (!StyleGroup(code, style))
                in_.Skip();
        });
        const std::int32_t flags = flagsText.Get();
        const bool polyface = (flags & 64) != 0;
        const bool polygon = !polyface && (flags & 16) != 0;
        if (!polyface && !polygon) {
            out.Skip("POLYLINE");
            return SkipVertices();
        }
        if (paper) {
            out.Skip(kPaperSpace);
            return SkipVertices();
        }
        out.BeginEntity();
        const TEntityStyle entityStyle = StyleOf(style);
        out.Style(entityStyle);
        if (polyface)
            ReadPolyfaceVertices(out, entityStyle);
        else
            ReadPolygonMesh(out, flags, counts);
        if (!end_ && type_ == "SEQEND") SkipEntity();
    }

    /// A face record with a colour of its own (1..255 or a true colour) has it; the others
    /// have the mesh's, `style`.
    void ReadPolyfaceVertices(TGeometryOut& out, const TEntityStyle& style) {
        std::uint64_t vertices = 0;
        TEntityStyle current = style;
        while (!end_ && type_ == "VERTEX") {
            TVertexRecord v = ReadVertex();
            const std::int32_t flags = v.Flags.Get();
            if ((flags & kPolyfaceVertex) == kPolyfaceVertex) {
                out.Vertex(PointOf(v));
                ++vertices;
                continue;
            }
            if ((flags & kFaceRecord) == 0) continue;
            // A face record: the vertices numbered by 71..74, zeros and absent ones left out;
            // a negative number hides the edge from its vertex to the next one.
            std::uint64_t corner[4];
            bool negative[4] = {};
            int n = 0;
            bool past = false;
            for (const TLaterInt& c : v.Corners) {
                const std::int64_t number = c.Get();
                if (number == 0) continue;
                const std::uint64_t magnitude =
                    static_cast<std::uint64_t>(number < 0 ? -number : number);
                past = past || magnitude > vertices;
                negative[n] = number < 0;
                corner[n++] = magnitude;
            }
            if (n < 3) {
                out.Skip(kEdgeRecord);
            } else if (past) {
                out.Skip(kIndexPastVertices);
            } else {
                TFaceItem face{TFaceSource::Polyface, n == 4, 0, {}};
                const auto at = [&](int k) { return static_cast<std::uint32_t>(corner[k] - 1); };
                const auto hides = [&](int k, int bit) { return negative[k] ? 1 << bit : 0; };
                if (n == 4) {
                    face.V[0] = at(0), face.V[1] = at(1), face.V[2] = at(2), face.V[3] = at(3);
                    face.Hidden = static_cast<std::uint8_t>(hides(0, 0) | hides(1, 1) |
                                                            hides(2, 2) | hides(3, 3));
                } else { // like a 3DFACE whose fourth corner repeats the third
                    face.V[0] = at(2), face.V[1] = at(1), face.V[2] = at(0);
                    // The edges (c2, c1), (c1, c0), (c0, c2) start at c1, c0 and c2.
                    face.Hidden =
                        static_cast<std::uint8_t>(hides(1, 0) | hides(0, 1) | hides(2, 2));
                }
                TEntityStyle own = style;
                if (const TColourSpec c = v.Colour.FaceRecord(); c.Kind == TColourSpec::Own)
                    own.Colour = c;
                if (own != current) {
                    current = own;
                    out.Style(own);
                }
                out.Face(face);
            }
        }
    }

    // The points of a polygon mesh's VERTEX records of one kind, in order, as far as a grid
    // of `Cap` vertices can use them. A coordinate that overflows is an error only when its
    // point is used.
    struct TGridPoints {
        std::uint64_t Cap = 0;
        std::uint64_t Count = 0; ///< records, also those past Cap
        std::vector<TPointL> Points;
        std::size_t FirstOverflow = SIZE_MAX;

        void Add(TVertexRecord& v) {
            ++Count;
            if (Points.size() >= Cap) return;
            TPointL p;
            try {
                p = PointOf(v);
            } catch (const FloatOverflow&) {
                FirstOverflow = std::min(FirstOverflow, Points.size());
            }
            Points.push_back(p);
        }
    };

    /// The product of two counts of a POLYLINE, as far as they are integers above 0; else 0.
    static std::uint64_t GridSize(const TLaterInt& m, const TLaterInt& n) {
        std::int32_t rows = 0, columns = 0;
        if (!m.TryGet(rows) || !n.TryGet(columns) || rows <= 0 || columns <= 0) return 0;
        return static_cast<std::uint64_t>(rows) * static_cast<std::uint64_t>(columns);
    }

    /// A polygon mesh: the grid is M x N vertices, v(i, j) being its vertex i * N + j. A mesh
    /// that its writer smoothed (POLYLINE flag 4) holds the fitted surface (VERTEX bit 8),
    /// 73 x 74 records, besides the control frame (bit 16): when exactly 73 x 74 records (both
    /// above 0) have bit 8, the grid is those with M = 73, N = 74; otherwise it is the records
    /// with neither bit, M = 71, N = 72. Records past M x N are left out.
    void ReadPolygonMesh(TGeometryOut& out, std::int32_t flags, const TLaterInt (&counts)[4]) {
        const bool smoothed = (flags & kSmoothed) != 0;
        TGridPoints fitted, plain;
        fitted.Cap = smoothed ? GridSize(counts[2], counts[3]) : 0;
        plain.Cap = GridSize(counts[0], counts[1]);
        while (!end_ && type_ == "VERTEX") {
            TVertexRecord v = ReadVertex();
            const std::int32_t vertexFlags = v.Flags.Get();
            if ((vertexFlags & kSplineFit) != 0)
                fitted.Add(v);
            else if ((vertexFlags & kSplineFrame) == 0)
                plain.Add(v);
        }
        bool smooth = false;
        std::int64_t rows = 0, columns = 0;
        if (smoothed && fitted.Count > 0) {
            rows = counts[2].Get();
            columns = counts[3].Get();
            smooth = rows > 0 && columns > 0 &&
                     static_cast<std::uint64_t>(rows * columns) == fitted.Count;
        }
        if (!smooth) {
            rows = std::max(counts[0].Get(), 0);
            columns = std::max(counts[1].Get(), 0);
        }
        const TGridPoints& grid = smooth ? fitted : plain;
        const std::int64_t have = static_cast<std::int64_t>(grid.Points.size());
        if (grid.FirstOverflow < grid.Points.size()) throw FloatOverflow();
        for (const TPointL& p : grid.Points)
            out.Vertex(p);
        // Cell (i, j) has the corners v(i, j), v(i + 1, j), v(i + 1, j + 1), v(i, j + 1),
        // v(i, j) being vertex i * N + j; closed directions wrap around.
        const bool closedM = (flags & 1) != 0, closedN = (flags & 32) != 0;
        const std::int64_t cellRows = rows == 0 ? 0 : closedM ? rows : rows - 1;
        const std::int64_t cellColumns = columns == 0 ? 0 : closedN ? columns : columns - 1;
        std::uint64_t built = 0;
        // No cell of a row at or past have / N, nor of a column at or past have, has all its
        // corners: the loops stop there, whatever M and N say.
        const std::int64_t lastRow = std::min(cellRows, columns == 0 ? 0 : have / columns + 1);
        const std::int64_t lastColumn = std::min(cellColumns, have);
        for (std::int64_t i = 0; i < lastRow; ++i)
            for (std::int64_t j = 0; j < lastColumn; ++j) {
                const std::int64_t i1 = (i + 1) % rows, j1 = (j + 1) % columns;
                const std::int64_t c[4] = {i * columns + j, i1 * columns + j, i1 * columns + j1,
                                           i * columns + j1};
                if (*std::max_element(c, c + 4) >= have) continue;
                out.Face({TFaceSource::PolygonMesh,
                          true,
                          0,
                          {static_cast<std::uint32_t>(c[0]), static_cast<std::uint32_t>(c[1]),
                           static_cast<std::uint32_t>(c[2]), static_cast<std::uint32_t>(c[3])}});
                ++built;
            }
        const std::uint64_t cells =
            static_cast<std::uint64_t>(cellRows) * static_cast<std::uint64_t>(cellColumns);
        if (cells > built) out.Skip(kCellWithoutCorner, cells - built);
    }

    void ReadMesh(TGeometryOut& out, bool model) {
        bool paper = false, cage = false;
        bool haveVertexCount = false, haveFaceListSize = false;
        std::int64_t vertexCount = 0, faceListSize = 0;
        std::vector<TPointL> vertices;
        std::vector<std::int32_t> faceList;
        bool vertexOpen = false; // a 10 began a vertex that 20 and 30 complete
        TStyleGroups style;
        ForPairs([&](std::int32_t code) {
            int corner, axis;
            if (code == 67 && model) {
                paper = PaperSpace();
            } else if (!cage && (code == 8 || code == 62 || code == 420)) {
                StyleGroup(code, style);
            } else if (code == 100 && !cage) {
                std::string marker;
                in_.ReadText(marker, 16);
                cage = marker == "AcDbSubDMesh";
            } else if (!cage) { // NOLINT(bugprone-branch-clone): must come before the codes below
                in_.Skip();     // before the marker, a 92 is the size of proxy graphics
            } else if (code == 92 && !haveVertexCount) {
                vertexCount = in_.ReadInt();
                haveVertexCount = true;
            } else if (CornerOf(code, corner, axis) && corner == 0 && haveVertexCount &&
                       !haveFaceListSize) {
                if (axis == 0) {
                    vertexOpen = static_cast<std::int64_t>(vertices.size()) < vertexCount;
                    if (vertexOpen) vertices.push_back({});
                }
                if (vertexOpen)
                    Axis(vertices.back(), axis) = in_.ReadRealExtended();
                else
                    in_.Skip();
            } else if (code == 93 && !haveFaceListSize) {
                faceListSize = in_.ReadInt();
                haveFaceListSize = true;
            } else if (code == 90 && haveFaceListSize &&
                       static_cast<std::int64_t>(faceList.size()) < faceListSize) {
                faceList.push_back(in_.ReadInt());
            } else {
                in_.Skip();
            }
        });
        if (paper) return out.Skip(kPaperSpace);
        out.BeginEntity();
        out.Style(StyleOf(style));
        for (const TPointL& p : vertices)
            out.Vertex(p);
        // Each face: its corner count, then that many vertex numbers from 0. A face of n
        // corners gives n - 2 triangles (v[n-1], v[k+1], v[k]) for k = n-3 down to 0, whose
        // edges from v[n-1] are inside the face but for the first and the last triangle's.
        for (std::size_t i = 0; i < faceList.size();) {
            const std::int64_t declared = faceList[i++];
            const std::size_t n = static_cast<std::size_t>(std::clamp<std::int64_t>(
                declared, 0, static_cast<std::int64_t>(faceList.size() - i)));
            const std::int32_t* v = faceList.data() + i;
            i += n;
            if (n < 3) {
                out.Skip(kEdgeRecord);
                continue;
            }
            const bool past = std::any_of(v, v + n, [&](std::int32_t k) {
                return k < 0 || static_cast<std::size_t>(k) >= vertices.size();
            });
            if (past) {
                out.Skip(kIndexPastVertices);
                continue;
            }
            for (std::size_t k = n - 2; k-- > 0;)
                out.Face(
                    {TFaceSource::Mesh,
                     false,
                     static_cast<std::uint8_t>((k + 3 != n ? 1 : 0) | (k != 0 ? 4 : 0)),
                     {static_cast<std::uint32_t>(v[n - 1]), static_cast<std::uint32_t>(v[k + 1]),
                      static_cast<std::uint32_t>(v[k]), 0}});
        }
    }

    void ReadInsert(TGeometryOut& out, bool model) {
        TInsert insert;
        bool paper = false, named = false;
        TStyleGroups style;
        ForPairs([&](std::int32_t code) {
            int corner, axis;
            if (StyleGroup(code, style)) return;
            switch (code) {
            case 2:
                if (!named)
                    ReadName(insert.Block);
                else
                    in_.Skip();
                named = true;
                return;
            case 41:
            case 42:
            case 43:
                Axis(insert.Scale, code - 41) = in_.ReadRealExtended();
                return;
            case 50:
                insert.Rotation = in_.ReadRealExtended();
                return;
            case 44:
                insert.ColumnSpacing = in_.ReadRealExtended();
                return;
            case 45:
                insert.RowSpacing = in_.ReadRealExtended();
                return;
            case 70:
                insert.Columns = in_.ReadInt();
                return;
            case 71:
                insert.Rows = in_.ReadInt();
                return;
            case 210:
            case 220:
            case 230:
                Axis(insert.Extrusion, code / 10 - 21) = in_.ReadRealExtended();
                return;
            case 67:
                if (model) {
                    paper = PaperSpace();
                    return;
                }
                break;
            default:
                if (CornerOf(code, corner, axis) && corner == 0) {
                    Axis(insert.At, axis) = in_.ReadRealExtended();
                    return;
                }
                break;
            }
            in_.Skip();
        });
        if (paper) return out.Skip(kPaperSpace);
        insert.Style = StyleOf(style);
        out.Insert(insert);
    }

    TDxfPairs input_;
    TPairReader in_; ///< a copy of input_.Pairs(), at hand
    TBlockStore store_;
    std::string type_; ///< the type of the entity whose pairs come next
    bool end_ = false; ///< the text has ended
    std::string lastLayerName_ = "0";
    std::uint32_t lastLayer_ = TLayerList::kZero;
};

} // namespace

void ReadAllMeshes(ByteSource& source, TFaceSink& sink, TMeshStats& stats, TReadProgress* progress,
                   const TPlacementLimits& limits) {
    TSectionReader reader(source, sink, stats, progress, limits);
    try {
        reader.Run();
    } catch (...) {
        stats.Layers = reader.Layers();
        throw;
    }
    stats.Layers = reader.Layers();
}

} // namespace pv
