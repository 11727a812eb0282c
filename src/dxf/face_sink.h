// The readers hand the triangles they find to a sink, in the order in which the model is
// built from them.
#pragma once

namespace pv {

/// A corner as stored: single precision.
struct TCorner {
    float x = 0, y = 0, z = 0;
    friend bool operator==(const TCorner&, const TCorner&) = default;
};

class TFaceSink {
public:
    virtual ~TFaceSink() = default;
    /// One triangle; its corners are to be added in the order a, b, c.
    virtual void Triangle(const TCorner& a, const TCorner& b, const TCorner& c) = 0;
};

/// The faces of a 3DFACE whose corners are c[0..3]: one triangle (c2, c1, c0) when the
/// fourth corner equals the third, else two, (c3, c2, c1) and (c3, c1, c0). Returns the
/// number of triangles.
inline int EmitFace3d(TFaceSink& sink, const TCorner (&c)[4]) {
    if (c[3] == c[2]) {
        sink.Triangle(c[2], c[1], c[0]);
        return 1;
    }
    sink.Triangle(c[3], c[2], c[1]);
    sink.Triangle(c[3], c[1], c[0]);
    return 2;
}

} // namespace pv
