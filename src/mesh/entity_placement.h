// The GL state an entity is drawn in: its placement as the model-view matrix, its polygon
// mode, and unit normals while it is scaled. The entity's own drawing and the drawing of its
// reduced mesh both set it here, so the two put the model in the same place.
#pragma once

namespace pv {

class Tentity;

/// Sets the drawing state of `entity` for the life of the object; needs a current GL context.
/// - the model-view matrix, selected and loaded with T(Position) Rx Ry Rz S(ViewScale);
/// - the polygon mode of RenderMode for both sides (no call for a value outside the three);
/// - GL_NORMALIZE while ViewScale is not 1, and off again when the object goes.
class TEntityPlacement {
public:
    explicit TEntityPlacement(const Tentity& entity);
    TEntityPlacement(const TEntityPlacement&) = delete;
    TEntityPlacement& operator=(const TEntityPlacement&) = delete;
    ~TEntityPlacement();

private:
    bool normalize_;
};

} // namespace pv
