/*
 * Lists a drawing's layers and face colours, decides which layers are shown and can strip the
 * faces of chosen layers from an entity. Layers are referred to by their index in entity.Layers,
 * which is also what the per-face layer numbers hold, so that table keeps its order and length
 * throughout. Lookups by name, from a caller's list or from an earlier entity, go through Folded
 * and ignore ASCII case.
 */
#include "drawing_layers.h"

#include "base/errors.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace pv {

namespace {

// Only A to Z are folded; other bytes, including those of accented UTF-8 letters, must match
// exactly.
std::string Folded(const std::string& name) {
    std::string key = name;
    for (char& ch : key)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    return key;
}

} // namespace

std::vector<TLayerFaces> LayersWithFaces(const Tentity& entity) {
    std::vector<TLayerFaces> layers;
    if (entity.Layers.empty()) return layers;
    std::vector<std::size_t> counts(entity.Layers.size(), 0);
    // An empty FaceLayers means that all faces lie on SoleLayer. Numbers beyond the layer table
    // are not counted in either case.
    if (entity.FaceLayers.empty()) {
        if (entity.SoleLayer < counts.size()) counts[entity.SoleLayer] = entity.Faces.size();
    } else {
        for (const std::uint32_t layer : entity.FaceLayers)
            if (layer < counts.size()) ++counts[layer];
    }
    for (std::uint32_t i = 0; i < entity.Layers.size(); ++i) {
        if (counts[i] == 0) continue;
        const TModelLayer& layer = entity.Layers[i];
        layers.push_back({i, layer.Name, counts[i], layer.Colour, layer.On});
    }
    // The table's layers come first, in its order; the others (listed as they were met)
    // follow by name.
    const auto firstOther = std::find_if(layers.begin(), layers.end(), [&](const TLayerFaces& l) {
        return !entity.Layers[l.Layer].InTable;
    });
    // Table layers keep their order because they stand before firstOther and are not sorted. Table
    // layers 0 and A followed by others Z and B come out as 0, A, B, Z. The comparison is by
    // bytes, so Z sorts before a.
    std::stable_sort(firstOther, layers.end(), [&](const TLayerFaces& a, const TLayerFaces& b) {
        return entity.Layers[a.Layer].InTable == entity.Layers[b.Layer].InTable
                   ? a.Name < b.Name
                   : entity.Layers[a.Layer].InTable;
    });
    return layers;
}

std::size_t DistinctFaceColours(const Tentity& entity) {
    std::unordered_set<std::uint32_t> colours;
    // A packed colour uses only 24 bits, so this start value equals none of them and the first
    // face is always inserted.
    std::uint32_t last = 0xFFFFFFFFu; // no colour: faces of one colour mostly come in runs
    for (const tface& f : entity.Faces) {
        const std::uint32_t rgb = std::uint32_t{f.Colour.R} << 16 | f.Colour.G << 8 | f.Colour.B;
        if (rgb == last) continue;
        last = rgb;
        colours.insert(rgb);
    }
    return colours.size();
}

std::vector<std::uint32_t> LayersNamed(const Tentity& entity,
                                       const std::vector<std::string>& names) {
    std::vector<std::uint32_t> numbers;
    for (const std::string& name : names) {
        bool found = false;
        // The search does not stop at a match: layers whose names differ only in case are all
        // returned, and a name given twice yields its numbers twice.
        for (std::uint32_t i = 0; i < entity.Layers.size(); ++i)
            if (Folded(entity.Layers[i].Name) == Folded(name)) {
                numbers.push_back(i);
                found = true;
            }
        // One unknown name fails the whole call, and no partial list is returned.
        if (!found) throw PvError("The drawing has no layer " + name);
    }
    return numbers;
}

void ShowLayersAtOpening(Tentity& entity, bool drawingColours) {
    for (TModelLayer& layer : entity.Layers)
        layer.Shown = ShownAtOpening(layer, drawingColours);
}

void ShowLayersAsBefore(Tentity& entity, bool drawingColours, const Tentity& before,
                        bool drawingColoursBefore) {
    std::unordered_map<std::string, bool> chosen; // folded name: shown
    for (const TModelLayer& layer : before.Layers)
        if (layer.Shown != ShownAtOpening(layer, drawingColoursBefore))
            chosen.emplace(Folded(layer.Name), layer.Shown);
    for (TModelLayer& layer : entity.Layers) {
        const auto choice = chosen.find(Folded(layer.Name));
        layer.Shown =
            choice != chosen.end() ? choice->second : ShownAtOpening(layer, drawingColours);
    }
}

// Rebuilds the entity from copies of the faces to keep. The layer table stays whole, hidden layers
// included, so the kept faces' layer numbers remain valid.
void LeaveOutLayers(Tentity& entity, const std::vector<std::uint32_t>& hidden) {
    if (hidden.empty()) return;
    const auto isHidden = [&](std::uint32_t layer) {
        return std::find(hidden.begin(), hidden.end(), layer) != hidden.end();
    };
    // The kept faces, as they stand, before the entity is emptied.
    struct TKept {
        TRgb Colour;
        std::uint32_t Layer;
        std::uint8_t Hidden;
        std::vector<std::pair<TVec3, TVec3>> Corners; // position, normal
    };
    std::vector<TKept> kept;
    std::size_t i = 0;
    // Hidden-edge values are used only when there is one for each face; otherwise they count as 0.
    const bool edges = entity.HiddenEdges.size() == entity.Faces.size();
    for (const tface& f : entity.Faces) {
        const std::uint32_t layer = entity.FaceLayer(i);
        const std::uint8_t hiddenEdges = edges ? entity.HiddenEdges[i] : 0;
        // Advanced before the skip below, so that the index stays in step with the faces.
        ++i;
        if (isHidden(layer)) continue;
        TKept k{f.Colour, layer, hiddenEdges, {}};
        for (std::size_t v = 0; v < f.Vertices.size(); ++v) {
            const Tvertex& vertex = f.Vertices[v];
            // Positions are copied by value, because the vertices only point to them and the
            // entity is about to be cleared.
            k.Corners.push_back(
                {{vertex.Point->x, vertex.Point->y, vertex.Point->z}, vertex.Normal});
        }
        kept.push_back(std::move(k));
    }
    const TRgb colour = entity.Colour;
    const TVec3 centre = entity.Centre;
    std::vector<TModelLayer> layers = std::move(entity.Layers);
    entity.Clear();
    entity.Layers = std::move(layers);
    entity.Centre = centre;
    bool anyHidden = false;
    for (const TKept& k : kept) {
        // Set ahead of NewFace, as the face's colour is passed on through the entity's current
        // colour; the entity's own is put back at the end.
        entity.SetColour(k.Colour.R, k.Colour.G, k.Colour.B);
        tface& f = entity.NewFace();
        for (const auto& [at, normal] : k.Corners)
            f.AddVertex(at.x, at.y, at.z, normal.x, normal.y, normal.z);
        // Each kept face gets an explicit layer number, even where SoleLayer served for all of
        // them before.
        entity.FaceLayers.push_back(k.Layer);
        anyHidden = anyHidden || k.Hidden != 0;
    }
    // Either each face gets a value or none does, which keeps the list parallel to Faces when it
    // is filled.
    if (anyHidden)
        for (const TKept& k : kept)
            entity.HiddenEdges.push_back(k.Hidden);
    entity.SetColour(colour.R, colour.G, colour.B);
    entity.Touch();
}

} // namespace pv
