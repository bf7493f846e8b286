/*
 * Ties the OpenGL device to a QOpenGLWidget: it supplies the widget's context and size in device
 * pixels, and presents by scheduling a repaint and then holding the calling thread to the
 * display's rate. initialise has to succeed in the widget's context before anything can be drawn,
 * and it also replaces the 60 Hz pacer with one for the widget's screen.
 */
#include "preview/gl/GlPreviewDevice.h"

#include <QApplication>
#include <QOpenGLContext>
#include <QOpenGLWidget>
#include <QScreen>
#include <chrono>
#include <cstdio>
#include <thread>

namespace vestrel {

namespace {

constexpr std::int64_t kNsPerSecond = 1'000'000'000;

void reportNoOpenGl(const std::string& why) {
    // Static, so only the first reason in the process is printed.
    static bool said = false;
    if (said)
        return;
    said = true;
    std::fprintf(stderr, "vestrel: the 3D preview is off: %s\n", why.c_str());
}

std::int64_t frameIntervalNs(const QOpenGLWidget& widget) {
    // The display's refresh where it is known, 60 Hz where it is not.
    double hz = widget.screen() ? widget.screen()->refreshRate() : 0.0;
    // Written as a negation so that NaN also falls back to 60. A 144 Hz screen gives 6,944,444 ns.
    if (!(hz >= 20.0 && hz <= 500.0))
        hz = 60.0;
    return std::int64_t(double(kNsPerSecond) / hz);
}

}  // namespace

GlPreviewDevice::GlPreviewDevice(QOpenGLWidget& widget)
    : widget_(widget), pacer_(kNsPerSecond / 60) {}

GlPreviewDevice::~GlPreviewDevice() {
    // While the widget can still make its context current.
    contextLost();
}

bool GlPreviewDevice::initialise() {
    if (initialised())
        return true;
    QOpenGLContext* context = widget_.context();
    std::string why = "no OpenGL 3.3 context";
    // The tests stop at the first failure, so the default text in why stands unless
    // GlDevice::initialise is reached.
    const bool ok = context && context->isValid() &&
                    context->format().version() >= qMakePair(3, 3) &&
                    GlDevice::initialise(
                        [context](const char* name) {
                            return reinterpret_cast<void*>(context->getProcAddress(name));
                        },
                        why);
    if (!ok) {
        reportNoOpenGl(why);
        return false;
    }
    pacer_ = FramePacer(frameIntervalNs(widget_));
    return true;
}

bool GlPreviewDevice::makeCurrent() {
    if (!widget_.context())
        return false;
    widget_.makeCurrent();
    return true;
}

// Like the dialog's own loop, no frame while the window is minimised or a
// modal dialog, message box or menu has the input.
bool GlPreviewDevice::drawingAllowed() const {
    return widget_.isVisible() && !widget_.window()->isMinimized() &&
           !QApplication::activeModalWidget() && !QApplication::activePopupWidget();
}

GlDevice::FramebufferSize GlPreviewDevice::framebufferSize() const {
    const qreal ratio = widget_.devicePixelRatioF();
    // Qt sizes are logical: a width of 400 at ratio 1.5 is 600 device pixels.
    return {widget_.width() * ratio, widget_.height() * ratio, ratio};
}

void GlPreviewDevice::present() {
    GlDevice::present();
    // Asking for an update from inside a paint would schedule paint after paint.
    if (painting_)
        return;
    if (takeDrewFrame())
        widget_.update();
    if (pacing_)
        pace();
}

void GlPreviewDevice::pace() {
    using namespace std::chrono;
    std::int64_t now = duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
    // At 60 Hz, a frame 10 ms after one sent at once is held about 6.7 ms.
    std::int64_t wait = pacer_.wait(now);
    if (wait > 0)
        std::this_thread::sleep_for(nanoseconds(wait));
}

}  // namespace vestrel
