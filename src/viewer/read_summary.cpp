/*
 * Puts the counts of an opening into words; LayerColourCounts makes the optional middle part,
 * which ReadSummary takes as `more`.
 */
#include "read_summary.h"

#include "mesh_summary.h"

namespace pv {

namespace {

std::string Count(std::size_t n, const char* one, const char* many) {
    return Thousands(n) + ' ' + (n == 1 ? one : many);
}

} // namespace

std::string LayerColourCounts(std::size_t layers, std::size_t colours) {
    std::string text;
    if (layers > 1) text += ", " + Count(layers, "layer", "layers");
    if (colours > 1) text += ", " + Count(colours, "colour", "colours");
    return text;
}

std::string ReadSummary(std::size_t faces, std::size_t points, bool complete,
                        std::string_view more) {
    std::string counts = Count(faces, "face", "faces");
    counts += ", ";
    counts += Count(points, "point", "points");
    counts += more;
    counts += " read";
    if (!complete) return "Opening broken off: " + counts;
    // Tested after `complete`, so an opening broken off with nothing read still reports 0 faces;
    // here the points and `more` are dropped.
    if (faces == 0) return "The file holds no 3DFACE entity in its ENTITIES section";
    return counts;
}

} // namespace pv
