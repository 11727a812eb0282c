// Opening a model as the viewer does, from file to centred entity, without any GL: the
// window, `--info` and `--snapshot` all read a model through here, on any thread.
#pragma once

#include "dxf/byte_source.h"
#include "dxf/read_progress.h"
#include "mesh/mesh.h"

#include <functional>
#include <memory>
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
};

/// Seconds spent in each step of an opening.
struct TLoadTimes {
    double Read = 0, Normals = 0, Centre = 0;
};

/// Fills `entity` (emptied first) from the file as the viewer's opening does: colour
/// kModelColour, the DXF reading, ComputeNormals, CentreOnOrigin, then the position
/// kModelPosition. Throws the reader's errors (InOutError, ConvertError, FloatOverflow),
/// FloatOverflow of the normals and TCancelled; the entity then keeps what was built before.
/// `times`, when given, receives the seconds of the steps that ran.
void LoadModel(Tentity& entity, const std::string& fileName, const TOpenSettings& settings = {},
               TLoadTimes* times = nullptr);

} // namespace pv
