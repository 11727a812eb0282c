/*
 * Turns the counts of a mesh reading into English phrases, each in a short form and a whole one.
 * The figures pass through Thousands, so one separator shared by the whole process marks them, and
 * small helpers choose singular or plural, name a face source and join a list. Both summaries walk
 * the face sources by index, so these come in the enum's numeric order, while skipped records come
 * largest first.
 */
#include "mesh_summary.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace pv {

namespace {

std::string Count(std::uint64_t n, const char* one, const char* many) {
    return Thousands(n) + ' ' + (n == 1 ? one : many);
}

// Where faces come from, as "in ..." phrases.
const char* Where(TFaceSource source) {
    switch (source) {
    case TFaceSource::Face3d:
        return "3DFACE entities";
    case TFaceSource::Polyface:
        return "polyface meshes";
    case TFaceSource::PolygonMesh:
        return "polygon meshes";
    case TFaceSource::Mesh:
        return "MESH entities";
    }
    return "";
}

// "a, b and c"
std::string Listed(const std::vector<std::string>& items) {
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The last item is found by i + 1, so with two items the first join is already " and " and
        // no comma appears.
        if (i > 0) text += i + 1 == items.size() ? " and " : ", ";
        text += items[i];
    }
    return text;
}

// The skipped records, most first: "3DSOLID x7".
std::vector<std::pair<std::string, std::uint64_t>> BySize(const TMeshStats& stats) {
    std::vector<std::pair<std::string, std::uint64_t>> items(stats.Skipped.begin(),
                                                             stats.Skipped.end());
    // Stable, so kinds with equal counts keep the order they have in Skipped.
    std::stable_sort(items.begin(), items.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    return items;
}

// Made on first use and handed out by reference, so that the setter can replace it in place.
// Nothing locks it, so it must be set before other threads format counts.
std::string& ThousandsSeparator() {
    static std::string separator = ",";
    return separator;
}

} // namespace

void SetThousandsSeparator(std::string separator) {
    ThousandsSeparator() = std::move(separator);
}

std::string Thousands(std::uint64_t n) {
    const std::string digits = std::to_string(n);
    std::string marked;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A mark goes in where a multiple of three digits is still to come: in 2738 that is at i =
        // 1, giving "2,738". The test i > 0 keeps 738 from starting with a mark.
        if (i > 0 && (digits.size() - i) % 3 == 0) marked += ThousandsSeparator();
        marked += digits[i];
    }
    return marked;
}

TSummaryText AllMeshesSummary(std::size_t faces, std::size_t points, const TMeshStats& stats,
                              std::string_view more) {
    TSummaryText text;
    text.Short = Count(faces, "face", "faces");
    text.Short += more;
    text.Whole = Count(faces, "face", "faces") + " and " + Count(points, "point", "points");
    text.Whole += more;
    text.Whole += " read";
    std::vector<std::string> sources;
    // The index is cast back to TFaceSource, so the enum's values must run from 0 to kFaceSources
    // - 1, in step with Faces.
    for (int s = 0; s < kFaceSources; ++s)
        if (stats.Faces[s] > 0)
            sources.push_back(Thousands(stats.Faces[s]) + " from " +
                              Where(static_cast<TFaceSource>(s)));
    if (!sources.empty()) text.Whole += ": " + Listed(sources);
    if (stats.ThroughInsert > 0)
        text.Whole += "; " + Thousands(stats.ThroughInsert) + " of them through block placements";
    const auto skipped = BySize(stats);
    if (skipped.empty()) {
        text.Whole += ".";
        return text;
    }
    std::vector<std::string> all;
    std::string first; // the two largest, for the short form
    bool acis = false;
    for (const auto& [what, n] : skipped) {
        all.push_back(what + " x" + Thousands(n));
        // The entry is already in `all`, so the size is 1 for the first kind and 2 for the second.
        // With three kinds the short form names two and ends in ", ...".
        if (all.size() <= 2) first += (all.size() > 1 ? ", " : "") + all.back();
        acis = acis || IsAcisType(what);
    }
    text.Short += "; skipped: " + first + (all.size() > 2 ? ", ..." : "");
    text.Whole += ". Skipped: " + Listed(all) + ".";
    if (acis)
        text.Whole += " 3DSOLID, BODY, REGION and SURFACE entities hold ACIS solid data, which a "
                      "mesh viewer cannot show.";
    return text;
}

std::string BinaryFileHint() {
    // Appended, not joined with +: GCC 12 with LTO takes the join for an overread.
    std::string hint = "Binary DXF file: its meshes are read with File > ";
    hint += kAllMeshesItem;
    return hint;
}

std::optional<TSummaryText> OtherReadingHint(const TMeshStats& other) {
    const std::uint64_t total = other.TotalFaces();
    if (total == 0) return std::nullopt;
    std::vector<std::string> places;
    int kinds = 0;
    for (int s = 0; s < kFaceSources; ++s) {
        if (other.Faces[s] == 0) continue;
        ++kinds;
        places.push_back(Count(other.Faces[s], "face", "faces") + " in " +
                         Where(static_cast<TFaceSource>(s)));
    }
    std::string where = Listed(places);
    if (other.ThroughInsert > 0)
        where += " (" + Thousands(other.ThroughInsert) + " of them through block placements)";
    std::string item = "File > ";
    item += kAllMeshesItem;
    TSummaryText text;
    text.Whole = "No 3DFACE read; " + where + ": " + item;
    // With one source and no block placements the whole text serves as the short one too.
    // Otherwise the sources are summed: 5 faces in polyface meshes and 3 in MESH entities become
    // "8 faces in other entities".
    text.Short =
        kinds == 1 && other.ThroughInsert == 0
            ? text.Whole
            : "No 3DFACE read; " + Count(total, "face", "faces") + " in other entities: " + item;
    return text;
}

} // namespace pv
