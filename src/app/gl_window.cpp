/*
 * Draws a native window through one of two OpenGL contexts and turns its Qt events into callbacks
 * in device pixels. The scene's context comes from CreateContext and presents through SwapBuffers,
 * which adds the overlay text, runs the present callbacks and counts the frame. Without that
 * context, PaintBlank fills the window through a second one. CreateContext drops the second
 * context and PaintBlank does nothing while the scene's exists, so the two are not held together.
 */
#include "gl_window.h"

#include <QExposeEvent>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPainter>
#include <QResizeEvent>
#include <QSurfaceFormat>
#include <QWheelEvent>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace pv {

namespace {

QSurfaceFormat ViewFormat() {
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setRedBufferSize(8);
    format.setGreenBufferSize(8);
    format.setBlueBufferSize(8);
    format.setAlphaBufferSize(0);
    format.setDepthBufferSize(32);
    format.setStencilBufferSize(0);
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    // Every mouse move draws a frame inside its handler; waiting for the vertical blank there
    // would hold up the event loop.
    format.setSwapInterval(0);
    return format;
}

} // namespace

TShiftState ShiftState(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    TShiftState shift = 0;
    if (modifiers & Qt::ShiftModifier) shift |= ssShift;
    if (modifiers & Qt::AltModifier) shift |= ssAlt;
    if (modifiers & Qt::ControlModifier) shift |= ssCtrl;
    if (buttons & Qt::LeftButton) shift |= ssLeft;
    if (buttons & Qt::RightButton) shift |= ssRight;
    if (buttons & Qt::MiddleButton) shift |= ssMiddle;
    return shift;
}

QPoint DevicePixel(QPointF logical, qreal devicePixelRatio) {
    // Rounds down rather than towards zero, since a drag can carry the cursor left of or above the
    // window: at ratio 1.5 a position of -0.5 becomes -0.75 and so pixel -1, not 0.
    return QPoint(static_cast<int>(std::floor(logical.x() * devicePixelRatio)),
                  static_cast<int>(std::floor(logical.y() * devicePixelRatio)));
}

TGlWindow::TGlWindow(QWindow* parent) : QWindow(parent) {
    setSurfaceType(QWindow::OpenGLSurface);
    setFormat(ViewFormat());
}

TGlWindow::~TGlWindow() = default;

void TGlWindow::CreateContext() {
    // A context can only be made current on a window whose native handle exists.
    if (!handle()) create();
    // The scene's context draws the window from now on; the plain panel's context would keep
    // buffers of its own for the window meanwhile.
    blank_.reset();
    auto context = std::make_unique<QOpenGLContext>();
    context->setFormat(requestedFormat());
    // A context that cannot be created is discarded and context_ stays as it was; while it is
    // null, MakeCurrent, DoneCurrent and SwapBuffers do nothing.
    if (context->create()) context_ = std::move(context);
}

void TGlWindow::MakeCurrent() {
    if (context_) context_->makeCurrent(this);
}

void TGlWindow::EnsureCurrent() {
    if (context_ && QOpenGLContext::currentContext() != context_.get()) context_->makeCurrent(this);
}

void TGlWindow::DoneCurrent() {
    if (context_) context_->doneCurrent();
}

void TGlWindow::DestroyContext() {
    context_.reset();
}

void TGlWindow::SwapBuffers() {
    if (!context_ || !isExposed()) return;
    // Drawn before OnPresent runs, so that a callback reading the back buffer finds the text in
    // it.
    if (!overlay_.isEmpty()) DrawOverlay();
    if (OnPresent) OnPresent();
    context_->swapBuffers(this);
    ++framesPresented_;
    if (OnNextPresent) {
        // Moved out and cleared before the call, so that the callback can set OnNextPresent again
        // for a later frame without that new value being wiped afterwards.
        const std::function<void()> presented = std::move(OnNextPresent);
        OnNextPresent = nullptr;
        presented();
    }
}

void TGlWindow::SetOverlayText(const QString& text) {
    overlay_ = text;
}

void TGlWindow::DrawOverlay() {
    const int width = PixelWidth(), height = PixelHeight();
    if (width < 8 || height < 8) return;
    // The text, wrapped to the view's width, in dark letters on a pale box.
    QFont font = QGuiApplication::font();
    // The picture is measured in device pixels, so the font is scaled by hand: ratio 1.5 gives
    // 19.5, rounded to 20.
    font.setPixelSize(std::max(11, static_cast<int>(std::lround(13 * devicePixelRatio()))));
    const QFontMetrics metrics(font);
    const int margin = metrics.height() / 2;
    // Four margins are kept free, two inside the box and one on each side of it: with width 400
    // and margin 8 the text wraps at 368 and the box takes up to 384, unless a single word is
    // wider.
    const QRect room(0, 0, std::max(1, width - 4 * margin), height);
    const QRect text = metrics.boundingRect(room, Qt::AlignCenter | Qt::TextWordWrap, overlay_);
    QImage picture(text.width() + 2 * margin, std::min(height, text.height() + 2 * margin),
                   QImage::Format_RGBA8888);
    picture.fill(QColor(255, 255, 255, 200));
    {
        // The inner block ends the painter before the picture is read for mirroring.
        QPainter painter(&picture);
        painter.setFont(font);
        painter.setPen(QColor(20, 20, 20));
        painter.drawText(picture.rect(), Qt::AlignCenter | Qt::TextWordWrap, overlay_);
    }
    // GL's rows run upwards from the raster position at the box's lower left corner.
    const QImage rows = picture.mirrored();
    const int x = (width - rows.width()) / 2, y = (height - rows.height()) / 2;
    // Keeps the scene's enables, blending, viewport and matrix mode. The matrices themselves are
    // not part of the attribute stack, so projection and modelview are each pushed and popped
    // separately.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // One unit is now one pixel, counted from the lower left corner, so the raster position can be
    // given in pixels.
    glOrtho(0, width, 0, height, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glViewport(0, 0, width, height);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // GL draws no pixels from a raster position outside the view volume, so a negative corner is
    // raised to 0: a box 420 wide in a view of 400 would start at -10.
    glRasterPos2i(std::max(0, x), std::max(0, y));
    glDrawPixels(rows.width(), rows.height(), GL_RGBA, GL_UNSIGNED_BYTE, rows.constBits());
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glPopAttrib();
}

int TGlWindow::PixelWidth() const {
    return static_cast<int>(std::lround(width() * devicePixelRatio()));
}

int TGlWindow::PixelHeight() const {
    return static_cast<int>(std::lround(height() * devicePixelRatio()));
}

bool TGlWindow::event(QEvent* event) {
    if (event->type() == QEvent::Leave && OnMouseLeave) OnMouseLeave();
    return QWindow::event(event);
}

void TGlWindow::exposeEvent(QExposeEvent*) {
    // Qt also sends this event when the window stops being visible; that case is filtered out
    // here.
    if (isExposed() && OnExposed) OnExposed();
}

void TGlWindow::resizeEvent(QResizeEvent*) {
    if (OnResized) OnResized();
}

void TGlWindow::mousePressEvent(QMouseEvent* event) {
    Forward(OnMouseDown, event);
}

void TGlWindow::mouseMoveEvent(QMouseEvent* event) {
    Forward(OnMouseMove, event);
}

void TGlWindow::mouseReleaseEvent(QMouseEvent* event) {
    Forward(OnMouseUp, event);
}

void TGlWindow::wheelEvent(QWheelEvent* event) {
    event->accept();
    // One notch of a common wheel is 120 eighths of a degree; finer wheels send parts.
    constexpr int kNotch = 120;
    // The remainder carries over between events: two turns of 80 give no step at first, then 160
    // makes one step and leaves 40. Division truncates towards zero, so turning the other way adds
    // up in the same manner.
    wheelAngle_ += event->angleDelta().y();
    const int steps = wheelAngle_ / kNotch;
    wheelAngle_ -= steps * kNotch;
    if (steps == 0 || !OnWheel) return;
    const QPoint p = DevicePixel(event->position(), devicePixelRatio());
    OnWheel(steps, p.x(), p.y());
}

void TGlWindow::keyPressEvent(QKeyEvent* event) {
    if (OnKey && OnKey(event->key(), event->modifiers()))
        event->accept();
    else
        event->ignore();
}

void TGlWindow::PaintBlank(const QColor& colour) {
    if (context_ || !isExposed()) return;
    if (!blank_) {
        auto context = std::make_unique<QOpenGLContext>();
        context->setFormat(requestedFormat());
        if (!context->create()) return;
        blank_ = std::move(context);
    }
    if (!blank_->makeCurrent(this)) return;
    QOpenGLFunctions* gl = blank_->functions();
    gl->glClearColor(static_cast<float>(colour.redF()), static_cast<float>(colour.greenF()),
                     static_cast<float>(colour.blueF()), 1.0f);
    gl->glClear(GL_COLOR_BUFFER_BIT);
    blank_->swapBuffers(this);
    blank_->doneCurrent();
    ++blankFrames_;
}

void TGlWindow::Forward(const std::function<void(TShiftState, int, int)>& handler,
                        QMouseEvent* event) {
    event->accept();
    if (!handler) return;
    const QPoint p = DevicePixel(event->position(), devicePixelRatio());
    // A release no longer holds its button in buttons(): it is added, as a press has it.
    handler(ShiftState(event->buttons() | event->button(), event->modifiers()), p.x(), p.y());
}

} // namespace pv
