/*
 * Draws an entity straight through fixed-function GL calls, setting polygon mode and matrix first
 * and then sending the faces one by one.
 */
#include "reference_draw.h"

#include <GL/gl.h>

namespace pv::test {

void DrawImmediate(const Tentity& entity) {
    glMatrixMode(GL_MODELVIEW);
    if (entity.RenderMode == rmPoints) glPolygonMode(GL_FRONT_AND_BACK, GL_POINT);
    if (entity.RenderMode == rmWireframe) glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    if (entity.RenderMode == rmSolid) glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    // GL applies the last matrix call to a vertex first: scale, then the turns about Z, Y and X,
    // then the move.
    glLoadIdentity();
    glTranslatef(entity.Position.x, entity.Position.y, entity.Position.z);
    glRotatef(entity.Rotation.x, 1, 0, 0);
    glRotatef(entity.Rotation.y, 0, 1, 0);
    glRotatef(entity.Rotation.z, 0, 0, 1);
    const bool scaled = entity.ViewScale != 1.0f;
    if (scaled) {
        glScalef(entity.ViewScale, entity.ViewScale, entity.ViewScale);
        // Scaling also changes the length of the normals, and lighting needs unit ones.
        glEnable(GL_NORMALIZE);
    }
    for (const tface& face : entity.Faces) {
        glDisable(GL_TEXTURE_2D);
        glBegin(GL_POLYGON);
        for (std::size_t i = 0; i < face.Vertices.size(); ++i) {
            const Tvertex& v = face.Vertices[i];
            // Normal and colour must precede glVertex3f, which takes the current ones.
            glNormal3f(v.Normal.x, v.Normal.y, v.Normal.z);
            glColor3ub(v.Point->Colour.R, v.Point->Colour.G, v.Point->Colour.B);
            glVertex3f(v.Point->x, v.Point->y, v.Point->z);
        }
        glEnd();
    }
    if (scaled) glDisable(GL_NORMALIZE);
}

} // namespace pv::test
