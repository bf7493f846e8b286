#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "model/DdsLayout.h"
#include "util/ByteReader.h"
#include "util/Status.h"

namespace vestrel {

// The level-0 image of a .dds file as the preview reads it.
struct DdsImage {
    enum class Format { Dxt1, Dxt3, Dxt5, Argb8, Luminance8 };
    Format format = Format::Argb8;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t mipmapCount = 0;
    // Level 0 as the device takes it: the compressed blocks; for Argb8 four
    // bytes per pixel in the order blue, green, red, alpha; for Luminance8
    // one byte per pixel.
    std::vector<std::uint8_t> level0;
    // The file's own pixel format. The uncompressed layouts other than 8-bit
    // luminance are held as Argb8.
    DdsLayout layout = DdsLayout::kA8R8G8B8;
};

// Bytes of a width x height level of the format: 4x4 blocks of 8 or 16
// bytes for the compressed ones. A size past what memory can hold saturates.
std::size_t ddsLevelSize(DdsImage::Format format, std::uint32_t width, std::uint32_t height);

// Reads a .dds file's level 0. Refuses, saying why, bytes without the
// "DDS " magic, a pixel format the preview does not show, a cube map or
// volume texture (by name) and a file shorter than its header says.
// Uncompressed layouts are read by their bit masks, each channel widened to
// 8 bits with rounding, level 0's rows as far apart as the header's pitch
// when it gives one (a pitch shorter than a row is refused).
Status readDds(ByteSpan bytes, DdsImage& out);
// Every level the file declares (its mipmap count, 0 taken as 1), level 0
// first as readDds reads it, each level after it half as wide and high, its
// rows tight. Refused naming the first level the file does not hold whole,
// or a count past the 1 x 1 level; levels gets those read before it.
Status readDdsLevels(ByteSpan bytes, std::vector<DdsImage>& levels);
// The same without the reason.
std::optional<DdsImage> parseDds(ByteSpan bytes);

// Level 0 as RGBA, 4 bytes per pixel, rows top to bottom; nothing when the
// image's data do not cover width x height.
std::optional<std::vector<std::uint8_t>> decodeToRgba(const DdsImage& image);

}  // namespace vestrel
