// Opening a model as the viewer does, from file to centred entity, without any GL: the
// window, `--info` and `--snapshot` all read a model through here, on any thread.
#pragma once

#include "dxf/byte_source.h"
#include "dxf/mesh_stats.h"
#include "dxf/read_progress.h"
#include "mesh/mesh.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace pv {

/// The colour every face and point of a newly opened model receives.
inline constexpr TRgb kModelColour{120, 170, 210};
/// Where an opened model stands: ten units in front of the eye.
inline constexpr TVec3 kModelPosition{0, 0, -10};

/// How a file is read.
struct TOpenSettings {
    /// Counts the bytes read and carries a request to stop; may be null.
    TReadProgress* Progress = nullptr;
    /// Opens the named file for reading; FileSource when empty. Tests put a source here
    /// that they can hold back.
    std::function<std::unique_ptr<ByteSource>(const std::string&)> OpenSource;
    /// Reads every mesh entity of model space, not only the 3DFACEs after ENTITIES.
    bool AllMeshes = false;
    /// When the 3DFACE reading gives no face and no error, counts in a second pass what the
    /// reading of all mesh entities would give (TReadReport::Other).
    bool CountOtherReading = false;
    /// Gives the faces the drawing's own colours, index 7 drawn on `Background`.
    bool DrawingColours = false;
    TRgb Background{51, 153, 204};
};

/// What an opening read.
struct TReadReport {
    bool AllMeshes = false;     ///< the reading of all mesh entities was used
    TMeshStats Stats;           ///< what it found (AllMeshes only)
    bool EntitiesFound = false; ///< the 3DFACE reading met a line reading ENTITIES
    /// The file is a binary DXF file: the reading of all mesh entities reads it, the 3DFACE
    /// reading gives an empty model without an error (show BinaryFileHint(), mesh_summary.h).
    bool Binary = false;
    /// What the reading of all mesh entities would give, after a 3DFACE reading of a text
    /// that gave no face and no error (CountOtherReading only).
    std::optional<TMeshStats> Other;
    /// The file's last pair is a group code 0 with EOF: a file cut short, or one still being
    /// written, has not got it yet. Looked at only after a reading that ended without error.
    bool EndsWithEof = false;
};

/// Seconds spent in each step of an opening.
struct TLoadTimes {
    double Read = 0, Normals = 0, Centre = 0;
};

/// Fills `entity` (emptied first) from the file as the viewer's opening does: colour
/// kModelColour, the DXF reading, ComputeNormals, CentreOnOrigin, then the position
/// kModelPosition. Throws the reader's errors (InOutError, ConvertError, FloatOverflow),
/// FloatOverflow of the normals and TCancelled; the entity then keeps what was built before.
/// `times` and `report`, when given, receive the seconds of the steps that ran and what was
/// read, also when an error ends the opening.
void LoadModel(Tentity& entity, const std::string& fileName, const TOpenSettings& settings = {},
               TLoadTimes* times = nullptr, TReadReport* report = nullptr);

} // namespace pv
