/*
 * Works out which points the faces of shown layers use, and keeps the flags in the entity's
 * ShownPointsCache so that an unchanged model costs no second walk over its faces.
 */
#include "shown_points.h"

#include <cstdint>
#include <memory>

namespace pv {

namespace {

struct TShownPoints {
    std::uint64_t Revision = 0;
    std::vector<bool> LayersShown; ///< TModelLayer::Shown of each layer when worked out
    std::vector<bool> Points;
};

} // namespace

const std::vector<bool>* ShownPoints(const Tentity& entity) {
    if (!entity.AnyLayerHidden()) return nullptr;
    std::vector<bool> layersShown(entity.Layers.size());
    for (std::size_t i = 0; i < entity.Layers.size(); ++i)
        layersShown[i] = entity.Layers[i].Shown;
    auto cache = std::static_pointer_cast<TShownPoints>(entity.ShownPointsCache);
    // The layer flags are compared beside the revision, so that a change in either brings a new
    // walk.
    if (cache && cache->Revision == entity.Revision() && cache->LayersShown == layersShown)
        return &cache->Points;
    if (!cache) {
        cache = std::make_shared<TShownPoints>();
        entity.ShownPointsCache = cache;
    }
    cache->Points.assign(entity.Points.size(), false);
    std::size_t face = 0;
    for (const tface& f : entity.Faces) {
        if (entity.FaceShown(face++))
            for (std::size_t v = 0; v < f.Vertices.size(); ++v)
                if (const Tpoint* p = f.Vertices[v].Point) {
                    const std::size_t at = entity.Points.IndexOf(p);
                    // An index past the end sets no flag, so a corner whose point is not among the
                    // entity's Points is passed over.
                    if (at < cache->Points.size()) cache->Points[at] = true;
                }
    }
    cache->Revision = entity.Revision();
    cache->LayersShown = std::move(layersShown);
    return &cache->Points;
}

} // namespace pv
