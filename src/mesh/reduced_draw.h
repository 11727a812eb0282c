// Drawing of an entity's reduced mesh (reduced_mesh.h) in the entity's place, for the frames
// drawn while the model moves.
#pragma once

namespace pv {

class Tentity;
struct TReducedMesh;

/// Sends `mesh` to the current GL context as `entity` would send its faces: the entity's
/// placement, render mode and view scale (TEntityPlacement), under the same lighting, each
/// triangle with its plane's normal at every corner and each corner with its point's colour.
/// Triangles go from client-side vertex arrays in draws of kDrawBatchCorners corners from one
/// buffer kept with the mesh. What GL would throw away at once is not sent: triangles that face
/// away from the eye while GL culls back faces, and in solid mode triangles that cover no pixel
/// centre. Needs a current GL context in which no client array is enabled; leaves none
/// enabled.
void DrawReduced(const Tentity& entity, const TReducedMesh& mesh);

} // namespace pv
