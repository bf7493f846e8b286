#pragma once

#include <cstdint>
#include <vector>

#include "util/ByteReader.h"
#include "util/Status.h"

namespace vestrel {

// RGBA pixels (4 bytes each, rows top to bottom) as the bytes of a PNG file.
// Refuses pixel data that do not hold exactly width x height pixels.
Status encodePng(std::uint32_t width, std::uint32_t height, ByteSpan rgba,
                 std::vector<std::uint8_t>& png);

// A .dds file's level 0 as a PNG file: the formats the preview shows (DXT1,
// DXT3, DXT5, 8-bit palette, 8-bit luminance, uncompressed bit masks). The failure says why a file
// is not converted: not a DDS file, a pixel format that is not read, or data
// that end before the image does.
Status convertDdsToPng(ByteSpan dds, std::vector<std::uint8_t>& png);

}  // namespace vestrel
