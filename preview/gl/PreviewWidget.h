#pragma once

#include <QOpenGLWidget>
#include <memory>

#include "preview/gl/GlPreviewDevice.h"

namespace vestrel {

class PreviewRenderer;

// The preview control: an OpenGL widget that owns the preview's graphics
// device and hands its mouse input to the renderer attached to it: the left
// button turns (trackball mode), the right or middle button pans.
class PreviewWidget : public QOpenGLWidget {
public:
    explicit PreviewWidget(QWidget* parent = nullptr);
    ~PreviewWidget() override;

    GlPreviewDevice& device() { return *device_; }
    // Input and repaints go to renderer from now on (null: nowhere).
    void setRenderer(PreviewRenderer* renderer) { renderer_ = renderer; }

protected:
    void initializeGL() override;
    void resizeGL(int width, int height) override;
    void paintGL() override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    std::unique_ptr<GlPreviewDevice> device_;
    PreviewRenderer* renderer_ = nullptr;
    bool needsFrame_ = true;
    bool composedOnce_ = false;  // the first frame was painted and composed again
    QPoint panFrom_;             // where a right- or middle-drag last was
    QMetaObject::Connection contextGone_;
};

// The surface format the preview asks for: OpenGL 3.3 core with depth.
QSurfaceFormat previewSurfaceFormat();

// Whether an OpenGL 3.3 context can be made here at all.
bool openGlAvailable();

}  // namespace vestrel
