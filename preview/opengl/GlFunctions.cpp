/*
 * Expands the header's function list into one lookup per entry, going on past a missing one so
 * later members are still filled.
 */
#include "preview/opengl/GlFunctions.h"

namespace vestrel {

bool GlFunctions::load(const std::function<void*(const char*)>& lookup) {
    bool all = true;
#define VESTREL_GL_LOAD(name, type)               \
    name = reinterpret_cast<type>(lookup(#name)); \
    all = all && name != nullptr;
    VESTREL_GL_FUNCTIONS(VESTREL_GL_LOAD)
#undef VESTREL_GL_LOAD
    return all;
}

}  // namespace vestrel
