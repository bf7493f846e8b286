#pragma once

#include <string>

namespace vestrel {

// An OpenGL 3.3 core context with no display and no window system, current
// on the thread that made it: EGL on Mesa's surfaceless platform (its
// software renderer where there is no GPU), else on the first EGL device,
// else on EGL's default display. It draws only into framebuffer objects.
class HeadlessContext {
public:
    HeadlessContext() = default;
    ~HeadlessContext();
    HeadlessContext(const HeadlessContext&) = delete;
    HeadlessContext& operator=(const HeadlessContext&) = delete;

    // False, with the reason in why, when no such context can be made.
    bool create(std::string& why);
    // An entry point of the current context, for GlFunctions::load.
    static void* lookup(const char* name);

private:
    void* display_ = nullptr;
    void* context_ = nullptr;
};

}  // namespace vestrel
