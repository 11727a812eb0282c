// Headless snapshots: open a model as the viewer does, draw one frame off-screen and keep it.
// The viewer's "Save picture" draws its open model through the same off-screen path.
#pragma once

#include "base/errors.h"
#include "mesh/mesh.h"
#include "png_image.h"

#include <optional>
#include <string>

namespace pv {

struct SnapshotOptions {
    std::string Output;     ///< PNG file that WriteSnapshot writes
    std::string File;       ///< DXF model to open
    bool AllMeshes = false; ///< read every mesh entity, not only the 3DFACEs
    int Width = 639;        ///< pixels, 1 to kMaxSnapshotSide
    int Height = 425;       ///< pixels, 1 to kMaxSnapshotSide
    TRenderMode Mode = rmSolid;
    TVec3 Rotation;                 ///< degrees about X, Y, Z
    float Z = -10.0f;               ///< Position z of the model
    std::optional<TRgb> Background; ///< 0..255 each; the viewer's 51, 153, 204 when absent
    std::optional<TRgb> Colour;     ///< recolours the loaded model when present
};

inline constexpr int kMaxSnapshotSide = 16384;

/// A snapshot that cannot be taken: "Snapshot size must be from 1x1 to 16384x16384" or
/// "Headless OpenGL is not available: <reason>".
class SnapshotError : public PvError {
public:
    using PvError::PvError;
};

/// Draws one frame of `entity` as the viewer's scene does (light number 1, the clear colour
/// `background` on GL's 0..1 scale, the projection for width x height) on an off-screen
/// surface of width x height pixels, and returns it. The entity is drawn as it stands:
/// position, rotation, view scale, render mode and colours. Needs no display and leaves no
/// GL context current. Throws SnapshotError for a size outside 1 to kMaxSnapshotSide or when
/// headless GL is not available.
TRgbImage DrawOffscreen(const Tentity& entity, const float (&background)[3], int width, int height);

/// DrawOffscreen on a surface with an alpha channel, cleared to alpha 0: the background is
/// transparent (0, 0, 0, 0) and what the entity covers is opaque. Throws as DrawOffscreen.
TRgbaImage DrawOffscreenTransparent(const Tentity& entity, int width, int height);

/// Opens options.File like the viewer (colour 120, 170, 210, normals, centred, at
/// (0, 0, -10), light number 1, background 0.2, 0.6, 0.8), applies the options and draws one
/// frame off-screen. Throws SnapshotError and the reader's errors (InOutError, ConvertError,
/// FloatOverflow).
TRgbImage RenderSnapshot(const SnapshotOptions& options);

/// RenderSnapshot, then writes the picture to options.Output as PNG; also throws
/// ImageFileError.
void WriteSnapshot(const SnapshotOptions& options);

} // namespace pv
