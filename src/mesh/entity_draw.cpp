// Drawing of an entity in the current GL context.
//
// Under smooth shading, faces with three corners, which is every face a DXF file gives, are
// sent from client-side vertex arrays; every other face is sent as its own GL_POLYGON in
// immediate mode, in list order, so the depth test sees the faces in the same order either
// way. The arrays give the very pixels that one GL_POLYGON per face gives (the
// frame-comparison tests hold the two side by side):
// - a polygon is split into triangles from its second corner on, so a three-cornered face
//   reaches the rasterizer as corners 1, 2, 0, and the arrays list its corners in that order;
// - glColor3ub makes each component c / 255.0f, and the arrays carry those very floats.
// Flat shading would colour an array triangle by another corner than the polygon's first
// (with the first-vertex convention), so outside smooth shading every face is its own polygon.
//
// Only the shape of the arrays is kept between frames: which faces form runs of three-cornered
// faces and which point each corner uses. It is rebuilt when the entity's Revision(), face
// count or point count changes, or when a face is found to have other corners. Normals,
// colours and positions are copied from the mesh in every frame, so direct writes
// (Tpoint::SetCoords, Tpoint::SetColour, a vertex's Normal, a point's x, y, z) show in the
// next frame without telling the entity.
//
// What GL would certainly throw away is not sent at all, so that large meshes draw fast:
// - faces that GL culls (they run clockwise in the window and nothing clips them);
// - in solid mode, faces that cover no pixel centre: GL makes no fragment for them;
// - in point mode, a corner that a face GL keeps has already drawn. A point drawn again by a
//   later face that shares it lands on the same pixel at the same depth, where the depth test
//   (GL_LESS, with a depth buffer) rejects it; so faces that GL certainly keeps send their
//   corners as GL_POINTS, less the ones already sent by such a face.
// Every other face goes to GL as a triangle, in its place in the list, for GL to decide.
// "Certainly" rests on a bound of the error of GL's own single-precision arithmetic, worked out
// per point (ProjectPoints) and carried to each face (FateOf), and on GL state that the scene
// sets: where that state differs, the shortcut that rests on it stands aside.
#include "mesh.h"

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace pv {

namespace {

struct TArrayVertex {
    float Colour[3];
    float Normal[3];
    float Position[3];
};

/// A stretch of consecutive faces, drawn from the arrays or one by one.
struct TFaceRun {
    std::size_t FirstFace = 0;
    std::size_t FaceCount = 0;
    bool Triangles = false;      ///< every face has three corners: drawn from the arrays
    std::size_t FirstCorner = 0; ///< where its corners start in Corners (Triangles only)
};

/// A piece of one frame's drawing, in list order.
struct TSegment {
    enum TKind { Polygons, Triangles, Points } Kind;
    std::size_t First = 0; ///< a face of the entity, a vertex of Vertices or of PointBatch
    std::size_t Count = 0;
};

/// A point's place in the window as GL will compute it, within Error pixels on both axes;
/// Error is infinite where the point may lie outside the view volume, where GL clips.
struct TWindowPoint {
    float X, Y, Error;
};

/// How GL treats a three-cornered face, as far as this code can be certain.
struct TFaceFate {
    enum TFacing { Kept, Culled, Unsure } Facing = Unsure;
    bool Empty = false; ///< filled, it certainly covers no pixel centre: GL makes no fragment
};

/// What may be left out of a frame: each rests on GL state checked in Tentity::Draw.
struct TSavings {
    bool CulledFaces = false;    ///< faces that GL certainly culls
    bool EmptyFaces = false;     ///< filled faces that certainly cover no pixel centre
    bool RepeatedPoints = false; ///< in point mode, kept faces' points drawn once each
    bool Any() const { return CulledFaces || EmptyFaces || RepeatedPoints; }
};

struct TDrawCache {
    // The shape, kept while the entity's revision and face and point counts stay the same.
    bool Built = false;
    std::uint64_t Revision = 0;
    std::size_t FaceCount = 0;
    std::size_t PointCount = 0;
    std::vector<TFaceRun> Runs;
    std::vector<std::uint32_t> Corners; ///< per corner, in the arrays' order: its point in Used
    std::vector<const Tpoint*> Used;    ///< the entity's points, then any other point of a corner

    // One frame.
    std::vector<TWindowPoint> Window;     ///< per point of Used, when anything is left out
    std::vector<std::uint8_t> Sent;       ///< per point of Used: sent by a face that GL keeps
    std::vector<TArrayVertex> Vertices;   ///< triangles: three per face, corners 1, 2, 0
    std::vector<TArrayVertex> PointBatch; ///< corners sent as GL_POINTS
    std::vector<TSegment> Segments;
};

const std::array<float, 256>& ColourTable() {
    static const std::array<float, 256> table = [] {
        std::array<float, 256> t{};
        for (std::size_t i = 0; i < t.size(); ++i)
            t[i] = static_cast<float>(i) / 255.0f;
        return t;
    }();
    return table;
}

/// Numbers the points: Used lists the entity's points in list order, then any point that a
/// corner uses from elsewhere. The list keeps its points in a few blocks of consecutive slots,
/// so a corner's point is found by address, without hashing every corner.
class TPointNumbers {
public:
    TPointNumbers(const Tentity& entity, std::vector<const Tpoint*>& used) : used_(used) {
        used_.clear();
        used_.reserve(entity.Points.size());
        for (const Tpoint& p : entity.Points) {
            if (blocks_.empty() || blocks_.back().Begin + blocks_.back().Count != &p)
                blocks_.push_back({&p, 0, used_.size()});
            ++blocks_.back().Count;
            used_.push_back(&p);
        }
        std::sort(blocks_.begin(), blocks_.end(), [](const TBlock& a, const TBlock& b) {
            return std::less<const Tpoint*>{}(a.Begin, b.Begin);
        });
    }

    std::uint32_t operator()(const Tpoint* p) {
        const std::less<const Tpoint*> before;
        auto block =
            std::upper_bound(blocks_.begin(), blocks_.end(), p,
                             [&](const Tpoint* q, const TBlock& b) { return before(q, b.Begin); });
        if (block != blocks_.begin()) {
            --block;
            if (before(p, block->Begin + block->Count)) {
                const std::size_t i =
                    block->FirstIndex + static_cast<std::size_t>(p - block->Begin);
                if (used_[i] == p) return static_cast<std::uint32_t>(i);
            }
        }
        const auto [at, added] = strays_.try_emplace(p, static_cast<std::uint32_t>(used_.size()));
        if (added) used_.push_back(p);
        return at->second;
    }

private:
    struct TBlock {
        const Tpoint* Begin;
        std::size_t Count;
        std::size_t FirstIndex;
    };
    std::vector<const Tpoint*>& used_;
    std::vector<TBlock> blocks_;
    std::unordered_map<const Tpoint*, std::uint32_t> strays_;
};

void BuildShape(const Tentity& entity, TDrawCache& cache) {
    cache.Runs.clear();
    cache.Corners.clear();
    TPointNumbers number(entity, cache.Used);
    std::size_t index = 0;
    for (const tface& f : entity.Faces) {
        const bool triangle = f.Vertices.size() == 3;
        if (cache.Runs.empty() || cache.Runs.back().Triangles != triangle)
            cache.Runs.push_back({index, 0, triangle, cache.Corners.size()});
        ++cache.Runs.back().FaceCount;
        if (triangle)
            for (std::size_t k : {1, 2, 0})
                cache.Corners.push_back(number(f.Vertices[k].Point));
        ++index;
    }
    cache.Vertices.resize(cache.Corners.size());
    cache.Revision = entity.Revision();
    cache.FaceCount = entity.Faces.size();
    cache.PointCount = entity.Points.size();
    cache.Built = true;
}

// --- What GL certainly keeps or throws away ---------------------------------------------------

bool NoClipPlanes() {
    for (GLenum plane : {GL_CLIP_PLANE0, GL_CLIP_PLANE1, GL_CLIP_PLANE2, GL_CLIP_PLANE3,
                         GL_CLIP_PLANE4, GL_CLIP_PLANE5})
        if (glIsEnabled(plane)) return false;
    return true;
}

/// True when GL culls exactly the faces that run clockwise in the window and clips only at
/// the view volume.
bool CullingAsScene() {
    GLint cullMode = 0, frontFace = 0;
    glGetIntegerv(GL_CULL_FACE_MODE, &cullMode);
    glGetIntegerv(GL_FRONT_FACE, &frontFace);
    return glIsEnabled(GL_CULL_FACE) && cullMode == GL_BACK && frontFace == GL_CCW &&
           NoClipPlanes();
}

/// True when, besides, the depth test rejects a point drawn again at the same place and a
/// corner drawn as a point looks as it does when its polygon is drawn in point mode. Smooth
/// shading is checked by the caller.
bool RepeatedPointsRejected() {
    GLint depthFunc = 0, depthBits = 0;
    GLboolean depthMask = GL_FALSE, edgeFlag = GL_FALSE;
    GLfloat pointSize = 0, twoSide = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
    glGetIntegerv(GL_DEPTH_BITS, &depthBits); // without a depth buffer every point is drawn
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    glGetBooleanv(GL_EDGE_FLAG, &edgeFlag); // point mode leaves out corners without it
    glGetFloatv(GL_POINT_SIZE, &pointSize);
    glGetFloatv(GL_LIGHT_MODEL_TWO_SIDE, &twoSide);
    return glIsEnabled(GL_DEPTH_TEST) && depthFunc == GL_LESS && depthMask == GL_TRUE &&
           depthBits > 0 && edgeFlag == GL_TRUE && pointSize == 1.0f && twoSide == 0.0f &&
           !glIsEnabled(GL_POINT_SMOOTH) && !glIsEnabled(GL_POLYGON_OFFSET_POINT) &&
           !glIsEnabled(GL_STENCIL_TEST) && !glIsEnabled(GL_ALPHA_TEST);
}

/// True when a filled polygon makes fragments only where it covers a pixel centre and GL
/// clips only at the view volume: no polygon smoothing, no multisampling (which GL before 1.3
/// does not report, so there nothing is left out), no user clip planes.
bool OnlyCentresSampled() {
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    int major = 0, minor = 0;
    if (version == nullptr || std::sscanf(version, "%d.%d", &major, &minor) != 2 ||
        major * 100 + minor < 103)
        return false;
    GLint sampleBuffers = -1;
    glGetIntegerv(GL_SAMPLE_BUFFERS, &sampleBuffers);
    return sampleBuffers == 0 && !glIsEnabled(GL_POLYGON_SMOOTH) && NoClipPlanes();
}

// How far GL's numbers may lie from the exact ones. GL holds its matrices, positions and
// window coordinates in single precision, each operation rounding with a relative error of at
// most 2^-24, in any order of summation, with or without fused multiply-add:
// - a clip coordinate is a sum of four products of the projection times the model-view
//   matrix times the point, whether GL first multiplies the matrices or first takes the point
//   to eye space; either way it errs by less than 8 * 2^-24 times the sum of the absolute
//   values of all the products (taken here twice);
// - the division by w and the viewport's scale round three times more, its translation once
//   more, by at most 2^-24 of the largest window coordinate there can be (taken twice);
// - the rasterizer may snap window positions to a grid of 1/256 pixel before it finds the
//   facing of a triangle and the pixel centres it covers (half a step at most; the allowance
//   is a whole step), and it may compute the facing, a cross product of window-coordinate
//   differences, in floating point (five roundings at most).
constexpr double kUnit = 0x1p-24;                   // single precision's unit roundoff
constexpr double kClipError = 16 * kUnit + 0x1p-40; // per unit of the absolute products
constexpr double kSnap = 0x1p-8;                    // pixels
constexpr double kOwnError = 0x1p-40;               // this code's double arithmetic, relative

/// Window coordinates of every point of Used under the current matrices and viewport, each
/// with a bound of GL's error, and whether GL certainly finds the point inside the view
/// volume.
void ProjectPoints(TDrawCache& cache) {
    std::array<double, 16> mv{}, pr{};
    std::array<GLint, 4> viewport{};
    std::array<GLint, 2> maxViewport{};
    glGetDoublev(GL_MODELVIEW_MATRIX, mv.data()); // GL's single-precision values, exactly
    glGetDoublev(GL_PROJECTION_MATRIX, pr.data());
    glGetIntegerv(GL_VIEWPORT, viewport.data());
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, maxViewport.data());
    std::array<double, 16> m{}, a{}; // pr * mv and |pr| * |mv|, column-major
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k) {
                m[c * 4 + r] += pr[k * 4 + r] * mv[c * 4 + k];
                a[c * 4 + r] += std::abs(pr[k * 4 + r]) * std::abs(mv[c * 4 + k]);
            }

    const double halfW = viewport[2] / 2.0, halfH = viewport[3] / 2.0;
    const double centreX = viewport[0] + halfW, centreY = viewport[1] + halfH;
    // No window coordinate that GL computes for a point inside the view volume is larger,
    // whichever way up the framebuffer is stored.
    const double coordinateLimit = std::abs(viewport[0]) + std::abs(viewport[1]) + viewport[2] +
                                   viewport[3] + 2.0 * std::max(maxViewport[0], maxViewport[1]);
    const double fixedError = (2 * kUnit + kOwnError) * coordinateLimit + kSnap;

    cache.Window.resize(cache.Used.size());
    for (std::size_t i = 0; i < cache.Used.size(); ++i) {
        const Tpoint& p = *cache.Used[i];
        const double x = p.x, y = p.y, z = p.z;
        const double ax = std::abs(x), ay = std::abs(y), az = std::abs(z);
        const double cx = m[0] * x + m[4] * y + m[8] * z + m[12];
        const double cy = m[1] * x + m[5] * y + m[9] * z + m[13];
        const double cz = m[2] * x + m[6] * y + m[10] * z + m[14];
        const double cw = m[3] * x + m[7] * y + m[11] * z + m[15];
        const double ex = kClipError * (a[0] * ax + a[4] * ay + a[8] * az + a[12]);
        const double ey = kClipError * (a[1] * ax + a[5] * ay + a[9] * az + a[13]);
        const double ez = kClipError * (a[2] * ax + a[6] * ay + a[10] * az + a[14]);
        const double ew = kClipError * (a[3] * ax + a[7] * ay + a[11] * az + a[15]);
        // GL's w is at least wLow, and its x, y and z certainly lie within -w..w.
        const double wLow = cw - ew;
        TWindowPoint& out = cache.Window[i];
        if (!(wLow > 0 && std::abs(cx) + ex < wLow && std::abs(cy) + ey < wLow &&
              std::abs(cz) + ez < wLow)) {
            out = {0, 0, std::numeric_limits<float>::infinity()};
            continue;
        }
        const double inverseW = 1 / cw, inverseLow = 1 / wLow;
        const double nx = cx * inverseW, ny = cy * inverseW;
        // |GL's x / w - cx / cw| <= (ex + |nx| ew) / (cw - ew); likewise for y.
        const double dx = (ex + std::abs(nx) * ew) * inverseLow;
        const double dy = (ey + std::abs(ny) * ew) * inverseLow;
        const double windowX = centreX + nx * halfW, windowY = centreY + ny * halfH;
        // Kept in single precision, the place moves by 2^-24 of itself at most; the error is
        // rounded up.
        const double error = std::max(halfW * dx + 4 * kUnit * halfW * (std::abs(nx) + dx),
                                      halfH * dy + 4 * kUnit * halfH * (std::abs(ny) + dy)) +
                             fixedError + kUnit * std::max(std::abs(windowX), std::abs(windowY));
        out = {static_cast<float>(windowX), static_cast<float>(windowY),
               static_cast<float>(error * (1 + 0x1p-20))};
    }
}

/// The largest integer not above `v`, for |v| < 2^62.
std::int64_t Floor(double v) {
    const auto i = static_cast<std::int64_t>(v);
    return static_cast<double>(i) > v ? i - 1 : i;
}

/// How GL treats the three-cornered face whose corners start at `first` in Corners, as far
/// as `savings` ask. Nothing is certain when a corner may lie outside the view volume.
TFaceFate FateOf(const TDrawCache& cache, std::size_t first, TSavings savings) {
    const TWindowPoint& a = cache.Window[cache.Corners[first]];
    const TWindowPoint& b = cache.Window[cache.Corners[first + 1]];
    const TWindowPoint& c = cache.Window[cache.Corners[first + 2]];
    const double e = std::max({a.Error, b.Error, c.Error});
    if (std::isinf(e)) return {};
    TFaceFate fate;
    if (savings.EmptyFaces) {
        // Pixel centres lie at half-integer window coordinates. None inside the corners' box,
        // widened by e, means none inside the triangle that GL fills.
        const auto noCentreWithin = [e](double low, double high) {
            return Floor(high + e - 0.5) < -Floor(0.5 - low + e); // floor < ceil(low - e - 0.5)
        };
        fate.Empty = noCentreWithin(std::min({a.X, b.X, c.X}), std::max({a.X, b.X, c.X})) ||
                     noCentreWithin(std::min({a.Y, b.Y, c.Y}), std::max({a.Y, b.Y, c.Y}));
        if (fate.Empty) return fate;
    }
    // The sign of the area in the window decides the facing, unless GL's errors could change
    // that sign. Differences of two floats are exact in double precision.
    const double ex = double{b.X} - a.X, ey = double{b.Y} - a.Y;
    const double fx = double{c.X} - a.X, fy = double{c.Y} - a.Y;
    const double gx = double{c.X} - b.X, gy = double{c.Y} - b.Y;
    const double area = ex * fy - ey * fx; // twice the area, positive when counter-clockwise
    // With every coordinate off by at most e, an edge is off by at most 2e on each axis; so
    // the cross product of two edges, whichever corner GL starts from, moves by at most
    // 4 e L + 8 e^2 (L the longest edge, |dx| + |dy|), and GL's rounding of it by at most
    // 5 * 2^-24 (L + 4e)^2.
    const double longest = std::max(
        {std::abs(ex) + std::abs(ey), std::abs(fx) + std::abs(fy), std::abs(gx) + std::abs(gy)});
    const double reach = longest + 4 * e;
    const double margin =
        4 * e * longest + 8 * e * e + 5 * kUnit * reach * reach + kOwnError * longest * longest;
    if (area > margin) fate.Facing = TFaceFate::Kept;
    if (area < -margin) fate.Facing = TFaceFate::Culled;
    return fate;
}

// --- One frame ----------------------------------------------------------------------------------

void Append(std::vector<TSegment>& segments, TSegment::TKind kind, std::size_t first,
            std::size_t count) {
    if (count == 0) return;
    TSegment* last = segments.empty() ? nullptr : &segments.back();
    if (last != nullptr && last->Kind == kind && last->First + last->Count == first)
        last->Count += count;
    else
        segments.push_back({kind, first, count});
}

/// Lays out the frame's drawing in list order, with the normals, colours and positions of
/// the mesh as they are now. False when a face no longer fits the shape (its corner count or
/// the point of a corner changed).
bool PlanFrame(const Tentity& entity, TDrawCache& cache, TSavings savings) {
    const auto& colours = ColourTable();
    cache.Segments.clear();
    cache.PointBatch.clear();
    if (savings.RepeatedPoints) cache.Sent.assign(cache.Used.size(), 0);
    std::size_t written = 0;
    for (const TFaceRun& run : cache.Runs) {
        if (!run.Triangles) {
            Append(cache.Segments, TSegment::Polygons, run.FirstFace, run.FaceCount);
            continue;
        }
        std::size_t corner = run.FirstCorner;
        for (std::size_t i = run.FirstFace; i < run.FirstFace + run.FaceCount; ++i, corner += 3) {
            const TFaceFate fate = savings.Any() ? FateOf(cache, corner, savings) : TFaceFate{};
            if ((savings.CulledFaces && fate.Facing == TFaceFate::Culled) ||
                (savings.EmptyFaces && fate.Empty))
                continue;
            const tface& f = entity.Faces[i];
            if (f.Vertices.size() != 3) return false;
            const bool asPoints = savings.RepeatedPoints && fate.Facing == TFaceFate::Kept;
            const std::size_t pointsBefore = cache.PointBatch.size();
            std::size_t at = corner;
            for (std::size_t k : {1, 2, 0}) {
                const Tvertex& v = f.Vertices[k];
                const Tpoint& p = *v.Point;
                const std::uint32_t index = cache.Corners[at++];
                if (cache.Used[index] != &p) return false;
                const TArrayVertex vertex{
                    {colours[p.Colour.R], colours[p.Colour.G], colours[p.Colour.B]},
                    {v.Normal.x, v.Normal.y, v.Normal.z},
                    {p.x, p.y, p.z}};
                if (!asPoints) {
                    cache.Vertices[written++] = vertex;
                } else if (!cache.Sent[index]) {
                    cache.Sent[index] = 1;
                    cache.PointBatch.push_back(vertex);
                }
            }
            if (asPoints)
                Append(cache.Segments, TSegment::Points, pointsBefore,
                       cache.PointBatch.size() - pointsBefore);
            else
                Append(cache.Segments, TSegment::Triangles, written - 3, 3);
        }
    }
    return true;
}

/// The shape kept or rebuilt, the window positions worked out when they are needed, and the
/// frame laid out.
TDrawCache& PrepareFrame(const Tentity& entity, TSavings savings) {
    auto cache = std::static_pointer_cast<TDrawCache>(entity.DrawCache);
    if (!cache) {
        cache = std::make_shared<TDrawCache>();
        entity.DrawCache = cache;
    }
    if (!cache->Built || cache->Revision != entity.Revision() ||
        cache->FaceCount != entity.Faces.size() || cache->PointCount != entity.Points.size())
        BuildShape(entity, *cache);
    if (savings.Any()) ProjectPoints(*cache);
    if (!PlanFrame(entity, *cache, savings)) {
        // A face was given other corners behind the entity's back: the new shape fits.
        BuildShape(entity, *cache);
        if (savings.Any()) ProjectPoints(*cache);
        PlanFrame(entity, *cache, savings);
    }
    return *cache;
}

/// The colour, normal and vertex arrays enabled for the life of the object; afterwards GL
/// holds no pointer into the cache and the three arrays are off again.
class TClientArrays {
public:
    TClientArrays() {
        glEnableClientState(GL_COLOR_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glEnableClientState(GL_VERTEX_ARRAY);
    }
    TClientArrays(const TClientArrays&) = delete;
    TClientArrays& operator=(const TClientArrays&) = delete;
    ~TClientArrays() {
        glColorPointer(4, GL_FLOAT, 0, nullptr);
        glNormalPointer(GL_FLOAT, 0, nullptr);
        glVertexPointer(4, GL_FLOAT, 0, nullptr);
        glDisableClientState(GL_COLOR_ARRAY);
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
    }

    /// Sends `count` array vertices from `first` as one primitive type.
    void Draw(GLenum primitive, const TArrayVertex* first, std::size_t count) const {
        constexpr GLsizei stride = sizeof(TArrayVertex);
        constexpr std::size_t maxPerDraw = INT_MAX / 3 * 3; // whole triangles
        for (std::size_t done = 0; done < count;) {
            const std::size_t n = std::min(count - done, maxPerDraw);
            const TArrayVertex* from = first + done;
            glColorPointer(3, GL_FLOAT, stride, from->Colour);
            glNormalPointer(GL_FLOAT, stride, from->Normal);
            glVertexPointer(3, GL_FLOAT, stride, from->Position);
            glDrawArrays(primitive, 0, static_cast<GLsizei>(n));
            done += n;
        }
    }
};

/// True when no client array is in use: glDrawArrays would read any enabled one, which
/// immediate mode ignores.
bool ClientArraysFree() {
    for (GLenum array : {GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_COLOR_ARRAY, GL_INDEX_ARRAY,
                         GL_TEXTURE_COORD_ARRAY, GL_EDGE_FLAG_ARRAY})
        if (glIsEnabled(array)) return false;
    return true;
}

/// GL_NORMALIZE on for the life of the object when asked, and off again afterwards.
class TNormalizeWhile {
public:
    explicit TNormalizeWhile(bool on) : on_(on) {
        if (on_) glEnable(GL_NORMALIZE);
    }
    TNormalizeWhile(const TNormalizeWhile&) = delete;
    TNormalizeWhile& operator=(const TNormalizeWhile&) = delete;
    ~TNormalizeWhile() {
        if (on_) glDisable(GL_NORMALIZE);
    }

private:
    bool on_;
};

} // namespace

void Tentity::Draw() const {
    glMatrixMode(GL_MODELVIEW);
    switch (RenderMode) {
    case rmPoints:
        glPolygonMode(GL_FRONT_AND_BACK, GL_POINT);
        break;
    case rmWireframe:
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        break;
    case rmSolid:
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        break;
    default: // any other value keeps the polygon mode last set in the context
        break;
    }
    glLoadIdentity();
    glTranslatef(Position.x, Position.y, Position.z);
    glRotatef(Rotation.x, 1, 0, 0);
    glRotatef(Rotation.y, 0, 1, 0);
    glRotatef(Rotation.z, 0, 0, 1);
    // A scale other than 1 would scale the normals too: GL makes them unit length again
    // while this entity draws, so the lighting stays as at scale 1.
    const bool scaled = ViewScale != 1.0f;
    const TNormalizeWhile normalize(scaled);
    if (scaled) glScalef(ViewScale, ViewScale, ViewScale);

    if (Faces.empty()) return;
    GLint shadeModel = GL_SMOOTH;
    glGetIntegerv(GL_SHADE_MODEL, &shadeModel);
    if (shadeModel != GL_SMOOTH || !ClientArraysFree()) {
        for (const tface& f : Faces)
            f.Draw();
        return;
    }

    TSavings savings;
    savings.CulledFaces = CullingAsScene();
    savings.RepeatedPoints =
        savings.CulledFaces && RenderMode == rmPoints && RepeatedPointsRejected();
    savings.EmptyFaces = RenderMode == rmSolid && OnlyCentresSampled();
    TDrawCache& cache = PrepareFrame(*this, savings);

    // What the first face's Draw would switch off before its polygon, culled or not.
    glDisable(GL_TEXTURE_2D);
    std::optional<TClientArrays> arrays;
    for (const TSegment& s : cache.Segments) {
        if (s.Kind == TSegment::Polygons) {
            for (std::size_t i = s.First; i < s.First + s.Count; ++i)
                Faces[i].Draw();
            continue;
        }
        if (!arrays) arrays.emplace();
        if (s.Kind == TSegment::Triangles)
            arrays->Draw(GL_TRIANGLES, cache.Vertices.data() + s.First, s.Count);
        else
            arrays->Draw(GL_POINTS, cache.PointBatch.data() + s.First, s.Count);
    }
    arrays.reset();

    // glEnd leaves the last corner's normal and colour current; so do the arrays.
    const TFaceRun& last = cache.Runs.back();
    if (last.Triangles) {
        const Tvertex& v = Faces[last.FirstFace + last.FaceCount - 1].Vertices[2];
        glNormal3f(v.Normal.x, v.Normal.y, v.Normal.z);
        glColor3ub(v.Point->Colour.R, v.Point->Colour.G, v.Point->Colour.B);
    }
}

void tface::Draw() const {
    glDisable(GL_TEXTURE_2D);
    glBegin(GL_POLYGON);
    for (std::size_t i = 0; i < Vertices.size(); ++i) {
        const Tvertex& v = Vertices[i];
        const Tpoint& p = *v.Point;
        glNormal3f(v.Normal.x, v.Normal.y, v.Normal.z);
        glColor3ub(p.Colour.R, p.Colour.G, p.Colour.B);
        glVertex3f(p.x, p.y, p.z);
    }
    glEnd();
}

} // namespace pv
