#pragma once

namespace vestrel {

// The graphics operations the preview draws with. The window's preview
// control provides the implementation (over OpenGL); nothing in the core
// knows which. Filled in by the preview work.
class GraphicsDevice {
public:
    virtual ~GraphicsDevice() = default;
};

}  // namespace vestrel
