/*
 * Fills square RGBA images texel by texel from formulas of x and y alone, so equal arguments give
 * equal bytes. Each public function hands a lambda to painted, which owns the loops and the buffer
 * and passes the lambda a pointer to the four bytes of one texel. The lambda has to set all four,
 * alpha included, as the buffer starts zeroed.
 */
#include "demo/ArtImages.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vestrel::demo {

namespace {

// A side x side image whose texels paint(x, y, texel) fills.
template <class Paint>
RgbaImage painted(std::uint32_t side, Paint paint) {
    // The cast to size_t comes first so that the product is not worked out in 32 bits.
    RgbaImage image{side, side, std::vector<std::uint8_t>(std::size_t(side) * side * 4)};
    for (std::uint32_t y = 0; y < side; ++y)
        for (std::uint32_t x = 0; x < side; ++x)
            paint(x, y, image.pixels.data() + (std::size_t(y) * side + x) * 4);
    return image;
}

}  // namespace

RgbaImage grassCutOut(std::uint32_t side, std::array<std::uint8_t, 3> hidden) {
    return painted(side, [hidden](std::uint32_t x, std::uint32_t y, std::uint8_t* p) {
        const std::uint32_t across = (x * 7 + y * 3) % 11;
        if (across <= 3 || across == 10) {
            p[0] = std::uint8_t(40 + (x * 13 + y * 5) % 50);
            p[1] = std::uint8_t(130 + (x * 3 + y * 11) % 90);
            p[2] = std::uint8_t(30 + (x + y) % 30);
            // The blade's edges partly cover their texels.
            p[3] = across < 3 ? 255 : std::uint8_t(40 + (x * 31 + y * 17) % 176);
        } else {
            std::copy(hidden.begin(), hidden.end(), p);
            p[3] = 0;
        }
    });
}

RgbaImage bumpNormalMap(std::uint32_t side) {
    return painted(side, [](std::uint32_t x, std::uint32_t y, std::uint8_t* p) {
        // Height 3 sin(0.4 x) cos(0.3 y): its slopes give the normal.
        const double dx = 1.2 * std::cos(0.4 * x) * std::cos(0.3 * y);
        // At texel (0, 0) dx is 1.2 and dy 0, so the normal is (-0.77, 0, 0.64), stored as 30,
        // 128, 209.
        const double dy = -0.9 * std::sin(0.4 * x) * std::sin(0.3 * y);
        const double length = std::sqrt(dx * dx + dy * dy + 1);
        const double n[3] = {-dx / length, -dy / length, 1 / length};
        for (int c = 0; c < 3; ++c) p[c] = std::uint8_t(std::lround((n[c] + 1) / 2 * 255));
        p[3] = 255;
    });
}

RgbaImage softAlpha(std::uint32_t side) {
    return painted(side, [side](std::uint32_t x, std::uint32_t y, std::uint8_t* p) {
        // Dividing by side - 1 makes the last column exactly 255; side must therefore be at least
        // 2.
        p[0] = std::uint8_t(x * 255 / (side - 1));
        p[1] = std::uint8_t(y * 255 / (side - 1));
        p[2] = 160;
        const double wave = 128 + 120 * std::sin(x * 0.21) * std::cos(y * 0.13);
        // The grain runs from -8 to 7 and the wave from 8 to 248, so their sum just spans 0 to
        // 255.
        const int grain = int((x * 2654435761u + y * 40503u) >> 13 & 15) - 8;
        p[3] = std::uint8_t(std::clamp(int(std::lround(wave)) + grain, 0, 255));
    });
}

}  // namespace vestrel::demo
