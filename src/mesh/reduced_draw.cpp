#include "reduced_draw.h"

#include "entity_draw.h"
#include "entity_placement.h"
#include "reduced_mesh.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstddef>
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

/// Corners sent between two glFlush calls: a software renderer keeps what it is sent sorted
/// into screen tiles until it is flushed, and this bounds that memory.
constexpr std::size_t kFlushCorners = 16 * kDrawBatchCorners;

} // namespace

void DrawReduced(const Tentity& entity, const TReducedMesh& mesh) {
    const TEntityPlacement placement(entity);
    if (mesh.Triangles.empty()) return;
    glDisable(GL_TEXTURE_2D); // as a face's drawing does

    std::vector<TCorner> buffer(std::min(kDrawBatchCorners, 3 * mesh.Triangles.size()));
    const std::size_t perDraw = buffer.size() / 3;
    const TCornerArrays arrays(buffer.data());
    std::size_t sinceFlush = 0;
    for (std::size_t first = 0; first < mesh.Triangles.size(); first += perDraw) {
        const std::size_t count = std::min(perDraw, mesh.Triangles.size() - first);
        TCorner* out = buffer.data();
        for (std::size_t i = first; i < first + count; ++i) {
            const TReducedTriangle& t = mesh.Triangles[i];
            for (const std::uint32_t corner : t.Corners) {
                const TReducedVertex& v = mesh.Vertices[corner];
                *out++ = {{v.Position[0], v.Position[1], v.Position[2]},
                          {t.Normal[0], t.Normal[1], t.Normal[2]},
                          {v.Colour[0], v.Colour[1], v.Colour[2], v.Colour[3]}};
            }
        }
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(3 * count));
        sinceFlush += 3 * count;
        if (sinceFlush >= kFlushCorners) {
            glFlush();
            sinceFlush = 0;
        }
    }
}

} // namespace pv
