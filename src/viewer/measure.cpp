/*
 * Tells clicks from drags and measures between two picked points. Add collects picks in TMeasure;
 * at the second one Result calls Measure, and the outcome is also kept as the last measurement.
 * StatusText follows the number of picks.
 */
#include "measure.h"

#include <cmath>

namespace pv {

bool IsClick(std::int32_t pressX, std::int32_t pressY, std::int32_t releaseX,
             std::int32_t releaseY) {
    // Widened before subtracting, as the difference of two 32-bit values can overflow 32 bits.
    const double dx = static_cast<double>(releaseX) - pressX;
    const double dy = static_cast<double>(releaseY) - pressY;
    // Compares squares: (3, 2) gives 13 <= 16, a click; (3, 3) gives 18, a drag.
    return dx * dx + dy * dy <= kClickPixels * kClickPixels;
}

TMeasurement Measure(const TDrawingPoint& from, const TDrawingPoint& to) {
    using L = long double;
    const L dx = L(to.X) - from.X, dy = L(to.Y) - from.Y, dz = L(to.Z) - from.Z;
    return {from,
            to,
            static_cast<double>(std::sqrt(dx * dx + dy * dy + dz * dz)),
            static_cast<double>(dx),
            static_cast<double>(dy),
            static_cast<double>(dz)};
}

std::string MeasurementText(const TMeasurement& m) {
    std::string text = "distance ";
    text += Decimal3(m.Distance);
    text += "  dx ";
    text += Decimal3(m.Dx);
    text += "  dy ";
    text += Decimal3(m.Dy);
    text += "  dz ";
    text += Decimal3(m.Dz);
    return text;
}

void TMeasure::Add(const TModelPoint& pick) {
    // A third pick drops the first two but leaves last_ alone.
    if (picks_.size() >= 2) picks_.clear();
    picks_.push_back(pick);
    if (picks_.size() == 2) last_ = Result();
}

std::optional<TMeasurement> TMeasure::Result() const {
    if (picks_.size() < 2) return std::nullopt;
    return Measure(picks_[0].Drawing, picks_[1].Drawing);
}

std::string TMeasure::StatusText() const {
    if (picks_.empty()) return "Measure: click the first point";
    if (picks_.size() == 1)
        return "Measure from " + CoordinateText(picks_[0].Drawing) + ": click the second point";
    // Two picks are present here, so Result holds a value.
    return MeasurementText(*Result());
}

} // namespace pv
