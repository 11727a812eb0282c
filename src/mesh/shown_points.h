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

/// Calls `visit` with each point that the view shows (every point when no layer is hidden),
/// in the order of Points.
template <class F> void ForEachShownPoint(const Tentity& entity, F&& visit) {
    const std::vector<bool>* shown = ShownPoints(entity);
    std::size_t i = 0;
    for (const Tpoint& p : entity.Points) {
        if (shown == nullptr || (*shown)[i]) visit(p);
        ++i;
    }
}

} // namespace pv
