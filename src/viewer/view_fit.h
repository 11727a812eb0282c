// Fitting a model into the view: the uniform view scale at which the bounding sphere of its
// points fills the view's narrower opening, seen from the distance at which a model opens.
#pragma once

#include "mesh/mesh.h"

namespace pv {

/// The axis-aligned box around a model's points.
struct TBounds {
    TVec3 Min, Max;
    bool Empty = true; ///< no points: Min and Max mean nothing
};

/// The box around the points of `entity` (its own coordinates, before any transform).
TBounds PointBounds(const Tentity& entity);

/// What Fit leaves the view with: the entity's ViewScale and its Position z.
struct TFit {
    float Scale = 1;
    float Z = -10;
};

/// The share of the narrower half-opening that a fitted model's bounding sphere takes: the
/// rest is the margin.
inline constexpr long double kFitFill = 0.95L;

/// Fits the sphere around `bounds` (centre and half diagonal of the box) into a view with
/// the vertical field of view `fieldOfViewY` (degrees) and `width` x `height` pixels, at the
/// distance `distance` in front of the eye (the model's origin stays on the view's axis).
/// The sphere is taken about the model's origin (its radius grows by the centre's offset), so
/// it fits however the model is turned. Its radius becomes kFitFill x distance x sin(a), a
/// being the smaller of the vertical and horizontal half-openings: the sphere's outline then
/// lies inside that opening with a 5 % margin. Worked in long double, rounded once. An empty
/// box or one of a single point gives scale 1; the scale is kept within the positive finite
/// floats. A height below 1 counts as 1.
TFit FitInView(const TBounds& bounds, float fieldOfViewY, int width, int height,
               float distance = 10.0f);

} // namespace pv
