#include "entity_placement.h"

#include "entity_draw.h"
#include "mesh.h"

#include <GL/gl.h>

namespace pv {

TEntityPlacement::TEntityPlacement(const Tentity& entity) : normalize_(entity.ViewScale != 1.0f) {
    glMatrixMode(GL_MODELVIEW);
    switch (entity.RenderMode) {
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
    LoadModelView(entity);
    // A scale other than 1 would scale the normals too: GL makes them unit length again
    // while this entity draws, so the lighting stays as at scale 1.
    if (normalize_) glEnable(GL_NORMALIZE);
}

TEntityPlacement::~TEntityPlacement() {
    if (normalize_) glDisable(GL_NORMALIZE);
}

} // namespace pv
