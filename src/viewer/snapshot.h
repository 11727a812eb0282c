// Headless snapshots: open a model as the viewer does, draw one frame off-screen and keep it.
// The viewer's "Save picture" draws its open model through the same off-screen path.
#pragma once

#include "base/errors.h"
#include "mesh/mesh.h"
#include "png_image.h"
#include "standard_views.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace pv {

/// How an off-screen picture draws its entity, besides the entity's own fields: what the
/// view's scene holds.
struct TPictureLook {
    float Background[3] = {0.2f, 0.6f, 0.8f}; ///< clear colour on GL's 0..1 scale
    bool Perspective = true;                  ///< false: orthographic (TsceneGL::Perspective)
    bool Edges = false;                       ///< the edge pass over a solid entity
};

struct SnapshotOptions {
    std::string Output;     ///< PNG file that WriteSnapshot writes
    std::string File;       ///< DXF model to open
    bool AllMeshes = false; ///< read every mesh entity, not only the 3DFACEs
    /// The faces take the drawing's own colours, index 7 drawn on the background.
    bool DrawingColours = false;
    /// Layers whose faces are left out (names, ASCII case ignored); a name that no layer
    /// has is an error.
    std::vector<std::string> LayersOff;
    int Width = 639;  ///< pixels, 1 to kMaxSnapshotSide
    int Height = 425; ///< pixels, 1 to kMaxSnapshotSide
    TRenderMode Mode = rmSolid;
    bool Edges = false; ///< the solid picture with edges (Mode rmSolid)
    bool Orthographic = false;
    /// Applied in this order: View (its rotation, then a fit, as the viewer's standard view),
    /// Fit (in the rotation then standing), Pan (added to Position x and y), then Rotation
    /// and Z where given.
    std::optional<TStandardView> View;
    bool Fit = false;
    std::optional<std::array<float, 2>> Pan; ///< added to Position x, y (the view's units)
    std::optional<TVec3> Rotation;           ///< degrees about X, Y, Z
    std::optional<float> Z;                  ///< Position z of the model
    std::optional<TRgb> Background;          ///< 0..255 each; the viewer's 51, 153, 204 when absent
    std::optional<TRgb> Colour;              ///< recolours the loaded model when present
};

inline constexpr int kMaxSnapshotSide = 16384;

/// A snapshot that cannot be taken: "Snapshot size must be from 1x1 to 16384x16384" or
/// "Headless OpenGL is not available: <reason>".
class SnapshotError : public PvError {
public:
    using PvError::PvError;
};

/// Draws one frame of `entity` as the viewer's scene does (light number 1, `look`'s clear
/// colour, projection and edge pass, the projection for width x height) on an off-screen
/// surface of width x height pixels, and returns it. The entity is drawn as it stands:
/// position, rotation, view scale, render mode and colours; nothing of the view's overlay.
/// Needs no display and leaves no GL context current. Throws SnapshotError for a size
/// outside 1 to kMaxSnapshotSide or when headless GL is not available.
TRgbImage DrawOffscreen(const Tentity& entity, const TPictureLook& look, int width, int height);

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
