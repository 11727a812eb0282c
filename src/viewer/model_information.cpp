/*
 * Gathers an opened model's figures into one record and turns that record into text.
 * ModelInformationOf does the asking and measuring, so ModelInformationText works from the record
 * alone and touches neither the file nor the entity. Values that may be lacking, the file size and
 * the box, travel as optionals and get words of their own in the text.
 */
#include "model_information.h"

#include "mesh_summary.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <limits>

namespace pv {

TModelInformation ModelInformationOf(const std::string& file, const Tentity& entity,
                                     const TReadReport& report, const TLoadTimes& times) {
    TModelInformation info;
    info.HasModel = true;
    info.File = file;
    std::error_code error;
    // The overload with an error code reports a missing file without throwing; the size then stays
    // empty and is shown as "unknown".
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (!error) info.FileSize = size;
    info.AllMeshes = report.AllMeshes;
    info.Faces = entity.Faces.size();
    info.Points = entity.Points.size();
    info.Stats = report.Stats;
    if (!entity.Points.empty()) {
        constexpr double kBig = std::numeric_limits<double>::infinity();
        // The corners start at the opposite infinities, so the first point replaces both. Without
        // points the infinities would remain, hence the test for an empty list.
        TDrawingPoint low{kBig, kBig, kBig}, high{-kBig, -kBig, -kBig};
        for (const Tpoint& p : entity.Points) {
            const TDrawingPoint d = InDrawing(entity, p.x, p.y, p.z);
            low = {std::min(low.X, d.X), std::min(low.Y, d.Y), std::min(low.Z, d.Z)};
            high = {std::max(high.X, d.X), std::max(high.Y, d.Y), std::max(high.Z, d.Z)};
        }
        info.Min = low;
        info.Max = high;
    }
    info.ReadSeconds = times.Read + times.Normals + times.Centre;
    return info;
}

namespace {

std::string Xyz(double x, double y, double z) {
    return "x " + Decimal3(x) + "  y " + Decimal3(y) + "  z " + Decimal3(z);
}

} // namespace

std::string ModelInformationText(const TModelInformation& info) {
    if (!info.HasModel) return "No model\n";
    std::string text = "File: " + info.File + "\n";
    text += "Size: " + (info.FileSize ? Thousands(*info.FileSize) + " bytes" : "unknown") + "\n";
    text += "Reading: ";
    text += info.AllMeshes ? "all mesh entities" : "3DFACE entities";
    text += "\nFaces: " + Thousands(info.Faces) + "\nPoints: " + Thousands(info.Points) + "\n";
    if (info.AllMeshes) {
        text += "Faces from:";
        // A source with 0 faces is listed too, unlike in AllMeshesSummary, which leaves it out.
        for (int s = 0; s < kFaceSources; ++s) {
            text += s == 0 ? " " : ", ";
            text += SourceName(static_cast<TFaceSource>(s));
            text += ' ';
            text += Thousands(info.Stats.Faces[s]);
        }
        text += "; through INSERT " + Thousands(info.Stats.ThroughInsert) + "\n";
        text += "Skipped:";
        if (info.Stats.Skipped.empty()) text += " nothing";
        bool first = true;
        // The records come in the order of Skipped itself, not sorted by count as in the summary.
        for (const auto& [what, n] : info.Stats.Skipped) {
            text += first ? " " : ", ";
            first = false;
            text += what + " " + Thousands(n);
        }
        text += "\n";
    }
    if (info.Min && info.Max) {
        const TDrawingPoint& a = *info.Min;
        const TDrawingPoint& b = *info.Max;
        text += "Bounding box (drawing units):\n";
        text += "  minimum  " + Xyz(a.X, a.Y, a.Z) + "\n";
        text += "  maximum  " + Xyz(b.X, b.Y, b.Z) + "\n";
        text += "  size     " + Xyz(b.X - a.X, b.Y - a.Y, b.Z - a.Z) + "\n";
    } else {
        text += "Bounding box: none (no points)\n";
    }
    char seconds[64];
    // The size given to snprintf makes it cut an overlong line instead of writing past the buffer.
    std::snprintf(seconds, sizeof seconds, "Reading took %.3f s\n", info.ReadSeconds);
    text += seconds;
    return text;
}

} // namespace pv
