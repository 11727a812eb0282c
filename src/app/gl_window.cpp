#include "gl_window.h"

#include <QExposeEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QResizeEvent>
#include <QSurfaceFormat>
#include <QWheelEvent>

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
    return QPoint(static_cast<int>(std::floor(logical.x() * devicePixelRatio)),
                  static_cast<int>(std::floor(logical.y() * devicePixelRatio)));
}

TGlWindow::TGlWindow(QWindow* parent) : QWindow(parent) {
    setSurfaceType(QWindow::OpenGLSurface);
    setFormat(ViewFormat());
}

TGlWindow::~TGlWindow() = default;

void TGlWindow::CreateContext() {
    if (!handle()) create();
    // The scene's context draws the window from now on; the plain panel's context would keep
    // buffers of its own for the window meanwhile.
    blank_.reset();
    auto context = std::make_unique<QOpenGLContext>();
    context->setFormat(requestedFormat());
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
    context_->swapBuffers(this);
    ++framesPresented_;
}

int TGlWindow::PixelWidth() const {
    return static_cast<int>(std::lround(width() * devicePixelRatio()));
}

int TGlWindow::PixelHeight() const {
    return static_cast<int>(std::lround(height() * devicePixelRatio()));
}

void TGlWindow::exposeEvent(QExposeEvent*) {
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
    wheelAngle_ += event->angleDelta().y();
    const int steps = wheelAngle_ / kNotch;
    wheelAngle_ -= steps * kNotch;
    if (steps != 0 && OnWheel) OnWheel(steps);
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
    handler(ShiftState(event->buttons(), event->modifiers()), p.x(), p.y());
}

} // namespace pv
