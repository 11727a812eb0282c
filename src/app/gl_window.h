// The view's drawing surface on the desktop: a native window with an OpenGL context of its
// own, embedded in the main window's view panel. It hands its mouse, expose and resize events
// to the owner's callbacks, with positions in device pixels.
#pragma once

#include "scene/gl_surface.h"
#include "scene/mouse3d.h"

#include <QColor>
#include <QPoint>
#include <QPointF>
#include <QString>
#include <QWindow>

#include <cstdint>
#include <functional>
#include <memory>

class QOpenGLContext;

namespace pv {

/// The mouse buttons and modifier keys of a Qt event as a shift state.
TShiftState ShiftState(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);

/// The device pixel that holds a position given in logical pixels.
QPoint DevicePixel(QPointF logical, qreal devicePixelRatio);

class TGlWindow : public QWindow, public GlSurface {
public:
    /// Asks for double-buffered RGBA 8-8-8 without alpha and a depth buffer of 32 bits; the
    /// platform gives the closest format it has.
    explicit TGlWindow(QWindow* parent = nullptr);
    ~TGlWindow() override;

    void CreateContext() override;
    void MakeCurrent() override;
    void DoneCurrent() override;
    void DestroyContext() override;
    /// Presents the back buffer; a window that is not exposed shows nothing and is skipped.
    void SwapBuffers() override;
    /// Makes the context current again if other code left another one current.
    void BeginPaint() override { EnsureCurrent(); }
    int PixelWidth() const override;
    int PixelHeight() const override;

    /// Makes the context of CreateContext current unless it already is (GL calls outside a
    /// frame, such as a new view area, need it).
    void EnsureCurrent();

    /// The context of CreateContext, or null.
    QOpenGLContext* Context() const { return context_.get(); }
    /// Buffer swaps so far: the frames that reached the screen.
    std::uint64_t FramesPresented() const { return framesPresented_; }

    /// Fills the window with `colour` when no scene draws it (no context of CreateContext):
    /// through a context of its own, made on first use and kept until CreateContext. Does
    /// nothing while the window is not exposed or a scene's context exists; leaves no context
    /// current.
    void PaintBlank(const QColor& colour);
    /// Fills by PaintBlank so far.
    std::uint64_t BlankFrames() const { return blankFrames_; }

    /// A text drawn across the middle of every frame the scene presents, until it is set
    /// empty again: what the view says when it has nothing to show.
    void SetOverlayText(const QString& text);
    const QString& OverlayText() const { return overlay_; }

    /// Called once, after the next frame that reaches the screen; then cleared.
    std::function<void()> OnNextPresent;
    /// Called before every frame that reaches the screen is presented, with the scene's
    /// context current (the frame's GL state can be read).
    std::function<void()> OnPresent;

    /// Mouse events: shift state and position in device pixels. A press and a release also
    /// hold the button that went down or came up.
    std::function<void(TShiftState, int x, int y)> OnMouseDown;
    std::function<void(TShiftState, int x, int y)> OnMouseMove;
    std::function<void(TShiftState, int x, int y)> OnMouseUp;
    /// The cursor left the view.
    std::function<void()> OnMouseLeave;
    /// Wheel notches over the view, positive away from the user, and the cursor's pixel;
    /// parts of a notch add up.
    std::function<void(int steps, int x, int y)> OnWheel;
    /// A key pressed while the view has the keyboard; returns whether it was used.
    std::function<bool(int key, Qt::KeyboardModifiers modifiers)> OnKey;
    /// The window became visible or was uncovered.
    std::function<void()> OnExposed;
    /// The window took a new size (PixelWidth x PixelHeight).
    std::function<void()> OnResized;

protected:
    bool event(QEvent* event) override;
    void exposeEvent(QExposeEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Forward(const std::function<void(TShiftState, int, int)>& handler, QMouseEvent* event);

    /// Draws the overlay text into the back buffer with the scene's context current.
    void DrawOverlay();

    std::unique_ptr<QOpenGLContext> context_;
    std::unique_ptr<QOpenGLContext> blank_; ///< PaintBlank's
    QString overlay_;
    std::uint64_t framesPresented_ = 0;
    std::uint64_t blankFrames_ = 0;
    int wheelAngle_ = 0; ///< eighths of a degree not yet a whole notch
};

} // namespace pv
