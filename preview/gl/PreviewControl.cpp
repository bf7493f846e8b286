#include "preview/gl/PreviewControl.h"

#include <QFrame>
#include <QMouseEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QTimer>
#include <QWheelEvent>
#include <cstdio>

#include "preview/PreviewRenderer.h"
#include "preview/gl/PreviewWidget.h"

namespace vestrel {

QSurfaceFormat previewSurfaceFormat() {
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setDepthBufferSize(24);
    // Presenting waits for the display's refresh.
    format.setSwapInterval(1);
    return format;
}

bool openGlAvailable() {
    QOpenGLContext context;
    context.setFormat(previewSurfaceFormat());
    if (!context.create() || context.format().version() < qMakePair(3, 3))
        return false;
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    bool current = surface.isValid() && context.makeCurrent(&surface);
    if (current)
        context.doneCurrent();
    return current;
}

PreviewWidget::PreviewWidget(QWidget* parent)
    : QOpenGLWidget(parent), device_(std::make_unique<GlPreviewDevice>(*this)) {
    setFormat(previewSurfaceFormat());
    // Frames are drawn outside paint passes; a paint pass must keep the last.
    setUpdateBehavior(QOpenGLWidget::PartialUpdate);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    device_->setBackBufferSize(width(), height());
    device_->setDetachHandler([this] { renderer_ = nullptr; });
}

PreviewWidget::~PreviewWidget() {
    disconnect(contextGone_);
    makeCurrent();
    if (renderer_)
        renderer_->release();
    device_.reset();
    doneCurrent();
}

void PreviewWidget::initializeGL() {
    if (!device_->initialise())
        return;
    needsFrame_ = true;
    disconnect(contextGone_);
    contextGone_ = connect(context(), &QOpenGLContext::aboutToBeDestroyed, this,
                           [this] { device_->contextLost(); });
}

// The back buffer takes the control's new size, keeping the viewport's
// depth range, and the renderer its aspect.
void PreviewWidget::resizeGL(int, int) {
    Viewport kept = device_->getViewport();
    device_->setBackBufferSize(width(), height());
    Viewport viewport = device_->getViewport();
    viewport.minZ = kept.minZ;
    viewport.maxZ = kept.maxZ;
    device_->setViewport(viewport);
    if (renderer_)
        renderer_->resize(width(), height());
    needsFrame_ = true;
}

// The idle passes draw the frames; a paint pass draws one only when the
// framebuffer is new (first show, resize).
void PreviewWidget::paintGL() {
    if (!needsFrame_)
        return;
    needsFrame_ = false;
    device_->setPainting(true);
    if (renderer_)
        renderer_->drawFrame();
    device_->setPainting(false);
    // The first frame, painted while the window is first shown, does not
    // reach the screen: draw it once more now rather than at the pointer's
    // first move.
    if (!composedOnce_) {
        composedOnce_ = true;
        QTimer::singleShot(0, this, [this] {
            needsFrame_ = true;
            update();
        });
    }
}

// The control sees the mouse only while it is over it: a drag let go outside
// goes on when the pointer comes back.
void PreviewWidget::mouseMoveEvent(QMouseEvent* event) {
    QPoint p = event->position().toPoint();
    if (renderer_ && (event->buttons() & (Qt::RightButton | Qt::MiddleButton))) {
        renderer_->panBy(p.x() - panFrom_.x(), p.y() - panFrom_.y());
        panFrom_ = p;
    }
    if (renderer_ && rect().contains(p))
        renderer_->mouseMove(p.x(), p.y());
}

void PreviewWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton || event->button() == Qt::MiddleButton)
        panFrom_ = event->position().toPoint();
    if (event->button() != Qt::LeftButton)
        return;
    // With the focus the control gets the wheel.
    setFocus(Qt::MouseFocusReason);
    if (renderer_)
        renderer_->leftButtonDown();
}

void PreviewWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && renderer_ &&
        rect().contains(event->position().toPoint()))
        renderer_->leftButtonUp();
}

void PreviewWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && renderer_)
        renderer_->doubleClick();
}

void PreviewWidget::wheelEvent(QWheelEvent* event) {
    // The pointer over the control is enough: no click first.
    int delta = event->angleDelta().y();
    if (delta == 0) {
        event->ignore();
        return;
    }
    if (renderer_)
        renderer_->wheel(delta);
}

QWidget* createPreviewControl(QWidget* parent) {
    static const bool available = [] {
        bool ok = openGlAvailable();
        if (!ok)
            std::fprintf(stderr, "vestrel: the 3D preview is off: no OpenGL 3.3 context\n");
        return ok;
    }();
    if (available)
        return new PreviewWidget(parent);
    // Without OpenGL the preview stays a plain, empty panel.
    auto* frame = new QFrame(parent);
    frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    return frame;
}

bool attachPreview(QWidget* control, PreviewRenderer& renderer) {
    auto* preview = dynamic_cast<PreviewWidget*>(control);
    if (!preview)
        return renderer.attach(nullptr, control->width(), control->height());
    preview->device().setBackBufferSize(preview->width(), preview->height());
    preview->setRenderer(&renderer);
    return renderer.attach(&preview->device(), preview->width(), preview->height());
}

}  // namespace vestrel
