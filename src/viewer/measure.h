// Measuring a distance on the model: two picks make a measurement, a third starts the next.
#pragma once

#include "pointing.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pv {

/// A press and a release at most this many pixels apart make a click; farther, a drag.
inline constexpr double kClickPixels = 4;

/// Whether a press at (pressX, pressY) and a release at (releaseX, releaseY) make a click:
/// at most kClickPixels apart (straight-line distance).
bool IsClick(std::int32_t pressX, std::int32_t pressY, std::int32_t releaseX,
             std::int32_t releaseY);

/// The distance between two points of the drawing and its parts along X, Y and Z (To - From).
struct TMeasurement {
    TDrawingPoint From, To;
    double Distance = 0, Dx = 0, Dy = 0, Dz = 0;
};

/// From `from` to `to`, worked in long double.
TMeasurement Measure(const TDrawingPoint& from, const TDrawingPoint& to);

/// "distance 5.000  dx 3.000  dy 4.000  dz 0.000" (drawing units, as CoordinateText).
std::string MeasurementText(const TMeasurement& m);

/// The picks of a measurement in progress.
class TMeasure {
public:
    /// Adds a pick; after two, a pick starts a new measurement with itself as the first.
    void Add(const TModelPoint& pick);
    /// Forgets the picks and the last measurement.
    void Clear() {
        picks_.clear();
        last_.reset();
    }
    const std::vector<TModelPoint>& Picks() const { return picks_; }
    /// The measurement of the two picks, once there are two.
    std::optional<TMeasurement> Result() const;
    /// The last measurement made, kept while the next one waits for its second pick.
    const std::optional<TMeasurement>& Last() const { return last_; }
    /// What the status bar shows while measuring: the next step to take, the first point,
    /// or MeasurementText.
    std::string StatusText() const;

private:
    std::vector<TModelPoint> picks_;
    std::optional<TMeasurement> last_;
};

} // namespace pv
