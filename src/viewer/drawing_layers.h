// The layers of an opened model as the user sees them: those that hold faces, with their
// face counts, and the model without the faces of some of them.
#pragma once

#include "mesh/mesh.h"

#include <cstddef>
#include <string>
#include <vector>

namespace pv {

/// A layer that holds faces.
struct TLayerFaces {
    std::uint32_t Layer = 0; ///< its number in Tentity::Layers
    std::string Name;
    std::size_t Faces = 0;
    TRgb Colour;
    bool On = true; ///< as the drawing says (off or frozen: false)
};

/// The layers of `entity` that hold faces: those of the LAYER table in its order, then the
/// others by name in byte order. Empty when the model knows no layers.
std::vector<TLayerFaces> LayersWithFaces(const Tentity& entity);

/// The number of distinct face colours.
std::size_t DistinctFaceColours(const Tentity& entity);

/// The numbers in Tentity::Layers of the layers named in `names` (ASCII case ignored).
/// Throws PvError "The drawing has no layer NAME" for a name that none has.
std::vector<std::uint32_t> LayersNamed(const Tentity& entity,
                                       const std::vector<std::string>& names);

/// Whether the view shows `layer` when a model opens: with the drawing's colours, unless the
/// drawing marks it off or frozen; without them, always (the picture is then the one of a
/// drawing without layers).
inline bool ShownAtOpening(const TModelLayer& layer, bool drawingColours) {
    return !drawingColours || layer.On;
}

/// Shows the layers of `entity` as a model opens (ShownAtOpening).
void ShowLayersAtOpening(Tentity& entity, bool drawingColours);

/// Shows the layers of `entity`, a file read again, as the view showed them in `before`, the
/// model shown until now, opened with `drawingColoursBefore`: a layer of the same name (ASCII
/// case ignored) that the user showed or hid against ShownAtOpening keeps that choice; the
/// others are shown as a model opens with `drawingColours`.
void ShowLayersAsBefore(Tentity& entity, bool drawingColours, const Tentity& before,
                        bool drawingColoursBefore);

/// Leaves out the faces of the layers numbered in `hidden`: the entity is built again from
/// the other faces, in their order, with their colours, normals and hidden edges; its points
/// are those the kept faces use. Centre, position, rotation and scale stay.
void LeaveOutLayers(Tentity& entity, const std::vector<std::uint32_t>& hidden);

} // namespace pv
