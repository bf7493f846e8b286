#pragma once

#include <cstdint>
#include <vector>

#include "model/DdsLayout.h"
#include "util/ByteReader.h"
#include "util/Status.h"

namespace vestrel {

// An image as RGBA, 4 bytes a pixel, rows top to bottom, colour in sRGB.
struct RgbaImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> pixels;
};

enum class BlockQuality {
    kFast,  // stb_dxt for DXT1 and DXT5, libsquish's range fit for DXT1a and DXT3
    kBest   // libsquish's iterative cluster fit
};

struct DdsWriteOptions {
    DdsLayout layout = DdsLayout::kDxt1;
    // Levels to write: 0 for the whole chain down to 1 x 1, 1 for level 0
    // alone; more than the chain holds is cut to it.
    std::uint32_t mipmapLevels = 0;
    BlockQuality quality = BlockQuality::kFast;
};

// Whether this build has libsquish (DXT1a, DXT3 and --quality best).
bool squishAvailable();

// The image at another size, each pixel the area-weighted mean of the
// pixels it covers: colour in linear light (sRGB decoded, filtered,
// encoded), alpha straight. The mipmaps are made with it.
RgbaImage resizeImage(const RgbaImage& image, std::uint32_t width, std::uint32_t height);

// The bytes of a .dds file holding image in the layout, with its mipmaps.
// Block compression is left to stb_dxt and libsquish. Refused: an empty
// image, pixels that do not hold width x height, a layout that cannot be
// written (or needs libsquish where it is missing).
Status encodeDds(const RgbaImage& image, const DdsWriteOptions& options,
                 std::vector<std::uint8_t>& dds);

// The peak signal-to-noise ratio of b against a in dB, over red, green and
// blue, and alpha when withAlpha; infinity when they are equal. Both must
// have the same size.
double imagePsnr(const RgbaImage& a, const RgbaImage& b, bool withAlpha);

}  // namespace vestrel
