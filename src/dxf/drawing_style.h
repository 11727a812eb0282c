// The colour and layer of the faces of a drawing, as its entities, its LAYER table and its
// block placements give them.
//
// An entity's colour is its group 420 (0xRRGGBB) when present, else its 62: 1..255 a palette
// index, 0 BYBLOCK, anything else (256, absent, negative) BYLAYER. BYLAYER is the colour of
// the entity's layer (group 8, "0" when absent) in the LAYER table: its 420, else the
// magnitude of its 62; a layer the table lacks has index 7. Inside a block, an entity on layer
// "0" takes the layer of the INSERT that placed the block (for colour and visibility), and
// BYBLOCK takes that INSERT's colour; at the top, BYBLOCK is index 7. Index 7 is the
// foreground: black on a light background, white on a dark one, decided by whoever draws.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace pv {

/// A resolved colour: 0xRRGGBB, or kForeground for index 7.
inline constexpr std::uint32_t kForeground = 0x1000000;

/// The colour that kForeground stands for on a background of (r, g, b): black when
/// 0.299 R + 0.587 G + 0.114 B >= 128, else white. Any other colour stays as it is.
std::uint32_t OnBackground(std::uint32_t colour, std::uint8_t r, std::uint8_t g, std::uint8_t b);

/// An entity's colour as written.
struct TColourSpec {
    enum TKind : std::uint8_t { ByLayer, ByBlock, Own };
    TKind Kind = ByLayer;
    std::uint32_t Colour = 0; ///< Own: 0xRRGGBB or kForeground
    friend bool operator==(const TColourSpec&, const TColourSpec&) = default;
};

/// The colour groups of one record, as they are read.
struct TColourGroups {
    bool HasIndex = false, HasTrue = false;
    std::int32_t Index = 256;
    std::int32_t True = 0;

    /// Reads a group 62 or 420 value; other codes are not looked at.
    void Set(std::int32_t code, std::int32_t value) {
        if (code == 62) {
            HasIndex = true;
            Index = value;
        } else if (code == 420) {
            HasTrue = true;
            True = value;
        }
    }
    /// The colour of an entity by the rules above.
    TColourSpec Entity() const;
    /// The colour of a layer: its 420, else the palette colour of |62| (index 7 when that
    /// is no index 1..255).
    std::uint32_t Layer() const;
    /// A polyface face record's own colour: its 420, or its 62 when 1..255; else ByLayer,
    /// meaning the mesh's colour.
    TColourSpec FaceRecord() const;
};

/// A layer as the drawing gives it.
struct TLayerEntry {
    std::string Name;         ///< the LAYER table's spelling, else the first use's
    std::uint32_t Colour = 0; ///< 0xRRGGBB or kForeground
    bool On = true;           ///< the table does not mark it off (negative 62) nor frozen
    bool InTable = false;
};

/// The layers of a reading: the LAYER table's entries in their order, then layers used but
/// not in the table as they are met. Names match without regard to ASCII case.
class TLayerList {
public:
    TLayerList();
    /// A LAYER table entry; a later entry of a name already listed changes nothing.
    void AddTableEntry(const std::string& name, const TColourGroups& colour, std::int32_t flags);
    /// The number of the layer `name`, listed as it is first met when the table lacks it.
    std::uint32_t Use(const std::string& name);
    const TLayerEntry& operator[](std::uint32_t i) const { return layers_[i]; }
    const std::vector<TLayerEntry>& Entries() const { return layers_; }
    /// The number of layer "0".
    static constexpr std::uint32_t kZero = 0;

private:
    std::vector<TLayerEntry> layers_;
    std::unordered_map<std::string, std::uint32_t> byKey_;
};

/// What an entity says of its faces' colour and layer, before placements are known.
struct TEntityStyle {
    std::uint32_t Layer = TLayerList::kZero;
    TColourSpec Colour;
    friend bool operator==(const TEntityStyle&, const TEntityStyle&) = default;
};

/// What the INSERTs around an entity give it: the layer that stands for "0" and the colour
/// that stands for BYBLOCK. The top: layer "0" itself and index 7.
struct TPlacingStyle {
    std::uint32_t Layer = TLayerList::kZero;
    std::uint32_t ByBlock = kForeground;
};

/// The colour and layer of a face: what the readers hand to a sink.
struct TFaceStyle {
    std::uint32_t Colour = kForeground; ///< 0xRRGGBB or kForeground
    std::uint32_t Layer = TLayerList::kZero;
    friend bool operator==(const TFaceStyle&, const TFaceStyle&) = default;
};

/// The face style of an entity `style` placed within `around`.
TFaceStyle Resolve(const TEntityStyle& style, const TPlacingStyle& around,
                   const TLayerList& layers);

/// What an INSERT of `style` placed within `around` gives the entities of its block.
TPlacingStyle Within(const TEntityStyle& style, const TPlacingStyle& around,
                     const TLayerList& layers);

} // namespace pv
