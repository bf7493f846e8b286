// Images that show how a texture looks to an artist, the same in every
// run: a cut-out of grass, a normal map of bumps, a soft alpha. The tests
// and the texture benchmark share them.
#pragma once

#include <array>
#include <cstdint>

#include "image/DdsWriter.h"

namespace vestrel::demo {

// Blades of grass, three texels wide every eleven with a texel of partial
// alpha on each side, opaque in shades of green on a clear ground whose
// colour is hidden (never seen, but stored: white, black, whatever the
// painter's program left). About 36 % of the texels pass an alpha test.
RgbaImage grassCutOut(std::uint32_t side, std::array<std::uint8_t, 3> hidden);

// A normal map of round bumps: each texel the unit normal of a height field,
// x, y and z from -1 to 1 stored as 0 to 255.
RgbaImage bumpNormalMap(std::uint32_t side);

// Smooth colour under an alpha of soft waves with a grain, as smoke or a
// faded decal has: every alpha from clear to opaque.
RgbaImage softAlpha(std::uint32_t side);

}  // namespace vestrel::demo
