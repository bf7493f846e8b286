/*
 * Draws three small textures from formulas and a fixed integer hash, and passes them to the DDS
 * builders. Each picture is a function from pixel position to a colour, a palette index or a grey
 * level, which the builder calls once per pixel. The speckle comes from grain, which keeps no
 * state, so the order of those calls does not matter.
 */
#include "demo/DemoTextures.h"

#include <cmath>

#include "demo/DdsBuilder.h"

namespace vestrel::demo {

namespace {

// A small integer hash: the same "random" grain on every run.
std::uint32_t grain(std::uint32_t x, std::uint32_t y) {
    // The products wrap at 32 bits, which is well defined for unsigned values.
    std::uint32_t h = x * 374761393u + y * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

std::uint8_t clampByte(int v) {
    return std::uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

Rgba plank(std::uint32_t x, std::uint32_t y) {
    std::uint32_t row = y / 8;
    // End joints come every 32 texels, shifted by 23 from row to row: at x = 0 in row 0, at x = 9
    // in row 1.
    bool seam = y % 8 == 0 || (x + row * 23) % 32 == 0;
    // The first term is one tone for the whole row, the second a speckle per texel; together they
    // give -20 to 30.
    int shade = int(grain(row, 7) % 40) + int(grain(x, y) % 12) - 20;
    if (seam)
        return {60, 40, 25, 255};
    return {clampByte(150 + shade), clampByte(100 + shade * 3 / 4), clampByte(60 + shade / 2), 255};
}

}  // namespace

Bytes buildHullTexture() {
    return buildDxt1Dds(64, 64, plank);
}

Bytes buildCrateTexture() {
    Rgba palette[256];
    for (int i = 0; i < 256; ++i) {
        // Entries 0 to 127: wood from dark to light; 128 and up: iron bands.
        palette[i] =
            i < 128 ? Rgba{clampByte(90 + i), clampByte(55 + i * 3 / 4), clampByte(25 + i / 3), 255}
                    : Rgba{clampByte(i - 90), clampByte(i - 90), clampByte(i - 80), 255};
    }
    return buildPaletteDds(32, 32, palette, [](std::uint32_t x, std::uint32_t y) {
        bool frame = x < 3 || y < 3 || x > 28 || y > 28;
        // The band where x and y differ by at most 1, written without a subtraction that would
        // wrap below zero.
        bool diagonal = x + 1 >= y && x <= y + 1;
        if (frame || diagonal)
            return std::uint8_t(150 + grain(x, y) % 30);
        // Wood uses entries 40 to 94 and iron 150 to 179, so neither strays into the other's half
        // of the palette. The boards are 6 texels high, every second one lighter.
        return std::uint8_t(40 + (y / 6 % 2) * 30 + grain(x, y) % 25);
    });
}

Bytes buildGlobeTexture() {
    return buildLuminanceDds(64, 32, [](std::uint32_t x, std::uint32_t y) {
        // u makes one full turn across the width and is multiplied only by whole numbers, so the
        // left and right edges join.
        double u = 2 * 3.14159265358979 * x / 64, v = 3.14159265358979 * y / 32;
        double land =
            std::sin(3 * u) * std::sin(2 * v) + 0.6 * std::cos(5 * u + 1) * std::sin(3 * v);
        return std::uint8_t(land > 0.3 ? 200 + grain(x, y) % 40 : 60 + grain(x, y) % 20);
    });
}

}  // namespace vestrel::demo
