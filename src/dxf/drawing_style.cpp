/*
 * Turns the colours and layers that records give into the final colour and layer of each face.
 * TColourGroups reduces a record's groups to a specification or a colour, and TLayerList numbers
 * the layers that specifications refer to. Resolve combines an entity's style with what surrounds
 * it. Within does so for an INSERT and returns the surroundings for its block's entities, so
 * nested placements are worked out from the outermost inwards.
 */
#include "drawing_style.h"

#include "blocks.h"
#include "colour_palette.h"

#include <cstdlib>

namespace pv {

namespace {

std::uint32_t IndexColour(std::int32_t index) {
    return index == 7 ? kForeground : PaletteColour(index);
}

// The mask keeps the value below kForeground (0x1000000), so a true colour is never mistaken for
// the foreground.
std::uint32_t TrueColour(std::int32_t value) {
    return static_cast<std::uint32_t>(value) & 0xFFFFFFu;
}

constexpr std::int32_t kFrozen = 1;

} // namespace

std::uint32_t OnBackground(std::uint32_t colour, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    if (colour != kForeground) return colour;
    // 0.299 R + 0.587 G + 0.114 B >= 128, in integers so that the border is exact.
    const int luma = 299 * r + 587 * g + 114 * b;
    // The weights add up to 1000: a grey of 128 gives exactly 128000 and so black, a grey of 127
    // gives 127000 and so white.
    return luma >= 128000 ? 0x000000u : 0xFFFFFFu;
}

TColourSpec TColourGroups::Entity() const {
    if (HasTrue) return {TColourSpec::Own, TrueColour(True)};
    if (HasIndex && Index >= 1 && Index <= 255) return {TColourSpec::Own, IndexColour(Index)};
    if (HasIndex && Index == 0) return {TColourSpec::ByBlock, 0};
    return {};
}

std::uint32_t TColourGroups::Layer() const {
    if (HasTrue) return TrueColour(True);
    // INT32_MIN has no positive counterpart in 32 bits, so it becomes 0 and ends as the
    // foreground; -3 becomes 3.
    const std::int32_t index = Index == INT32_MIN ? 0 : std::abs(Index);
    return index >= 1 && index <= 255 ? IndexColour(index) : kForeground;
}

TColourSpec TColourGroups::FaceRecord() const {
    if (HasTrue) return {TColourSpec::Own, TrueColour(True)};
    if (HasIndex && Index >= 1 && Index <= 255) return {TColourSpec::Own, IndexColour(Index)};
    return {};
}

TLayerList::TLayerList() {
    // Must be the first layer listed, so that its number is kZero, which Resolve compares against.
    Use("0");
}

void TLayerList::AddTableEntry(const std::string& name, const TColourGroups& colour,
                               std::int32_t flags) {
    const std::uint32_t i = Use(name);
    TLayerEntry& layer = layers_[i];
    if (layer.InTable) return;
    // Layer "0" is listed before the table is read; it takes the table's place and spelling.
    layer.Name = name;
    layer.Colour = colour.Layer();
    // The sign of the index counts even when a true colour supplies the layer's colour.
    layer.On = !(colour.HasIndex && colour.Index < 0) && (flags & kFrozen) == 0;
    layer.InTable = true;
}

std::uint32_t TLayerList::Use(const std::string& name) {
    const std::string key = BlockKey(name);
    if (const auto it = byKey_.find(key); it != byKey_.end()) return it->second;
    const auto i = static_cast<std::uint32_t>(layers_.size());
    layers_.push_back({name, kForeground, true, false});
    byKey_.emplace(key, i);
    return i;
}

TFaceStyle Resolve(const TEntityStyle& style, const TPlacingStyle& around,
                   const TLayerList& layers) {
    TFaceStyle face;
    face.Layer = style.Layer == TLayerList::kZero ? around.Layer : style.Layer;
    switch (style.Colour.Kind) {
    case TColourSpec::Own:
        face.Colour = style.Colour.Colour;
        break;
    case TColourSpec::ByBlock:
        face.Colour = around.ByBlock;
        break;
    case TColourSpec::ByLayer:
        // Looks up the layer already substituted: an entity on layer "0" inside an INSERT on layer
        // 3 gets the colour of layer 3.
        face.Colour = layers[face.Layer].Colour;
        break;
    }
    return face;
}

TPlacingStyle Within(const TEntityStyle& style, const TPlacingStyle& around,
                     const TLayerList& layers) {
    const TFaceStyle insert = Resolve(style, around, layers);
    return {insert.Layer, insert.Colour};
}

} // namespace pv
