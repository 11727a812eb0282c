/*
 * Turns a DXF source into faces of a Tentity, on one thread or two. ReadDxf picks a reader for the
 * 3DFACEs or for all meshes, and the reader drives a TEntityBuilder, directly or through
 * ReadAhead's batches. A style applies to the triangles after it, so the order of calls must be
 * kept. The builder touches the entity only on the calling thread, while the reading fills the
 * statistics, from which the layer table is made once the reading is over.
 */
#include "dxf_load.h"

#include "dxf/face_reader.h"
#include "dxf/mesh_reader.h"
#include "dxf/read_ahead.h"

#include <cstdint>
#include <vector>

namespace pv {

namespace {

constexpr std::uint64_t kTwoThreadsFrom = std::uint64_t(1) << 20;

// Builds each triangle as one face of the entity, and keeps its hidden edges in the
// entity's HiddenEdges from the first face that hides one on.
class TEntityBuilder : public TLookaheadSink {
public:
    TEntityBuilder(Tentity& entity, const TDxfReadOptions& options)
        : entity_(entity), colours_(options.DrawingColours), background_(options.Background),
          firstFace_(entity.Faces.size()) {}
    void Style(const TFaceStyle& style) override {
        // Kept before the early return, so that faces get their layers even when the drawing's
        // colours are not wanted.
        layer_ = style.Layer;
        if (!colours_) return;
        const std::uint32_t rgb =
            OnBackground(style.Colour, background_.R, background_.G, background_.B);
        entity_.SetColour(static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                          static_cast<std::uint8_t>(rgb));
    }
    void Triangle(const TCorner& a, const TCorner& b, const TCorner& c, TEdgeBits hidden) override {
        NoteLayer();
        tface& f = entity_.NewFace();
        for (const TCorner* corner : {&a, &b, &c})
            f.AddVertex(corner->x, corner->y, corner->z, 0, 0, 1);
        std::vector<std::uint8_t>& edges = entity_.HiddenEdges;
        if (hidden == 0 && edges.empty()) return;
        // NewFace has already counted this face. If the third face is the first to hide an edge,
        // the list is filled to {0, 0} before its bits are added; from then on every face adds a
        // byte, even a zero.
        edges.resize(entity_.Faces.size() - 1); // the faces before hide nothing
        edges.push_back(hidden);
    }
    void Upcoming(const TCorner& corner) override {
        entity_.HintPoint(corner.x, corner.y, corner.z);
    }

private:
    // Keeps the layer of the face about to be made: nothing while every face is on one.
    void NoteLayer() {
        // Must run before NewFace, as `faces` counts only the faces already made. With three faces
        // on layer 4 and the next on 7, the list becomes {4, 4, 4} and then gains 7.
        std::vector<std::uint32_t>& layers = entity_.FaceLayers;
        const std::size_t faces = entity_.Faces.size();
        if (faces == firstFace_ && layers.empty()) entity_.SoleLayer = layer_;
        if (layers.empty() && layer_ == entity_.SoleLayer) return;
        if (layers.empty()) layers.assign(faces, entity_.SoleLayer);
        layers.push_back(layer_);
    }

    Tentity& entity_;
    bool colours_;
    TRgb background_;
    std::size_t firstFace_;
    std::uint32_t layer_ = 0;
};

TRgb Rgb(std::uint32_t colour, const TRgb& background) {
    const std::uint32_t rgb = OnBackground(colour, background.R, background.G, background.B);
    return {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
            static_cast<std::uint8_t>(rgb)};
}

} // namespace

void ReadDxf(Tentity& entity, ByteSource& source, const TDxfReadOptions& options) {
    TEntityBuilder builder(entity, options);
    // Saved before the first Style call, which may already change the entity's colour.
    const TRgb colour = entity.Colour; // the faces' colours leave the entity's as it was
    builder.Style(TFaceStyle{});       // what the sink has before the reading's first call
    const bool two =
        options.Threads == TReadThreads::Two ||
        (options.Threads == TReadThreads::Auto && source.SizeHint() >= kTwoThreadsFrom);
    TMeshStats unused;
    TMeshStats& stats = options.Stats != nullptr ? *options.Stats : unused;
    // With two threads this runs on the reading thread; ReadAhead joins it before returning or
    // throwing, so `stats` can be read afterwards without a lock.
    const auto read = [&](TFaceSink& sink) {
        bool binary = false;
        if (options.AllMeshes) {
            // Reset so that a reading that fails early doesn't report the value of an earlier one.
            stats.Binary = false;
            try {
                ReadAllMeshes(source, sink, stats, options.Progress, options.Limits);
            } catch (...) {
                if (options.Binary != nullptr) *options.Binary = stats.Binary;
                throw;
            }
            binary = stats.Binary;
        } else {
            const TFaceReading found = Read3dFaces(source, sink, options.Progress, &stats.Layers);
            if (options.EntitiesFound != nullptr) *options.EntitiesFound = found.EntitiesFound;
            binary = found.Binary;
        }
        if (options.Binary != nullptr) *options.Binary = binary;
    };
    const auto layers = [&] {
        entity.Layers.clear();
        for (const TLayerEntry& layer : stats.Layers)
            entity.Layers.push_back(
                {layer.Name, Rgb(layer.Colour, options.Background), layer.On, layer.InTable});
    };
    try {
        if (two)
            ReadAhead(read, builder, options.Progress);
        else
            read(builder);
    } catch (...) {
        // Faces built before the error stay, so they need their layer table too.
        entity.Colour = colour;
        layers();
        throw;
    }
    entity.Colour = colour;
    layers();
    std::vector<std::uint32_t>& faceLayers = entity.FaceLayers;
    if (faceLayers.capacity() > faceLayers.size()) faceLayers.shrink_to_fit();
    // One byte a face, not the room the list grew into.
    std::vector<std::uint8_t>& edges = entity.HiddenEdges;
    if (edges.capacity() > edges.size()) edges.shrink_to_fit();
}

void ReadDxfString(Tentity& entity, std::string_view bytes) {
    entity.Clear();
    MemorySource source(bytes);
    ReadDxf(entity, source);
}

void Tentity::LoadFromDxf(const std::string& fileName) {
    // Emptied before the file is opened: a file that can't be opened leaves the entity empty.
    Clear();
    FileSource file(fileName);
    ReadDxf(*this, file);
}

} // namespace pv
