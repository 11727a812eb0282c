#include "reduced_draw.h"

#include "entity_draw.h"
#include "entity_placement.h"
#include "mesh.h"
#include "reduced_mesh.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <vector>

namespace pv {

namespace {

struct TCorner {
    float Position[3];
    float Normal[3];
    std::uint8_t Colour[4];
};

/// Client arrays over `buffer` for the life of the object; off again afterwards, with no
/// pointer into the buffer left behind.
class TCornerArrays {
public:
    explicit TCornerArrays(const TCorner* buffer) {
        constexpr GLsizei stride = sizeof(TCorner);
        glEnableClientState(GL_COLOR_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glEnableClientState(GL_VERTEX_ARRAY);
        // Unsigned bytes become c / 255 as glColor3ub makes them.
        glColorPointer(3, GL_UNSIGNED_BYTE, stride, buffer->Colour);
        glNormalPointer(GL_FLOAT, stride, buffer->Normal);
        glVertexPointer(3, GL_FLOAT, stride, buffer->Position);
    }
    TCornerArrays(const TCornerArrays&) = delete;
    TCornerArrays& operator=(const TCornerArrays&) = delete;
    ~TCornerArrays() {
        glColorPointer(4, GL_FLOAT, 0, nullptr);
        glNormalPointer(GL_FLOAT, 0, nullptr);
        glVertexPointer(4, GL_FLOAT, 0, nullptr);
        glDisableClientState(GL_COLOR_ARRAY);
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
    }
};

/// Where a vertex lands in the window, in pixels; Front is false where GL may clip it (w not
/// above 0), and then nothing is decided for its triangles.
struct TWindowVertex {
    double X = 0, Y = 0;
    bool Front = false;
};

/// Kept with the reduced mesh between frames, so that a frame allocates nothing.
struct TReducedDrawCache {
    std::vector<TCorner> Buffer;       ///< the corners of one draw call
    std::vector<TWindowVertex> Window; ///< of each vertex, in this frame
};

/// What GL would throw away at once, found from each vertex's window place, worked out once a
/// frame in double precision: triangles that run clockwise in the window while GL culls them,
/// and in solid mode triangles whose box holds no pixel centre, where GL makes no fragment.
/// GL's own single-precision arithmetic may decide otherwise for a triangle seen edge-on or
/// one that grazes a pixel centre, which changes a pixel of a picture that moves.
class TLeaveOut {
public:
    TLeaveOut(const Tentity& entity, const TReducedMesh& mesh, TReducedDrawCache& cache)
        : window_(cache.Window) {
        GLint cullMode = 0, frontFace = 0, sampleBuffers = -1;
        glGetIntegerv(GL_CULL_FACE_MODE, &cullMode);
        glGetIntegerv(GL_FRONT_FACE, &frontFace);
        glGetIntegerv(GL_SAMPLE_BUFFERS, &sampleBuffers);
        culled_ = glIsEnabled(GL_CULL_FACE) && cullMode == GL_BACK && frontFace == GL_CCW;
        empty_ =
            entity.RenderMode == rmSolid && sampleBuffers == 0 && !glIsEnabled(GL_POLYGON_SMOOTH);
        for (GLenum plane : {GL_CLIP_PLANE0, GL_CLIP_PLANE1, GL_CLIP_PLANE2, GL_CLIP_PLANE3,
                             GL_CLIP_PLANE4, GL_CLIP_PLANE5})
            if (glIsEnabled(plane)) culled_ = empty_ = false;
        if (!culled_ && !empty_) return;
        GLfloat projection[16], modelView[16];
        GLint viewport[4];
        glGetFloatv(GL_PROJECTION_MATRIX, projection);
        glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
        glGetIntegerv(GL_VIEWPORT, viewport);
        double rows[3][4]; // x, y and w of projection * model-view (GL's matrices by column)
        const int rowOf[3] = {0, 1, 3};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c) {
                double sum = 0;
                for (int k = 0; k < 4; ++k)
                    sum += double{projection[k * 4 + rowOf[r]]} * modelView[c * 4 + k];
                rows[r][c] = sum;
            }
        const double halfW = viewport[2] / 2.0, halfH = viewport[3] / 2.0;
        const double centreX = viewport[0] + halfW, centreY = viewport[1] + halfH;
        window_.resize(mesh.Vertices.size());
        for (std::size_t i = 0; i < mesh.Vertices.size(); ++i) {
            const float* p = mesh.Vertices[i].Position;
            double clip[3];
            for (int r = 0; r < 3; ++r)
                clip[r] = rows[r][0] * p[0] + rows[r][1] * p[1] + rows[r][2] * p[2] + rows[r][3];
            TWindowVertex& v = window_[i];
            v.Front = clip[2] > 0;
            if (v.Front) {
                v.X = centreX + clip[0] / clip[2] * halfW;
                v.Y = centreY + clip[1] / clip[2] * halfH;
            }
        }
    }

    bool Left(const TReducedTriangle& t) const {
        if (!culled_ && !empty_) return false;
        const TWindowVertex& a = window_[t.Corners[0]];
        const TWindowVertex& b = window_[t.Corners[1]];
        const TWindowVertex& c = window_[t.Corners[2]];
        if (!(a.Front && b.Front && c.Front)) return false; // GL clips: it decides
        if (culled_ && (b.X - a.X) * (c.Y - a.Y) - (b.Y - a.Y) * (c.X - a.X) < 0) return true;
        // Pixel centres lie at half-integer window coordinates.
        const auto noCentre = [](double low, double high) {
            return std::floor(high - 0.5) < std::ceil(low - 0.5);
        };
        return empty_ && (noCentre(std::min({a.X, b.X, c.X}), std::max({a.X, b.X, c.X})) ||
                          noCentre(std::min({a.Y, b.Y, c.Y}), std::max({a.Y, b.Y, c.Y})));
    }

private:
    std::vector<TWindowVertex>& window_;
    bool culled_ = false, empty_ = false;
};

/// Corners sent between two glFlush calls: a software renderer keeps what it is sent sorted
/// into screen tiles until it is flushed, and this bounds that memory.
constexpr std::size_t kFlushCorners = 16 * kDrawBatchCorners;

} // namespace

void DrawReduced(const Tentity& entity, const TReducedMesh& mesh) {
    const TEntityPlacement placement(entity);
    if (mesh.Triangles.empty()) return;
    glDisable(GL_TEXTURE_2D); // as a face's drawing does

    auto cache = std::static_pointer_cast<TReducedDrawCache>(mesh.DrawCache);
    if (!cache) {
        cache = std::make_shared<TReducedDrawCache>();
        mesh.DrawCache = cache;
    }
    const TLeaveOut leaveOut(entity, mesh, *cache);
    std::vector<TCorner>& buffer = cache->Buffer;
    buffer.resize(std::min(kDrawBatchCorners, 3 * mesh.Triangles.size()));
    const TCornerArrays arrays(buffer.data());
    std::size_t count = 0, sinceFlush = 0;
    const auto send = [&] {
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(count));
        sinceFlush += count;
        count = 0;
        if (sinceFlush >= kFlushCorners) {
            glFlush();
            sinceFlush = 0;
        }
    };
    const auto put = [&](const TReducedTriangle& t) {
        if (leaveOut.Left(t)) return;
        for (const std::uint32_t corner : t.Corners) {
            const TReducedVertex& v = mesh.Vertices[corner];
            buffer[count++] = {{v.Position[0], v.Position[1], v.Position[2]},
                               {t.Normal[0], t.Normal[1], t.Normal[2]},
                               {v.Colour[0], v.Colour[1], v.Colour[2], v.Colour[3]}};
        }
        if (count == buffer.size()) send();
    };
    if (!entity.AnyLayerHidden()) {
        for (const TReducedTriangle& t : mesh.Triangles)
            put(t);
    } else {
        // The groups of the layers shown only.
        for (const TReducedGroup& g : mesh.Groups) {
            const std::uint32_t layer = g.Key.Layer;
            if (layer < entity.Layers.size() && !entity.Layers[layer].Shown) continue;
            for (std::size_t k = g.First; k < std::size_t{g.First} + g.Count; ++k)
                put(mesh.Triangles[k]);
        }
    }
    if (count != 0) send();
}

} // namespace pv
