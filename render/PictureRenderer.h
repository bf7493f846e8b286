#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/TriModel.h"
#include "preview/Camera.h"
#include "util/ByteReader.h"
#include "util/Status.h"

namespace vestrel {

struct PictureOptions {
    std::uint32_t width = 512, height = 512;
    float yaw = 0;                          // radians about the vertical axis
    float pitch = kTurntablePitch;          // radians above the model's centre
    float lightAngle = kInitialLightAngle;  // radians, as the preview's light slider
    bool wireframe = false;
    bool transparent = false;  // background of alpha 0 instead of the preview's blue
};

// Pixels of a picture, RGBA, rows top to bottom.
struct Picture {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
};

// The largest side of a picture.
constexpr std::uint32_t kMaxPictureSide = 8192;

// Draws models as the preview shows them (its renderer, device and shaders,
// the same light, background and centring) into pictures, with no display
// or window system. One per thread: its context is current on the thread
// that opened it.
class PictureRenderer {
public:
    PictureRenderer();
    ~PictureRenderer();
    PictureRenderer(const PictureRenderer&) = delete;
    PictureRenderer& operator=(const PictureRenderer&) = delete;

    // False, with the reason in why, when there is no OpenGL 3.3 here.
    bool open(std::string& why);
    // textures: the complete bytes of a .dds file per surface, in surface
    // order; an empty one (or none) leaves the surface untextured.
    Status render(const TriModel& model, const std::vector<ByteSpan>& textures,
                  const PictureOptions& options, Picture& picture);

private:
    struct State;
    bool makeFramebuffer(std::uint32_t width, std::uint32_t height);
    std::unique_ptr<State> state_;
};

}  // namespace vestrel
