#pragma once

#include "demo/StuffWriter.h"

namespace vestrel::demo {

Bytes buildHullTexture();   // DXT1, 64 x 64: painted planks
Bytes buildCrateTexture();  // 8-bit palette, 32 x 32: boards in a frame
Bytes buildGlobeTexture();  // 8-bit luminance, 64 x 32: a map of made-up land

}  // namespace vestrel::demo
