// The GL scene: binds GL 1.1 drawing to one surface, applies lights and draws entities.
#pragma once

#include "gl_surface.h"
#include "mesh/mesh.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace pv {

class Tlight;

/// The projection a scene loads, as plain numbers: what the view commands and the fit work
/// out their moves with, without GL.
struct TProjectionShape {
    std::int32_t Width = 1, Height = 1; ///< the view area in pixels, at least 1 each
    float FieldOfView = 30.0f;          ///< vertical, degrees
    float NearPlane = 1.0f;
    float FarPlane = 100.0f;
    bool Perspective = true; ///< false: the parallel projection of an orthographic view

    /// Width / Height.
    long double Aspect() const;
    /// Half the view's height, in eye units, in the plane of a model's centre that stands at
    /// eye-space z `z` (its Position z): |z| x tan(FieldOfView / 2). Orthographic, NearPlane
    /// takes the place of a smaller |z|; that is the parallel projection's half-height at
    /// every depth, so switching changes no size in the centre's plane.
    long double HalfHeightAt(float z) const;
};

/// A square of the depth buffer that a frame reads before it is presented, with the matrices
/// it drew the first entity with: what lies under the cursor is found from the frame just
/// drawn, without one of its own.
struct TDepthSample {
    std::int32_t X = 0, Y = 0; ///< its centre, in the view's pixels, y downwards
    std::int32_t Reach = 0;    ///< pixels read on each side of the centre

    // Filled by each frame drawn while the sample is set:
    /// Side() x Side() window depths (0 near .. 1 far), rows from the top; 1 where nothing was
    /// drawn and outside the view.
    std::vector<float> Depth;
    std::array<double, 16> ModelView{};  ///< the first entity's, column-major, as GL holds it
    std::array<double, 16> Projection{}; ///< column-major
    std::array<std::int32_t, 4> Viewport{};
    bool Read = false; ///< a frame has filled it

    std::int32_t Side() const { return 2 * Reach + 1; }
    /// The depth at view pixel (x, y); nothing outside the square or before a frame read it.
    std::optional<float> DepthAt(std::int32_t x, std::int32_t y) const;
};

/// Marks drawn over a frame after its depth sample, in the coordinates of the first entity:
/// the depth test does not hide them and they leave the depth buffer as it was.
struct TOverlay {
    std::vector<TVec3> Points;               ///< dots 7 pixels across
    std::vector<std::array<TVec3, 2>> Lines; ///< 2 pixels wide
    TRgb Colour{255, 220, 0};
    bool Empty() const { return Points.empty() && Lines.empty(); }
};

/// Colour, depth and swap of complete frames on one surface.
class TsceneGL {
public:
    TsceneGL();
    TsceneGL(const TsceneGL&) = delete;
    TsceneGL& operator=(const TsceneGL&) = delete;
    /// Detaches first when attached; never destroys the listed entities or lights.
    virtual ~TsceneGL();

    /// Creates a context on `window`, makes it current and enables depth test, face culling
    /// and lighting. Sets Active whatever happened.
    void AttachToWindow(GlSurface& window);
    /// Leaves no context current and destroys the context. Active becomes false.
    void DetachFromWindow();
    /// Loads the projection (the perspective; with Perspective false the parallel projection
    /// of Redraw) and the viewport for width x height pixels; leaves the matrix mode at
    /// GL_PROJECTION. A width or height below 1 is treated as 1. Does nothing when not Active.
    void SetViewArea(std::int32_t width, std::int32_t height);
    /// Draws and presents one frame: lights, clear, frame state, entities, swap, all inside
    /// BeginPaint/EndPaint with floating-point exceptions masked. Does nothing when not Active.
    /// Beyond that, only when asked for: with Perspective false the parallel projection is
    /// loaded again before the entities, its half-height HalfHeightAt(the first entity's
    /// Position z), its near and far planes around the sphere that holds the first entity's
    /// points at its Position and ViewScale; with Edges each entity drawn in rmSolid gets the
    /// edge pass (DrawEdges); then Sample is read and Overlay drawn, before the swap.
    void Redraw();

    /// The projection of the last view area set (1 x 1 before the first) and these fields.
    TProjectionShape Shape() const;

    GlSurface* Window = nullptr;    ///< the surface attached to (not owned)
    std::vector<Tentity*> Entities; ///< drawn each frame in order; not owned
    std::vector<Tlight*> Lights;    ///< applied each frame in order; not owned
    bool Active = false;
    /// false: orthographic. Call SetViewArea after changing it, so the projection follows.
    bool Perspective = true;
    float FieldOfView = 30.0f; ///< vertical, degrees
    float NearPlane = 1.0f;
    float FarPlane = 100.0f;
    bool Texturing = true;
    float Background[3] = {0, 0, 0};    ///< clear colour r, g, b on GL's 0..1 scale
    bool Edges = false;                 ///< the edge pass over entities drawn in rmSolid
    std::optional<TDepthSample> Sample; ///< read by every frame while set
    TOverlay Overlay;                   ///< drawn by every frame over the picture
    /// While set, frames draw each entity through it in place of Tentity::Draw (the viewer
    /// draws a large model's reduced mesh in its place while it moves); empty: Tentity::Draw.
    std::function<void(const Tentity&)> DrawEntity;
    /// Clear alpha: 0 leaves the background transparent on a surface with an alpha channel.
    float BackgroundAlpha = 1.0f;

private:
    void LoadOrthographic();
    // The radius about its origin of the sphere that holds the points of `entity`, worked
    // out again only when the entity or its revision changes.
    long double RadiusOf(const Tentity& entity);
    void ReadSample(TDepthSample& sample);
    void DrawOverlay();

    std::int32_t viewWidth_ = 1, viewHeight_ = 1;
    const Tentity* radiusOf_ = nullptr;
    std::uint64_t radiusRevision_ = 0;
    std::size_t radiusPoints_ = 0;
    long double radius_ = 0;
};

} // namespace pv
