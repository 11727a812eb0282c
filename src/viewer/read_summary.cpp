#include "read_summary.h"

#include "mesh_summary.h"

namespace pv {

namespace {

std::string Count(std::size_t n, const char* one, const char* many) {
    return Thousands(n) + ' ' + (n == 1 ? one : many);
}

} // namespace

std::string ReadSummary(std::size_t faces, std::size_t points, bool complete) {
    std::string counts = Count(faces, "face", "faces");
    counts += ", ";
    counts += Count(points, "point", "points");
    counts += " read";
    if (!complete) return "Opening broken off: " + counts;
    if (faces == 0) return "The file holds no 3DFACE entity in its ENTITIES section";
    return counts;
}

} // namespace pv
