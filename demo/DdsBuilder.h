#pragma once

#include <cstdint>
#include <functional>

#include "demo/StuffWriter.h"

namespace vestrel::demo {

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

// A generated picture: the colour of pixel (x, y), row 0 at the top.
using Picture = std::function<Rgba(std::uint32_t x, std::uint32_t y)>;

// DXT1 (FourCC) with one mip level; width and height multiples of 4.
Bytes buildDxt1Dds(std::uint32_t width, std::uint32_t height, const Picture& picture);

// 8-bit palette: 256 colours stored blue, green, red, alpha at offset 128,
// one index byte per pixel from offset 1152. index gives a pixel's palette
// entry.
Bytes buildPaletteDds(std::uint32_t width, std::uint32_t height, const Rgba (&palette)[256],
                      const std::function<std::uint8_t(std::uint32_t, std::uint32_t)>& index);

// 8-bit luminance, one byte per pixel from offset 128.
Bytes buildLuminanceDds(std::uint32_t width, std::uint32_t height,
                        const std::function<std::uint8_t(std::uint32_t, std::uint32_t)>& level);

}  // namespace vestrel::demo
