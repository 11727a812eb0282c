// The status bar's words for the reading of all mesh entities: what it built and skipped,
// and, after a 3DFACE reading that found nothing, what it would have found.
#pragma once

#include "dxf/mesh_stats.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace pv {

/// A text for a narrow place and the whole of it, for a tool tip.
struct TSummaryText {
    std::string Short;
    std::string Whole;
};

/// A count with its thousands marked: "2,738" (the separator as set below).
std::string Thousands(std::uint64_t n);

/// The mark between groups of three digits in every count of the texts above: the user's
/// locale's in the window ("." in German, a narrow no-break space in French), a comma until
/// set. Set once, before any reading starts.
void SetThousandsSeparator(std::string separator);

/// After a complete reading of all mesh entities: "5,328 faces; skipped: 3DSOLID x7", and in
/// whole the points, the sources of the faces and every kind of record left out.
/// `more` (LayerColourCounts) follows the counts of faces and points in both forms.
TSummaryText AllMeshesSummary(std::size_t faces, std::size_t points, const TMeshStats& stats,
                              std::string_view more = {});

/// After a 3DFACE reading that gave no face: where the faces are that the reading of all mesh
/// entities would show, and the menu item that switches it on ("No 3DFACE read; 2,738 faces
/// in polyface meshes: File > Read all mesh entities"). Nothing when it finds none either.
std::optional<TSummaryText> OtherReadingHint(const TMeshStats& other);

/// The File menu item that switches the reading of all mesh entities on.
inline constexpr const char* kAllMeshesItem = "Read all mesh entities";

/// After a 3DFACE reading of a binary DXF file (TReadReport::Binary): "Binary DXF file: its
/// meshes are read with File > Read all mesh entities".
std::string BinaryFileHint();

} // namespace pv
