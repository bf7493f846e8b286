#pragma once

#include "preview/FramePacer.h"
#include "preview/opengl/GlDevice.h"

class QOpenGLWidget;

namespace vestrel {

// The preview's OpenGL device drawing into a QOpenGLWidget's framebuffer:
// the widget's context, its size on screen, and presenting as a window does
// (a repaint of the widget, paced to the display's refresh).
class GlPreviewDevice : public GlDevice {
public:
    explicit GlPreviewDevice(QOpenGLWidget& widget);
    ~GlPreviewDevice() override;

    // From the widget's initializeGL: false (said once on stderr) when the
    // context is not OpenGL 3.3 or the shaders cannot be built; the device
    // then stays inert.
    bool initialise();
    // Drawing inside the widget's own paint pass: present neither schedules
    // another paint nor waits.
    void setPainting(bool painting) { painting_ = painting; }
    // Off: present never waits (for benchmarks).
    void setPacing(bool on) { pacing_ = on; }

    void present() override;

protected:
    bool makeCurrent() override;
    bool drawingAllowed() const override;
    FramebufferSize framebufferSize() const override;

private:
    void pace();

    QOpenGLWidget& widget_;
    bool painting_ = false;
    bool pacing_ = true;
    FramePacer pacer_;
};

}  // namespace vestrel
