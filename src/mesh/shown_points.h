// The points of a model that the view shows: those that the faces of shown layers use.
#pragma once

#include "mesh.h"

#include <vector>

namespace pv {

/// One flag per point of `entity`, in the order of Points: true where a face that the view
/// draws (Tentity::FaceShown) uses the point. Null when the view leaves out no layer: every
/// point counts then. Worked out again only when the faces, points or shown layers have
/// changed since the last call (kept in ShownPointsCache); the pointer holds until then.
const std::vector<bool>* ShownPoints(const Tentity& entity);

} // namespace pv
