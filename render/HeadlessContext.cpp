/*
 * Makes an OpenGL 3.3 core context through EGL that needs neither a window nor a surface. The
 * display is opened once, by trying several platforms in turn, and is then shared by the whole
 * process. create builds a context on that display, makes it current on the calling thread and
 * stores the handles only when every step has worked. After that, lookup can serve the context's
 * entry points. The destructor gives back the context but leaves the display running.
 */
#include "render/HeadlessContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstring>
#include <mutex>

namespace vestrel {

namespace {

// Matches whole names in a list separated by spaces. Looking for EGL_KHR_image, it passes over
// EGL_KHR_image_base, because the character after the match is '_', and searches on from the next
// character. A null list, which EGL gives where it has no client extensions, holds nothing.
bool hasExtension(const char* list, const char* name) {
    if (!list)
        return false;
    const std::size_t length = std::strlen(name);
    for (const char* at = std::strstr(list, name); at; at = std::strstr(at + 1, name)) {
        if ((at == list || at[-1] == ' ') && (at[length] == ' ' || at[length] == '\0'))
            return true;
    }
    return false;
}

// Surfaceless first: it needs no device file and no display server.
EGLDisplay openDisplay() {
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    auto tryDisplay = [](EGLDisplay display) {
        // A display counts only once it is initialised; a failure yields EGL_NO_DISPLAY so that
        // the next platform gets its turn.
        if (display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr))
            return display;
        return EGL_NO_DISPLAY;
    };
    if (getPlatformDisplay && hasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
        EGLDisplay d = tryDisplay(
            getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr));
        if (d != EGL_NO_DISPLAY)
            return d;
    }
    auto queryDevices =
        reinterpret_cast<PFNEGLQUERYDEVICESEXTPROC>(eglGetProcAddress("eglQueryDevicesEXT"));
    if (getPlatformDisplay && queryDevices &&
        hasExtension(clientExtensions, "EGL_EXT_platform_device")) {
        EGLDeviceEXT device = nullptr;
        EGLint count = 0;
        // Only the first device is asked for, and count tells whether there was one.
        if (queryDevices(1, &device, &count) && count > 0) {
            EGLDisplay d = tryDisplay(getPlatformDisplay(EGL_PLATFORM_DEVICE_EXT, device, nullptr));
            if (d != EGL_NO_DISPLAY)
                return d;
        }
    }
    return tryDisplay(eglGetDisplay(EGL_DEFAULT_DISPLAY));
}

// One display for the process: EGL hands every thread the same one, and
// ending it would end every thread's contexts.
EGLDisplay sharedDisplay() {
    static std::once_flag once;
    static EGLDisplay display = EGL_NO_DISPLAY;
    // The result is kept even when it is EGL_NO_DISPLAY, so after one failure later calls fail too
    // without trying again.
    std::call_once(once, [] { display = openDisplay(); });
    return display;
}

}  // namespace

HeadlessContext::~HeadlessContext() {
    // Null unless create succeeded, so there is then nothing to undo.
    if (!context_)
        return;
    // A context that is still current is only marked for deletion by eglDestroyContext, so it is
    // released first. This acts on the calling thread, so destroy the object on the thread that
    // made it.
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display_, context_);
    eglReleaseThread();
}

bool HeadlessContext::create(std::string& why) {
    EGLDisplay display = sharedDisplay();
    if (display == EGL_NO_DISPLAY) {
        why = "no EGL display";
        return false;
    }
    if (!hasExtension(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context")) {
        why = "EGL cannot make a context current without a surface";
        return false;
    }
    // The bound API is per thread and starts as OpenGL ES, so this has to come before
    // eglCreateContext.
    if (!eglBindAPI(EGL_OPENGL_API)) {
        why = "EGL offers no OpenGL";
        return false;
    }
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count < 1)
        config = nullptr;  // EGL_NO_CONFIG_KHR: the context draws only into framebuffer objects
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                        3,
                                        EGL_CONTEXT_MINOR_VERSION,
                                        3,
                                        EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                        EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                        EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT) {
        why = "no OpenGL 3.3 context";
        return false;
    }
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        // The members are not set yet, so the destructor would not clean up this context.
        eglDestroyContext(display, context);
        why = "the OpenGL context cannot be made current";
        return false;
    }
    display_ = display;
    context_ = context;
    return true;
}

void* HeadlessContext::lookup(const char* name) {
    return reinterpret_cast<void*>(eglGetProcAddress(name));
}

}  // namespace vestrel
