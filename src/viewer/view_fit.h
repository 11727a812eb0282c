// Fitting a model into the view: the largest view scale at which its points, turned as it is
// turned, project inside the view less a margin, with the projected extent centred by the
// model's place (Position x and y), in either projection.
#pragma once

#include "mesh/mesh.h"
#include "scene/scene.h"

namespace pv {

/// The axis-aligned box around a model's points.
struct TBounds {
    TVec3 Min, Max;
    bool Empty = true; ///< no points: Min and Max mean nothing
};

/// The box around the points of `entity` that the view shows (ShownPoints), in its own
/// coordinates, before any transform.
TBounds PointBounds(const Tentity& entity);

/// What Fit leaves the view with: the entity's ViewScale and Position.
struct TFit {
    float Scale = 1;
    TVec3 Position{0, 0, -10};
};

/// The margin a fitted model keeps on each side of the view: this share of the view's
/// smaller side.
inline constexpr long double kFitMargin = 0.05L;

/// Fits the points of `entity` that the view shows (ShownPoints), turned by its Rotation
/// (Rx Ry Rz as drawn), into the view
/// `shape` with the model's centre `distance` in front of the eye (Position z = -distance).
/// Scale: the largest at which every point projects inside the view inset by kFitMargin of
/// its smaller side on each side; in perspective every point also stays between the near
/// and far planes. Position x and y: the projected extent (the box around the projected
/// points) centred in the view. Orthographic, the parallel projection of the scene at that
/// distance (TProjectionShape::HalfHeightAt). No points, or all of them in one place: scale
/// 1. The scale is worked out in long double and kept within the positive finite floats;
/// the centring, for the scale as stored, searches in double over the points' projections
/// kept in single precision (16 bytes a point while it runs); each is rounded once.
TFit FitInView(const Tentity& entity, const TProjectionShape& shape, float distance = 10.0f);

} // namespace pv
