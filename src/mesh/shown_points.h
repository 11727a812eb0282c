// The points of a model that the view shows: those that the faces of shown layers use.
#pragma once

#include "mesh.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace pv {

/// One flag per point of `entity`, in the order of Points: true where a face that the view
/// draws (Tentity::FaceShown) uses the point. Null when the view leaves out no layer: every
/// point counts then. Worked out again only when the faces, points or shown layers have
/// changed since the last call (kept in ShownPointsCache); the pointer holds until then.
const std::vector<bool>* ShownPoints(const Tentity& entity);

/// Goes along a walk over the entity's Points in their order: LeftOut() tells, point after
/// point, whether the view leaves the next one out.
class TShownPointWalk {
public:
    explicit TShownPointWalk(const Tentity& entity) : shown_(ShownPoints(entity)) {}
    bool LeftOut() { return shown_ != nullptr && !(*shown_)[next_++]; }
    /// Whether the view shows no point at all.
    bool NoneShown() const {
        return shown_ != nullptr &&
               std::find(shown_->begin(), shown_->end(), true) == shown_->end();
    }

private:
    const std::vector<bool>* shown_;
    std::size_t next_ = 0;
};

} // namespace pv
