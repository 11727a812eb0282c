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
// The faces are walked in list order in every frame. Their corners go into one buffer of
// kDrawBatchCorners corners, which is sent with glDrawArrays whenever it is full, before a
// face that is drawn as a polygon, and when the kind of primitive changes; splitting a list of
// triangles or points between draw calls changes no pixel, nor does the glFlush that follows
// every few of them (TFlushEvery). Nothing is kept between frames but that buffer and a table
// of a bounded size (TPointTable), so the drawing's memory does not grow with the model, and
// normals, colours and positions are read from the mesh as they are now: direct writes
// (Tpoint::SetCoords, Tpoint::SetColour, a vertex's Normal, a point's x, y, z, a vertex linked
// to another point) show in the next frame without telling the entity.
//
// What GL would certainly throw away is not sent at all, so that large meshes draw fast:
// - faces that GL culls (they run clockwise in the window and nothing clips them);
// - in solid mode, faces that cover no pixel centre: GL makes no fragment for them;
// - in point mode, a corner that a face GL keeps has already drawn. A point drawn again by a
//   later face that shares it lands on the same pixel at the same depth, where the depth test
//   (GL_LESS, with a depth buffer) rejects it; so faces that GL certainly keeps send their
//   corners as GL_POINTS, less the ones already sent by such a face.
// Every other face goes to GL as a triangle, in its place in the list, for GL to decide.
// "Certainly" rests on a bound of the error of GL's own single-precision arithmetic and of the
// rasterizer's snapping to its sub-pixel grid, worked out per point (TProjector) and carried
// to each face (FateOf), and on GL state that the scene sets: where that state differs, the
// shortcut that rests on it stands aside. OpenGL itself promises neither the precision nor the
// grid, so the shortcuts are taken only on renderers known to work that way (LeaveOutPolicy,
// entity_draw.h); every other renderer is sent every face.
#include "entity_draw.h"
#include "entity_placement.h"
#include "mesh.h"

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace pv {

namespace {

struct TArrayVertex {
    float Colour[3];
    float Normal[3];
    float Position[3];
};

/// A corner as the edge pass sends it: no normal (nothing lights the lines), the edge colour,
/// and whether the edge from this corner to the next is drawn.
struct TEdgeVertex {
    float Position[3];
    GLubyte Colour[3];
    GLboolean Edge;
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

const std::array<float, 256>& ColourTable() {
    static const std::array<float, 256> table = [] {
        std::array<float, 256> t{};
        for (std::size_t i = 0; i < t.size(); ++i)
            t[i] = static_cast<float>(i) / 255.0f;
        return t;
    }();
    return table;
}

// --- What GL certainly keeps or throws away ---------------------------------------------------

/// The policy for the current context's renderer.
TLeaveOutPolicy CurrentPolicy() {
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    GLint subpixelBits = -1;
    glGetIntegerv(GL_SUBPIXEL_BITS, &subpixelBits);
    return LeaveOutPolicy(renderer != nullptr ? renderer : "", subpixelBits);
}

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

// How far GL's numbers may lie from the exact ones, on the renderers that LeaveOutPolicy
// allows. GL holds its matrices, positions and window coordinates in single precision, each
// operation rounding with a relative error of at most 2^-24, in any order of summation, with
// or without fused multiply-add:
// - a clip coordinate is a sum of four products of the projection times the model-view
//   matrix times the point, whether GL first multiplies the matrices or first takes the point
//   to eye space; either way it errs by less than 8 * 2^-24 times the sum of the absolute
//   values of all the products (taken here twice);
// - the division by w and the viewport's scale round three times more, its translation once
//   more, by at most 2^-24 of the largest window coordinate there can be (taken twice);
// - the rasterizer may snap window positions to its sub-pixel grid before it finds the
//   facing of a triangle and the pixel centres it covers (half a step at most; the allowance,
//   TLeaveOutPolicy::Snap, is a whole step), and it may compute the facing, a cross product
//   of window-coordinate differences, in floating point (five roundings at most).
constexpr double kUnit = 0x1p-24;                   // single precision's unit roundoff
constexpr double kClipError = 16 * kUnit + 0x1p-40; // per unit of the absolute products
constexpr double kOwnError = 0x1p-40;               // this code's double arithmetic, relative

/// Takes points to window coordinates under the matrices and viewport current when it was
/// made, each with a bound of GL's error, and tells whether GL certainly finds a point inside
/// the view volume.
class TProjector {
public:
    /// `snap`: the rasterizer's sub-pixel step, in pixels.
    explicit TProjector(double snap) {
        std::array<double, 16> mv{}, pr{};
        std::array<GLint, 4> viewport{};
        std::array<GLint, 2> maxViewport{};
        glGetDoublev(GL_MODELVIEW_MATRIX, mv.data()); // GL's single-precision values, exactly
        glGetDoublev(GL_PROJECTION_MATRIX, pr.data());
        glGetIntegerv(GL_VIEWPORT, viewport.data());
        glGetIntegerv(GL_MAX_VIEWPORT_DIMS, maxViewport.data());
        for (int c = 0; c < 4; ++c) // pr * mv and |pr| * |mv|, column-major
            for (int r = 0; r < 4; ++r)
                for (int k = 0; k < 4; ++k) {
                    m_[c * 4 + r] += pr[k * 4 + r] * mv[c * 4 + k];
                    a_[c * 4 + r] += std::abs(pr[k * 4 + r]) * std::abs(mv[c * 4 + k]);
                }
        halfW_ = viewport[2] / 2.0;
        halfH_ = viewport[3] / 2.0;
        centreX_ = viewport[0] + halfW_;
        centreY_ = viewport[1] + halfH_;
        // No window coordinate that GL computes for a point inside the view volume is larger,
        // whichever way up the framebuffer is stored.
        const double coordinateLimit = std::abs(viewport[0]) + std::abs(viewport[1]) + viewport[2] +
                                       viewport[3] + 2.0 * std::max(maxViewport[0], maxViewport[1]);
        fixedError_ = (2 * kUnit + kOwnError) * coordinateLimit + snap;
    }

    TWindowPoint operator()(const Tpoint& p) const {
        const auto& m = m_;
        const auto& a = a_;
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
        if (!(wLow > 0 && std::abs(cx) + ex < wLow && std::abs(cy) + ey < wLow &&
              std::abs(cz) + ez < wLow))
            return {0, 0, std::numeric_limits<float>::infinity()};
        const double inverseW = 1 / cw, inverseLow = 1 / wLow;
        const double nx = cx * inverseW, ny = cy * inverseW;
        // |GL's x / w - cx / cw| <= (ex + |nx| ew) / (cw - ew); likewise for y.
        const double dx = (ex + std::abs(nx) * ew) * inverseLow;
        const double dy = (ey + std::abs(ny) * ew) * inverseLow;
        const double windowX = centreX_ + nx * halfW_, windowY = centreY_ + ny * halfH_;
        // Kept in single precision, the place moves by 2^-24 of itself at most; the error is
        // rounded up.
        const double error = std::max(halfW_ * dx + 4 * kUnit * halfW_ * (std::abs(nx) + dx),
                                      halfH_ * dy + 4 * kUnit * halfH_ * (std::abs(ny) + dy)) +
                             fixedError_ + kUnit * std::max(std::abs(windowX), std::abs(windowY));
        return {static_cast<float>(windowX), static_cast<float>(windowY),
                static_cast<float>(error * (1 + 0x1p-20))};
    }

private:
    std::array<double, 16> m_{}, a_{}; // pr * mv and |pr| * |mv|
    double halfW_ = 0, halfH_ = 0, centreX_ = 0, centreY_ = 0, fixedError_ = 0;
};

/// The window places of the points that the frame's faces use, worked out once for each
/// point while it stays in the table, and whether a kept face has sent the point as GL_POINTS.
/// A direct-mapped table of at most 2^16 slots keyed by the point's address: the points of a
/// mesh lie in blocks in the order its faces first used them, so consecutive points take
/// consecutive slots, and neighbouring faces share points, so a point is found again while
/// its faces are drawn. A point pushed out is worked out again when a later face needs it (to
/// the same place) and counts as not sent: it is sent once more, which is what a polygon per
/// face does anyway.
class TPointTable {
public:
    struct TSlot {
        const Tpoint* Point = nullptr;
        TWindowPoint Window{};
        bool Sent = false;
    };

    /// Empties the table and sizes it for `points` points, within fixed bounds.
    void Reset(std::size_t points) {
        const std::size_t size = std::clamp(std::bit_ceil(points), kMinSlots, kMaxSlots);
        if (slots_.size() == size)
            std::fill(slots_.begin(), slots_.end(), TSlot{});
        else
            slots_ = std::vector<TSlot>(size);
        mask_ = size - 1;
    }

    /// The slot of `p`, its window place worked out by `project` unless it is there already.
    TSlot& Of(const Tpoint& p, const TProjector& project) {
        TSlot& slot = slots_[(reinterpret_cast<std::uintptr_t>(&p) / sizeof(Tpoint)) & mask_];
        if (slot.Point != &p) [[unlikely]]
            Fill(slot, p, project);
        return slot;
    }

private:
    // Out of line: most look-ups find their point, and the loop that makes them stays small.
    [[gnu::noinline]] static void Fill(TSlot& slot, const Tpoint& p, const TProjector& project) {
        slot = {&p, project(p), false};
    }

    static constexpr std::size_t kMinSlots = 64, kMaxSlots = std::size_t{1} << 16;
    std::vector<TSlot> slots_;
    std::size_t mask_ = 0;
};

/// The largest integer not above `v`, for |v| < 2^62.
std::int64_t Floor(double v) {
    const auto i = static_cast<std::int64_t>(v);
    return static_cast<double>(i) > v ? i - 1 : i;
}

/// How GL treats the three-cornered face with the corners `a`, `b`, `c`, as far as `savings`
/// ask. Nothing is certain when a corner may lie outside the view volume.
TFaceFate FateOf(const TWindowPoint& a, const TWindowPoint& b, const TWindowPoint& c,
                 TSavings savings) {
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

// --- Sending ------------------------------------------------------------------------------------

/// Kept with the entity between frames: memory of a fixed size, whatever the model's.
struct TDrawCache {
    std::vector<TArrayVertex> Buffer; ///< the corners of one draw call
    TPointTable Points;
    std::vector<TEdgeVertex> EdgeBuffer; ///< the corners of one draw call of the edge pass
};

/// The colour, normal and vertex arrays enabled and pointed at `buffer` for the life of the
/// object; afterwards GL holds no pointer into the buffer and the three arrays are off again.
class TClientArrays {
public:
    explicit TClientArrays(const TArrayVertex* buffer) {
        constexpr GLsizei stride = sizeof(TArrayVertex);
        glEnableClientState(GL_COLOR_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glEnableClientState(GL_VERTEX_ARRAY);
        glColorPointer(3, GL_FLOAT, stride, buffer->Colour);
        glNormalPointer(GL_FLOAT, stride, buffer->Normal);
        glVertexPointer(3, GL_FLOAT, stride, buffer->Position);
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
};

/// Hands what GL has queued to the renderer after every kFlushCorners corners sent. A
/// software renderer such as llvmpipe sorts the primitives of a frame into screen tiles and
/// keeps them until it is flushed or its own limit is reached: with a flush now and then its
/// memory stays the same for every model size. A flush changes no pixel.
class TFlushEvery {
public:
    void Sent(std::size_t corners) {
        since_ += corners;
        if (since_ < kFlushCorners) return;
        glFlush();
        since_ = 0;
    }

private:
    static constexpr std::size_t kFlushCorners = 16 * kDrawBatchCorners;
    std::size_t since_ = 0;
};

/// Gathers corners of one primitive type in the buffer and sends them with one glDrawArrays
/// when the buffer is full, when corners of the other type come, and on Send. GL reads
/// client arrays during the call, so the buffer is free again right after it.
class TBatch {
public:
    explicit TBatch(std::vector<TArrayVertex>& buffer) : buffer_(buffer) {}

    /// Room for `count` corners of `primitive` after those gathered so far, which are sent
    /// first when they are of the other type or the room is not there.
    TArrayVertex* Room(GLenum primitive, std::size_t count) {
        if (count_ != 0 && (primitive != primitive_ || count_ + count > buffer_.size())) Send();
        primitive_ = primitive;
        TArrayVertex* at = buffer_.data() + count_;
        count_ += count;
        return at;
    }

    /// Sends the corners gathered so far, then `f` as its own polygon.
    void Polygon(const tface& f) {
        Send();
        f.Draw();
        flush_.Sent(f.Vertices.size());
    }

    /// Sends the corners gathered so far.
    void Send() {
        if (count_ == 0) return;
        if (!arrays_) arrays_.emplace(buffer_.data());
        glDrawArrays(primitive_, 0, static_cast<GLsizei>(count_));
        flush_.Sent(count_);
        count_ = 0;
    }

private:
    std::vector<TArrayVertex>& buffer_;
    GLenum primitive_ = GL_TRIANGLES;
    std::size_t count_ = 0;
    std::optional<TClientArrays> arrays_; ///< enabled at the first draw call
    TFlushEvery flush_;
};

/// The corner as the arrays carry it: the normal of the vertex, the colour and position of
/// its point.
void Put(TArrayVertex& out, const Tvertex& v) {
    const auto& colours = ColourTable();
    const Tpoint& p = *v.Point;
    out = {{colours[p.Colour.R], colours[p.Colour.G], colours[p.Colour.B]},
           {v.Normal.x, v.Normal.y, v.Normal.z},
           {p.x, p.y, p.z}};
}

/// Sends the faces in list order, leaving out what `savings` allow.
void SendFaces(const Tentity& entity, TDrawCache& cache, TSavings savings, double snap) {
    std::optional<TProjector> project;
    if (savings.Any()) {
        project.emplace(snap);
        cache.Points.Reset(entity.Points.size());
    }
    TBatch batch(cache.Buffer);
    const bool someHidden = entity.AnyLayerHidden();
    std::size_t index = 0;
    for (const tface& f : entity.Faces) {
        if (someHidden && !entity.FaceShown(index++)) continue;
        if (f.Vertices.size() != 3) {
            batch.Polygon(f);
            continue;
        }
        const std::array<const Tvertex*, 3> corners = {&f.Vertices[1], &f.Vertices[2],
                                                       &f.Vertices[0]};
        TFaceFate fate;
        std::array<TPointTable::TSlot*, 3> slots{};
        if (project) {
            std::array<TWindowPoint, 3> window{};
            for (std::size_t k = 0; k < 3; ++k) {
                slots[k] = &cache.Points.Of(*corners[k]->Point, *project);
                window[k] = slots[k]->Window; // a later corner may take the slot
            }
            fate = FateOf(window[0], window[1], window[2], savings);
            if ((savings.CulledFaces && fate.Facing == TFaceFate::Culled) ||
                (savings.EmptyFaces && fate.Empty))
                continue;
        }
        if (savings.RepeatedPoints && fate.Facing == TFaceFate::Kept) {
            for (std::size_t k = 0; k < 3; ++k) {
                const Tvertex& v = *corners[k];
                TPointTable::TSlot* slot = slots[k];
                if (slot->Point != v.Point) slot = &cache.Points.Of(*v.Point, *project);
                if (slot->Sent) continue;
                slot->Sent = true;
                Put(*batch.Room(GL_POINTS, 1), v);
            }
        } else {
            TArrayVertex* out = batch.Room(GL_TRIANGLES, 3);
            for (std::size_t k = 0; k < 3; ++k)
                Put(out[k], *corners[k]);
        }
    }
    batch.Send();
}

/// The entity's draw cache, with a buffer for `faces` faces at most and never more than
/// kDrawBatchCorners corners.
TDrawCache& CacheOf(const Tentity& entity) {
    auto cache = std::static_pointer_cast<TDrawCache>(entity.DrawCache);
    if (!cache) {
        cache = std::make_shared<TDrawCache>();
        entity.DrawCache = cache;
    }
    const std::size_t corners = std::min(kDrawBatchCorners, 3 * entity.Faces.size());
    if (cache->Buffer.size() != corners) cache->Buffer = std::vector<TArrayVertex>(corners);
    return *cache;
}

/// True when no client array is in use: glDrawArrays would read any enabled one, which
/// immediate mode ignores.
bool ClientArraysFree() {
    for (GLenum array : {GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_COLOR_ARRAY, GL_INDEX_ARRAY,
                         GL_TEXTURE_COORD_ARRAY, GL_EDGE_FLAG_ARRAY})
        if (glIsEnabled(array)) return false;
    return true;
}

// --- The edge pass ----------------------------------------------------------------------------

/// The vertex, colour and edge-flag arrays pointed at `buffer` for the life of the object
/// (the client state is saved and given back as it was).
class TEdgeArrays {
public:
    explicit TEdgeArrays(const TEdgeVertex* buffer) {
        constexpr GLsizei stride = sizeof(TEdgeVertex);
        glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        glEnableClientState(GL_EDGE_FLAG_ARRAY);
        glVertexPointer(3, GL_FLOAT, stride, buffer->Position);
        glColorPointer(3, GL_UNSIGNED_BYTE, stride, buffer->Colour);
        glEdgeFlagPointer(stride, &buffer->Edge);
    }
    TEdgeArrays(const TEdgeArrays&) = delete;
    TEdgeArrays& operator=(const TEdgeArrays&) = delete;
    ~TEdgeArrays() { glPopClientAttrib(); }
};

/// The outline of `f` as one GL_POLYGON in immediate mode, the edges that `hidden` marks
/// (bit i: the edge from corner i to the next, i < 3) left out by their edge flags.
void Outline(const tface& f, std::uint8_t hidden) {
    const TRgb colour = EdgeColour(f.Vertices[0].Point->Colour);
    glColor3ub(colour.R, colour.G, colour.B);
    glBegin(GL_POLYGON);
    for (std::size_t i = 0; i < f.Vertices.size(); ++i) {
        const Tpoint& p = *f.Vertices[i].Point;
        glEdgeFlag(i < 3 && (hidden >> i & 1U) != 0 ? GL_FALSE : GL_TRUE);
        glVertex3f(p.x, p.y, p.z);
    }
    glEnd();
}

/// Gathers the triangles of the edge pass and sends them with one glDrawArrays whenever the
/// buffer is full, before a face of more corners, and on Send.
class TEdgeBatch {
public:
    explicit TEdgeBatch(std::vector<TEdgeVertex>& buffer) : buffer_(buffer) {}

    TEdgeVertex* Triangle() {
        if (count_ + 3 > buffer_.size()) Send();
        TEdgeVertex* at = buffer_.data() + count_;
        count_ += 3;
        return at;
    }

    void Send() {
        if (count_ == 0) return;
        if (!arrays_) arrays_.emplace(buffer_.data());
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(count_));
        flush_.Sent(count_);
        count_ = 0;
    }

    /// Sends what is gathered, then `f` as its own polygon outline.
    void Polygon(const tface& f, std::uint8_t hidden) {
        Send();
        Outline(f, hidden);
        flush_.Sent(f.Vertices.size());
    }

private:
    std::vector<TEdgeVertex>& buffer_;
    std::size_t count_ = 0;
    std::optional<TEdgeArrays> arrays_; ///< set at the first draw call
    TFlushEvery flush_;
};

/// Sends the outlines of the faces in list order, leaving out the faces GL certainly culls
/// when `culled` allows it.
void SendEdges(const Tentity& entity, TDrawCache& cache, bool culled, double snap) {
    std::optional<TProjector> project;
    if (culled) {
        project.emplace(snap);
        cache.Points.Reset(entity.Points.size());
    }
    const std::size_t corners = std::min(kDrawBatchCorners, 3 * entity.Faces.size());
    if (cache.EdgeBuffer.size() != corners) cache.EdgeBuffer = std::vector<TEdgeVertex>(corners);
    const bool anyHidden = entity.HiddenEdges.size() == entity.Faces.size();
    TEdgeBatch batch(cache.EdgeBuffer);
    const bool someLayerHidden = entity.AnyLayerHidden();
    std::size_t index = 0;
    for (const tface& f : entity.Faces) {
        const std::uint8_t hidden = anyHidden ? entity.HiddenEdges[index] : 0;
        const bool shown = !someLayerHidden || entity.FaceShown(index);
        ++index;
        if (!shown || f.Vertices.size() < 3) continue; // no outline to draw
        if (f.Vertices.size() != 3) {
            batch.Polygon(f, hidden);
            continue;
        }
        if ((hidden & 7U) == 7U) continue;
        if (project) {
            std::array<TWindowPoint, 3> window{};
            for (std::size_t k = 0; k < 3; ++k)
                window[k] = cache.Points.Of(*f.Vertices[k].Point, *project).Window;
            if (FateOf(window[0], window[1], window[2], {true, false, false}).Facing ==
                TFaceFate::Culled)
                continue;
        }
        const TRgb colour = EdgeColour(f.Vertices[0].Point->Colour);
        TEdgeVertex* out = batch.Triangle();
        for (std::size_t k = 0; k < 3; ++k) {
            const Tpoint& p = *f.Vertices[k].Point;
            out[k] = {{p.x, p.y, p.z},
                      {colour.R, colour.G, colour.B},
                      (hidden >> k & 1U) != 0 ? GLboolean{GL_FALSE} : GLboolean{GL_TRUE}};
        }
    }
    batch.Send();
}

} // namespace

void LoadModelView(const Tentity& entity) {
    glLoadIdentity();
    glTranslatef(entity.Position.x, entity.Position.y, entity.Position.z);
    glRotatef(entity.Rotation.x, 1, 0, 0);
    glRotatef(entity.Rotation.y, 0, 1, 0);
    glRotatef(entity.Rotation.z, 0, 0, 1);
    if (entity.ViewScale != 1.0f) glScalef(entity.ViewScale, entity.ViewScale, entity.ViewScale);
}

void DrawEdges(const Tentity& entity) {
    if (entity.Faces.empty()) return;
    glPushAttrib(GL_ENABLE_BIT | GL_POLYGON_BIT | GL_CURRENT_BIT | GL_TRANSFORM_BIT |
                 GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    LoadModelView(entity);
    glDisable(GL_LIGHTING);
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_TEXTURE_2D);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    // A line and its face lie at the same depth where the face is seen square on, and the
    // unit of depth that an offset adds may be below what the depth buffer resolves (Mesa's
    // software renderers add 2^-31 of the range to a 24-bit buffer): an edge passes at equal
    // depth. Where the face slopes, a pixel on its edge lies up to half a pixel off the
    // line, and the face's depth there may be nearer than the line's by half a pixel of the
    // slope: the offset, a pixel of the slope toward the eye, makes up for that.
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_POLYGON_OFFSET_LINE);
    glPolygonOffset(-1, -1);
    if (ClientArraysFree()) {
        const TLeaveOutPolicy policy = CurrentPolicy();
        SendEdges(entity, CacheOf(entity), policy.Allowed && CullingAsScene(), policy.Snap);
    } else {
        // Another user's arrays are on: every outline in immediate mode.
        std::size_t index = 0;
        const bool anyHidden = entity.HiddenEdges.size() == entity.Faces.size();
        const bool someLayerHidden = entity.AnyLayerHidden();
        TFlushEvery flush;
        for (const tface& f : entity.Faces) {
            const std::uint8_t hidden = anyHidden ? entity.HiddenEdges[index] : 0;
            const bool shown = !someLayerHidden || entity.FaceShown(index);
            ++index;
            if (!shown || f.Vertices.size() < 3) continue;
            Outline(f, hidden);
            flush.Sent(f.Vertices.size());
        }
    }
    glPopAttrib();
}

void Tentity::Draw() const {
    const TEntityPlacement placement(*this);

    if (Faces.empty()) return;
    GLint shadeModel = GL_SMOOTH;
    glGetIntegerv(GL_SHADE_MODEL, &shadeModel);
    if (shadeModel != GL_SMOOTH || !ClientArraysFree()) {
        TFlushEvery flush;
        const bool someHidden = AnyLayerHidden();
        std::size_t index = 0;
        for (const tface& f : Faces) {
            if (someHidden && !FaceShown(index++)) continue;
            f.Draw();
            flush.Sent(f.Vertices.size());
        }
        return;
    }

    const TLeaveOutPolicy policy = CurrentPolicy();
    TSavings savings;
    if (policy.Allowed) {
        savings.CulledFaces = CullingAsScene();
        savings.RepeatedPoints =
            savings.CulledFaces && RenderMode == rmPoints && RepeatedPointsRejected();
        savings.EmptyFaces = RenderMode == rmSolid && OnlyCentresSampled();
    }

    // What the first face's Draw would switch off before its polygon, culled or not.
    glDisable(GL_TEXTURE_2D);
    SendFaces(*this, CacheOf(*this), savings, policy.Snap);

    // glEnd leaves the last corner's normal and colour current; so do the arrays.
    const tface& last = Faces[Faces.size() - 1];
    if (last.Vertices.size() == 3) {
        const Tvertex& v = last.Vertices[2];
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
