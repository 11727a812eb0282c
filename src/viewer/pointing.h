// What the cursor points at: the point of the model's surface under a pixel, found from the
// depth that the frame just drawn left there (TDepthSample), in the entity's own coordinates
// and in the drawing's (the centring undone), and the shared point of the mesh it snaps to.
// No GL context is needed: the sample holds the depths and the frame's matrices.
#pragma once

#include "mesh/mesh.h"
#include "scene/scene.h"

#include <optional>
#include <string>

namespace pv {

/// A place in the drawing's own units and frame: the entity's coordinates plus its Centre.
struct TDrawingPoint {
    double X = 0, Y = 0, Z = 0;
    friend bool operator==(const TDrawingPoint&, const TDrawingPoint&) = default;
};

/// A point of the model: where it lies in the entity (the coordinates it is drawn with,
/// ViewScale not applied) and in the drawing.
struct TModelPoint {
    TVec3 Own;
    TDrawingPoint Drawing;
};

/// The drawing's place of a point of the entity's own coordinates.
TDrawingPoint InDrawing(const Tentity& entity, double x, double y, double z);

/// The surface point under the centre of view pixel (x, y) (y downwards): the depth the frame
/// left there, taken back through the frame's projection and the entity's matrix
/// (gluUnProject). Nothing where the frame drew nothing (depth 1) or outside the sample.
std::optional<TModelPoint> SurfacePointAt(const Tentity& entity, const TDepthSample& sample,
                                          std::int32_t x, std::int32_t y);

/// The pixels within which a pick snaps to a shared point.
inline constexpr double kSnapPixels = 8;

/// The shared point of the entity (one of its Points) whose place in the view lies nearest to
/// the centre of pixel (x, y), within `reach` pixels, among those the frame shows: between
/// the near and far planes, inside the sample, and not behind the surface drawn about its
/// pixel (its depth at most the largest of the depths drawn in the 3 x 3 pixels about it,
/// plus their spread). The first in the list of those equally near. Nothing when there is
/// none. Looks at every point: O(points).
std::optional<TModelPoint> SnapPointAt(const Tentity& entity, const TDepthSample& sample,
                                       std::int32_t x, std::int32_t y, double reach = kSnapPixels);

/// A pick at pixel (x, y): the snapped shared point, else the surface point under it.
std::optional<TModelPoint> PickAt(const Tentity& entity, const TDepthSample& sample, std::int32_t x,
                                  std::int32_t y);

/// "x 12.500  y -3.250  z 40.000": three decimals, a point as the separator, two blanks
/// between the parts, no minus sign on a value that rounds to zero.
std::string CoordinateText(const TDrawingPoint& p);

/// A value with three decimals as CoordinateText writes it.
std::string Decimal3(double v);

} // namespace pv
