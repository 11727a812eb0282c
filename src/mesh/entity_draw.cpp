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
#include "mesh.h"

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <memory>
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
    std::vector<TArrayVertex> Vertices;
    std::vector<TFaceRun> Runs;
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
    arrays.Runs.clear();
    std::size_t triangles = 0;
    for (const tface& f : entity.Faces)
        triangles += f.Vertices.size() == 3 ? 1 : 0;
    arrays.Vertices.reserve(triangles * 3);

    std::size_t index = 0;
    for (const tface& f : entity.Faces) {
        const bool triangle = f.Vertices.size() == 3;
        if (arrays.Runs.empty() || arrays.Runs.back().Triangles != triangle)
            arrays.Runs.push_back({index, 0, triangle, arrays.Vertices.size()});
        ++arrays.Runs.back().FaceCount;
        if (triangle) {
            arrays.Vertices.push_back(ArrayVertex(f.Vertices[1]));
            arrays.Vertices.push_back(ArrayVertex(f.Vertices[2]));
            arrays.Vertices.push_back(ArrayVertex(f.Vertices[0]));
        }
        ++index;
    }
    arrays.Revision = entity.Revision();
}

const TDrawArrays& ArraysOf(const Tentity& entity) {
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

void DrawTriangles(const TDrawArrays& arrays, const TFaceRun& run) {
    // What each face's Draw would switch off before its polygon.
    glDisable(GL_TEXTURE_2D);
    const TArrayVertex* first = arrays.Vertices.data() + run.FirstVertex;
    constexpr GLsizei stride = sizeof(TArrayVertex);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
    glColorPointer(3, GL_FLOAT, stride, first->Colour);
    glNormalPointer(GL_FLOAT, stride, first->Normal);
    glVertexPointer(3, GL_FLOAT, stride, first->Position);
    constexpr std::size_t maxPerDraw = INT_MAX / 3 * 3;
    for (std::size_t done = 0, total = run.FaceCount * 3; done < total;) {
        const std::size_t count = std::min(total - done, maxPerDraw);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(done), static_cast<GLsizei>(count));
        done += count;
    }
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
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
    const TDrawArrays& arrays = ArraysOf(*this);
    for (const TFaceRun& run : arrays.Runs) {
        if (run.Triangles) {
            DrawTriangles(arrays, run);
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
