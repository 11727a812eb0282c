#include "dxf_load.h"

#include "dxf/face_reader.h"

namespace pv {

namespace {

// Builds each triangle as one face of the entity.
class TEntityBuilder : public TFaceSink {
public:
    explicit TEntityBuilder(Tentity& entity) : entity_(entity) {}
    void Triangle(const TCorner& a, const TCorner& b, const TCorner& c) override {
        tface& f = entity_.NewFace();
        for (const TCorner* corner : {&a, &b, &c})
            f.AddVertex(corner->x, corner->y, corner->z, 0, 0, 1);
    }

private:
    Tentity& entity_;
};

} // namespace

void ReadDxf(Tentity& entity, ByteSource& source, TReadProgress* progress) {
    TEntityBuilder builder(entity);
    Read3dFaces(source, builder, progress);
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
