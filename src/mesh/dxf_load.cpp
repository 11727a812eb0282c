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
    explicit TEntityBuilder(Tentity& entity) : entity_(entity) {}
    void Triangle(const TCorner& a, const TCorner& b, const TCorner& c, TEdgeBits hidden) override {
        tface& f = entity_.NewFace();
        for (const TCorner* corner : {&a, &b, &c})
            f.AddVertex(corner->x, corner->y, corner->z, 0, 0, 1);
        std::vector<std::uint8_t>& edges = entity_.HiddenEdges;
        if (hidden == 0 && edges.empty()) return;
        edges.resize(entity_.Faces.size() - 1); // the faces before hide nothing
        edges.push_back(hidden);
    }
    void Upcoming(const TCorner& corner) override {
        entity_.HintPoint(corner.x, corner.y, corner.z);
    }

private:
    Tentity& entity_;
};

} // namespace

void ReadDxf(Tentity& entity, ByteSource& source, const TDxfReadOptions& options) {
    TEntityBuilder builder(entity);
    const bool two =
        options.Threads == TReadThreads::Two ||
        (options.Threads == TReadThreads::Auto && source.SizeHint() >= kTwoThreadsFrom);
    TMeshStats unused;
    TMeshStats& stats = options.Stats != nullptr ? *options.Stats : unused;
    const auto read = [&](TFaceSink& sink) {
        bool binary = false;
        if (options.AllMeshes) {
            stats.Binary = false;
            try {
                ReadAllMeshes(source, sink, stats, options.Progress, options.Limits);
            } catch (...) {
                if (options.Binary != nullptr) *options.Binary = stats.Binary;
                throw;
            }
            binary = stats.Binary;
        } else {
            const TFaceReading found = Read3dFaces(source, sink, options.Progress);
            if (options.EntitiesFound != nullptr) *options.EntitiesFound = found.EntitiesFound;
            binary = found.Binary;
        }
        if (options.Binary != nullptr) *options.Binary = binary;
    };
    if (two)
        ReadAhead(read, builder, options.Progress);
    else
        read(builder);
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
    Clear();
    FileSource file(fileName);
    ReadDxf(*this, file);
}

} // namespace pv
