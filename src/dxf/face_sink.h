// The readers hand the triangles they find to a sink, in the order in which the model is
// built from them, each with the edges that a picture of edges leaves out.
#pragma once

#include "drawing_style.h"

#include <cstdint>

namespace pv {

/// A corner as stored: single precision.
struct TCorner {
    float x = 0, y = 0, z = 0;
    friend bool operator==(const TCorner&, const TCorner&) = default;
};

/// Edges of a triangle a, b, c: bit 0 the edge a-b, bit 1 b-c, bit 2 c-a.
using TEdgeBits = std::uint8_t;

/// The same edges once the triangle's corners are reversed to c, b, a.
constexpr TEdgeBits ReversedEdges(TEdgeBits edges) {
    return static_cast<TEdgeBits>((edges & 4) | (edges >> 1 & 1) | (edges << 1 & 2));
}

class TFaceSink {
public:
    virtual ~TFaceSink() = default;
    /// One triangle; its corners are to be added in the order a, b, c. `hidden` marks the
    /// edges a picture of edges leaves out: those inside the face the triangle comes from
    /// (the diagonal of a four-cornered face, the inner edges of a larger one) and those the
    /// file marks invisible.
    virtual void Triangle(const TCorner& a, const TCorner& b, const TCorner& c,
                          TEdgeBits hidden) = 0;
    /// The colour and layer of the triangles that follow, until the next call; before the
    /// first call, TFaceStyle{}. Readers call it only when it changes.
    virtual void Style(const TFaceStyle& style) { (void)style; }
};

/// The hidden edges of the triangles of a four-cornered face c0..c3 (a 3DFACE, a cell of a
/// polygon mesh, a polyface face) whose edges `invisible` marks as a 3DFACE's group 70 does:
/// bit 1 the edge c0-c1, 2 c1-c2, 4 c2-c3, 8 c3-c0.
struct TQuadEdges {
    /// The one triangle (c2, c1, c0) of a face whose fourth corner equals its third.
    static constexpr TEdgeBits One(int invisible) {
        return static_cast<TEdgeBits>((invisible >> 1 & 1) | (invisible & 1) << 1 |
                                      (invisible >> 3 & 1) << 2);
    }
    /// The first of two triangles, (c3, c2, c1): its edge c1-c3 is the diagonal.
    static constexpr TEdgeBits First(int invisible) {
        return static_cast<TEdgeBits>((invisible >> 2 & 1) | (invisible >> 1 & 1) << 1 | 4);
    }
    /// The second, (c3, c1, c0): its edge c3-c1 is the diagonal.
    static constexpr TEdgeBits Second(int invisible) {
        return static_cast<TEdgeBits>(1 | (invisible & 1) << 1 | (invisible >> 3 & 1) << 2);
    }
};

/// The faces of a 3DFACE whose corners are c[0..3] and whose group 70 is `invisible`: one
/// triangle (c2, c1, c0) when the fourth corner equals the third, else two, (c3, c2, c1) and
/// (c3, c1, c0). Returns the number of triangles.
inline int EmitFace3d(TFaceSink& sink, const TCorner (&c)[4], int invisible = 0) {
    if (c[3] == c[2]) {
        sink.Triangle(c[2], c[1], c[0], TQuadEdges::One(invisible));
        return 1;
    }
    sink.Triangle(c[3], c[2], c[1], TQuadEdges::First(invisible));
    sink.Triangle(c[3], c[1], c[0], TQuadEdges::Second(invisible));
    return 2;
}

} // namespace pv
