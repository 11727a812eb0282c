// The model information of the View menu: what the open model is and what its reading found,
// as figures for a dialog and as one text to copy.
#pragma once

#include "dxf/mesh_stats.h"
#include "mesh/mesh.h"
#include "model_load.h"
#include "pointing.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace pv {

struct TModelInformation {
    bool HasModel = false;                  ///< false: nothing opened yet (the rest is empty)
    std::string File;                       ///< as it was opened
    std::optional<std::uintmax_t> FileSize; ///< bytes; nothing when the file cannot be asked
    bool AllMeshes = false;                 ///< the reading of all mesh entities was used
    std::size_t Faces = 0, Points = 0;
    TMeshStats Stats; ///< faces by source and records skipped (AllMeshes only), as --info
    /// The box around the points in the drawing's units and frame (the centring undone);
    /// nothing without points.
    std::optional<TDrawingPoint> Min, Max;
    double ReadSeconds = 0; ///< reading, normals and centring together
};

/// The information of an opened model: `entity` as it stands, read from `file` as `report`
/// and `times` say. The file's size is asked of the file system now.
TModelInformation ModelInformationOf(const std::string& file, const Tentity& entity,
                                     const TReadReport& report, const TLoadTimes& times);

/// The information as lines of text, for the dialog's Copy: file, size, reading, faces and
/// points, faces by source and records skipped (the reading of all mesh entities), the
/// bounding box (minimum, maximum, size in x, y, z) and the seconds spent reading; "No model"
/// before an opening.
std::string ModelInformationText(const TModelInformation& info);

} // namespace pv
