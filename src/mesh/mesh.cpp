#include "mesh.h"

#include "base/errors.h"
#include "point_index.h"

#include <new>

// The layouts that keep a large model small: the colour of a face and the index link of a
// point live in the padding of their lists.
static_assert(sizeof(pv::tface) == 152);
static_assert(sizeof(pv::Tpoint) == 40);

namespace pv {

Tpoint::Tpoint(float nx, float ny, float nz) {
    SetCoords(nx, ny, nz);
    SetColour(128, 128, 128);
}

void tface::AddVertex(float x, float y, float z, float nx, float ny, float nz) {
    Tentity& e = *Owner;
    // The point first: finding or adding it allocates and may run out of memory, and a vertex
    // is never left without its point (a reading that fails keeps the faces made so far).
    Tpoint* p = e.FindPoint(x, y, z);
    if (p == nullptr || !(p->Colour == Colour)) {
        const bool alone = p == nullptr; // no earlier point lies within reach
        p = &e.Points.emplace_back(x, y, z);
        p->SetColour(Colour.R, Colour.G, Colour.B);
        e.PointAdded(*p, alone);
    }
    Tvertex& v = Vertices.emplace_back(this, nx, ny, nz);
    v.Point = p;
    p->Users.push_back(v);
    ++p->UseCount;
    e.Touch();
}

Tentity::Tentity() : index_(std::make_unique<PointIndex>()) {}

Tentity::~Tentity() = default;

tface& Tentity::NewFace() {
    tface& f = Faces.emplace_back(this);
    f.SetColour(Colour.R, Colour.G, Colour.B);
    Touch();
    return f;
}

Tpoint* Tentity::FindPoint(float x, float y, float z) {
    index_->SyncWith(Points);
    return index_->Find(Points, x, y, z);
}

void Tentity::HintPoint(float x, float y, float z) const {
    index_->Prefetch(x, y, z);
}

void Tentity::PointAdded(Tpoint& p, bool alone) {
    index_->Added(Points, p, alone);
}

void Tentity::PointsMoved() {
    index_->Invalidate();
    Touch();
}

void Tentity::Clear() {
    Faces.clear();
    Points.clear();
    HiddenEdges.clear();
    Layers.clear();
    FaceLayers.clear();
    SoleLayer = 0;
    Centre = {};
    index_->Invalidate();
    Touch();
}

bool Tentity::AnyLayerHidden() const {
    for (const TModelLayer& layer : Layers)
        if (!layer.Shown) return true;
    return false;
}

void Tentity::Recolour(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    SetColour(r, g, b);
    for (tface& f : Faces)
        f.SetColour(r, g, b);
    for (Tpoint& p : Points)
        p.SetColour(r, g, b);
    Touch();
}

} // namespace pv
