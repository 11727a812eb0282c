// Drawing of an entity in the current GL context.
//
// Faces with three corners, which is every face a DXF file gives, are sent from client-side
// vertex arrays that are built once and rebuilt when the entity's Revision() changes; every
// other face is sent as its own GL_POLYGON in immediate mode, in list order, so the depth
// test sees the faces in the same order either way. The arrays give the very pixels that one
// GL_POLYGON per face gives (the frame-comparison tests hold the two side by side):
// - a polygon is split into triangles from its second corner on, so a three-cornered face
//   reaches the rasterizer as corners 1, 2, 0, and the arrays list its corners in that order;
// - glColor3ub makes each component c / 255.0f, and the arrays carry those very floats.
//
// Point mode draws far fewer points for the same picture. A point that a face has drawn is
// drawn again by every later face that shares it, at the same pixel and the same depth, where
// the depth test (GL_LESS) rejects it. So where this code is certain that GL keeps a face (it
// faces the eye by a clear margin and lies well inside the view volume, so nothing clips it),
// it sends that face's corners as GL_POINTS and leaves out the ones already sent by such a
// face; where it is certain that GL culls a face, it sends nothing; every other face goes to GL
// as a triangle, in its place in the list, for GL to decide.
#include "mesh.h"

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstddef>
#include <memory>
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
    std::size_t FirstVertex = 0; ///< where its corners start in the arrays (Triangles only)
};

struct TDrawArrays {
    std::uint64_t Revision = 0;
    std::vector<TArrayVertex> Vertices; ///< three per three-cornered face, corners 1, 2, 0
    std::vector<std::uint32_t> Corners; ///< the index in Points of each array vertex's point
    std::vector<TFaceRun> Runs;

    // Point mode, rebuilt every frame.
    struct TWindowPoint {
        double X, Y;
        bool Inside; ///< well inside the view volume, in front of the eye
    };
    std::vector<TWindowPoint> Window;     ///< per point of Points
    std::vector<std::uint8_t> Sent;       ///< per point: sent by a face that GL keeps
    std::vector<TArrayVertex> PointBatch; ///< corners sent as GL_POINTS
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

TArrayVertex ArrayVertex(const Tvertex& v) {
    const auto& colours = ColourTable();
    const Tpoint& p = *v.Point;
    return {{colours[p.Colour.R], colours[p.Colour.G], colours[p.Colour.B]},
            {v.Normal.x, v.Normal.y, v.Normal.z},
            {p.x, p.y, p.z}};
}

void Build(const Tentity& entity, TDrawArrays& arrays) {
    arrays.Vertices.clear();
    arrays.Corners.clear();
    arrays.Runs.clear();
    std::size_t triangles = 0;
    for (const tface& f : entity.Faces)
        triangles += f.Vertices.size() == 3 ? 1 : 0;
    arrays.Vertices.reserve(triangles * 3);
    arrays.Corners.reserve(triangles * 3);

    std::unordered_map<const Tpoint*, std::uint32_t> pointIndex;
    pointIndex.reserve(entity.Points.size());
    for (const Tpoint& p : entity.Points)
        pointIndex.emplace(&p, static_cast<std::uint32_t>(pointIndex.size()));

    std::size_t index = 0;
    for (const tface& f : entity.Faces) {
        const bool triangle = f.Vertices.size() == 3;
        if (arrays.Runs.empty() || arrays.Runs.back().Triangles != triangle)
            arrays.Runs.push_back({index, 0, triangle, arrays.Vertices.size()});
        ++arrays.Runs.back().FaceCount;
        if (triangle) {
            for (std::size_t corner : {1, 2, 0}) {
                const Tvertex& v = f.Vertices[corner];
                arrays.Vertices.push_back(ArrayVertex(v));
                arrays.Corners.push_back(pointIndex.at(v.Point));
            }
        }
        ++index;
    }
    arrays.Revision = entity.Revision();
}

TDrawArrays& ArraysOf(const Tentity& entity) {
    auto arrays = std::static_pointer_cast<TDrawArrays>(entity.DrawCache);
    if (!arrays) {
        arrays = std::make_shared<TDrawArrays>();
        entity.DrawCache = arrays;
        Build(entity, *arrays);
    } else if (arrays->Revision != entity.Revision()) {
        Build(entity, *arrays);
    }
    return *arrays;
}

/// Sends `count` array vertices from `first` as one primitive type.
void DrawFromArray(GLenum primitive, const TArrayVertex* first, std::size_t count) {
    constexpr GLsizei stride = sizeof(TArrayVertex);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
    glColorPointer(3, GL_FLOAT, stride, first->Colour);
    glNormalPointer(GL_FLOAT, stride, first->Normal);
    glVertexPointer(3, GL_FLOAT, stride, first->Position);
    constexpr std::size_t maxPerDraw = INT_MAX / 3 * 3;
    for (std::size_t done = 0; done < count;) {
        const std::size_t n = std::min(count - done, maxPerDraw);
        glDrawArrays(primitive, static_cast<GLint>(done), static_cast<GLsizei>(n));
        done += n;
    }
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

void DrawTriangles(const TDrawArrays& arrays, std::size_t firstFace, std::size_t faceCount) {
    DrawFromArray(GL_TRIANGLES, arrays.Vertices.data() + firstFace * 3, faceCount * 3);
}

// --- Point mode -----------------------------------------------------------------------------

/// True when GL is set up as the scene sets it, so that the depth test rejects a point drawn
/// again at the same place, culling drops exactly the faces turned away, and a corner drawn
/// as a point looks as it does when its polygon is drawn in point mode.
bool PointShortcutHolds() {
    GLint cullMode = 0, frontFace = 0, depthFunc = 0;
    GLboolean depthMask = GL_FALSE;
    GLfloat pointSize = 0, twoSide = 0;
    glGetIntegerv(GL_CULL_FACE_MODE, &cullMode);
    glGetIntegerv(GL_FRONT_FACE, &frontFace);
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    glGetFloatv(GL_POINT_SIZE, &pointSize);
    glGetFloatv(GL_LIGHT_MODEL_TWO_SIDE, &twoSide);
    return glIsEnabled(GL_CULL_FACE) && cullMode == GL_BACK && frontFace == GL_CCW &&
           glIsEnabled(GL_DEPTH_TEST) && depthFunc == GL_LESS && depthMask == GL_TRUE &&
           pointSize == 1.0f && twoSide == 0.0f && !glIsEnabled(GL_POINT_SMOOTH) &&
           !glIsEnabled(GL_POLYGON_OFFSET_POINT) && !glIsEnabled(GL_STENCIL_TEST) &&
           !glIsEnabled(GL_ALPHA_TEST) && !glIsEnabled(GL_CLIP_PLANE0) &&
           !glIsEnabled(GL_CLIP_PLANE1) && !glIsEnabled(GL_CLIP_PLANE2) &&
           !glIsEnabled(GL_CLIP_PLANE3) && !glIsEnabled(GL_CLIP_PLANE4) &&
           !glIsEnabled(GL_CLIP_PLANE5);
}

/// Window coordinates of every point under the current matrices and viewport, worked out in
/// double precision, and whether the point lies inside the view volume with a margin.
void ProjectPoints(const Tentity& entity, TDrawArrays& arrays) {
    std::array<double, 16> mv{}, pr{};
    std::array<GLint, 4> viewport{};
    glGetDoublev(GL_MODELVIEW_MATRIX, mv.data());
    glGetDoublev(GL_PROJECTION_MATRIX, pr.data());
    glGetIntegerv(GL_VIEWPORT, viewport.data());
    std::array<double, 16> m{}; // pr * mv, column-major
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k)
                m[c * 4 + r] += pr[k * 4 + r] * mv[c * 4 + k];

    constexpr double inner = 0.99;
    const double halfW = viewport[2] / 2.0, halfH = viewport[3] / 2.0;
    arrays.Window.resize(entity.Points.size());
    std::size_t i = 0;
    for (const Tpoint& p : entity.Points) {
        const double x = p.x, y = p.y, z = p.z;
        const double cx = m[0] * x + m[4] * y + m[8] * z + m[12];
        const double cy = m[1] * x + m[5] * y + m[9] * z + m[13];
        const double cz = m[2] * x + m[6] * y + m[10] * z + m[14];
        const double cw = m[3] * x + m[7] * y + m[11] * z + m[15];
        const double bound = inner * cw;
        const bool inside =
            cw > 0 && std::abs(cx) < bound && std::abs(cy) < bound && std::abs(cz) < bound;
        arrays.Window[i++] = {viewport[0] + (cx / cw + 1) * halfW,
                              viewport[1] + (cy / cw + 1) * halfH, inside};
    }
}

enum class TFacing { Kept, Culled, Unsure };

/// How GL treats the face whose array corners start at `first`: the sign of its window-space
/// area decides, unless that area is too small for the sign to survive GL's single-precision
/// arithmetic, or a corner lies near or outside the view volume.
TFacing FacingOf(const TDrawArrays& arrays, std::size_t first) {
    const auto& a = arrays.Window[arrays.Corners[first]];
    const auto& b = arrays.Window[arrays.Corners[first + 1]];
    const auto& c = arrays.Window[arrays.Corners[first + 2]];
    if (!a.Inside || !b.Inside || !c.Inside) return TFacing::Unsure;
    const double ex = b.X - a.X, ey = b.Y - a.Y, fx = c.X - a.X, fy = c.Y - a.Y;
    const double area = ex * fy - ey * fx; // positive when counter-clockwise
    // GL's window coordinates carry errors of a few units in the last place of a float; a
    // generous bound on them, carried through the cross product, must not reach the area.
    const double largest = std::max(
        {std::abs(a.X), std::abs(a.Y), std::abs(b.X), std::abs(b.Y), std::abs(c.X), std::abs(c.Y)});
    const double error = (largest + 1) * 0x1p-16;
    const double margin =
        4 * error * (std::abs(ex) + std::abs(ey) + std::abs(fx) + std::abs(fy)) + 8 * error * error;
    if (area > margin) return TFacing::Kept;
    if (area < -margin) return TFacing::Culled;
    return TFacing::Unsure;
}

/// One run of three-cornered faces in point mode, in list order: kept faces as points (less
/// the points already sent by a kept face), culled faces not at all, unsure faces as triangles.
void DrawPointRun(TDrawArrays& arrays, const TFaceRun& run) {
    auto& batch = arrays.PointBatch;
    std::size_t unsureFirst = 0, unsureCount = 0;
    auto flushPoints = [&] {
        if (!batch.empty()) DrawFromArray(GL_POINTS, batch.data(), batch.size());
        batch.clear();
    };
    auto flushUnsure = [&] {
        if (unsureCount != 0) DrawTriangles(arrays, unsureFirst, unsureCount);
        unsureCount = 0;
    };
    const std::size_t firstTriangle = run.FirstVertex / 3;
    for (std::size_t t = firstTriangle; t < firstTriangle + run.FaceCount; ++t) {
        switch (FacingOf(arrays, t * 3)) {
        case TFacing::Kept:
            flushUnsure();
            for (std::size_t v = t * 3; v < t * 3 + 3; ++v) {
                std::uint8_t& sent = arrays.Sent[arrays.Corners[v]];
                if (!sent) batch.push_back(arrays.Vertices[v]);
                sent = 1;
            }
            break;
        case TFacing::Culled:
            break;
        case TFacing::Unsure:
            flushPoints();
            if (unsureCount == 0) unsureFirst = t;
            if (unsureFirst + unsureCount != t) {
                flushUnsure();
                unsureFirst = t;
            }
            ++unsureCount;
            break;
        }
    }
    flushPoints();
    flushUnsure();
}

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

    if (Faces.empty()) return;
    TDrawArrays& arrays = ArraysOf(*this);
    const bool fewerPoints = RenderMode == rmPoints && PointShortcutHolds();
    if (fewerPoints) {
        ProjectPoints(*this, arrays);
        arrays.Sent.assign(Points.size(), 0);
    }
    for (const TFaceRun& run : arrays.Runs) {
        if (run.Triangles) {
            // What each face's Draw would switch off before its polygon.
            glDisable(GL_TEXTURE_2D);
            if (fewerPoints)
                DrawPointRun(arrays, run);
            else
                DrawTriangles(arrays, run.FirstVertex / 3, run.FaceCount);
        } else {
            for (std::size_t i = run.FirstFace; i < run.FirstFace + run.FaceCount; ++i)
                Faces[i].Draw();
        }
    }
    // glEnd leaves the last corner's normal and colour current; so do the arrays.
    const TFaceRun& last = arrays.Runs.back();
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
