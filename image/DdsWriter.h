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
    kFast,  // stb_dxt's colour for DXT1 and DXT5 (with libsquish's DXT5 alpha),
            // libsquish's range fit for DXT1a and DXT3
    kBest   // libsquish's iterative cluster fit
};

struct DdsWriteOptions {
    DdsLayout layout = DdsLayout::kDxt1;
    // Levels to write: 0 for the whole chain down to 1 x 1, 1 for level 0
    // alone; more than the chain holds is cut to it.
    std::uint32_t mipmapLevels = 0;
    BlockQuality quality = BlockQuality::kFast;
    // A normal map: red, green and blue hold a vector's x, y and z from -1
    // to 1, filtered as stored (not as sRGB colour), each texel of the
    // smaller levels made unit length again.
    bool normalMap = false;
};

// Whether this build has libsquish (DXT1a, DXT3 and --quality best).
bool squishAvailable();

// Whether the layout keeps an image's alpha, and its colour (A8 keeps
// alpha alone).
bool keepsAlpha(DdsLayout layout);
bool keepsColour(DdsLayout layout);

// How the pixels of a smaller level are made from those of a larger one.
enum class TextureFilter {
    kColour,         // colour in linear light (sRGB decoded, filtered, encoded), alpha straight
    kColourByAlpha,  // the same, colour weighted by alpha: what is clear does not tint what is not
    kNormalMap       // the stored values as they are, each texel's vector made unit length again
};

// The filter a layout's mipmaps are made with: colour weighted by alpha
// where the layout keeps alpha (where it drops it, the colour under a clear
// texel is seen).
TextureFilter textureFilter(DdsLayout layout, bool normalMap);

// The image at another size, each pixel the area-weighted mean of the
// pixels it covers, by the filter. The mipmaps are made with it.
RgbaImage resizeImage(const RgbaImage& image, std::uint32_t width, std::uint32_t height,
                      TextureFilter filter = TextureFilter::kColour);

// Alpha at or past this value passes an alpha test, as DXT1's one bit of
// alpha and A1R5G5B5's keep it.
constexpr std::uint8_t kAlphaTestThreshold = 128;

// The share of the image's texels whose alpha passes the alpha test.
double alphaCoverage(const RgbaImage& image);

// Whether the texture is a cut-out, drawn with an alpha test rather than
// blended: its layout keeps one bit of alpha (DXT1a, A1R5G5B5), or nearly
// all its texels are fully clear or fully opaque with some of each. The
// smaller levels of a cut-out keep level 0's alpha coverage.
bool isCutOut(const RgbaImage& image, DdsLayout layout);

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

// The PSNR of the colour as it is seen: red, green and blue premultiplied
// by alpha, over the texels that are not fully clear in a or in b; the
// colour under a texel clear in both is never seen and counts for nothing.
// Equal to imagePsnr without alpha where both images are opaque.
double visibleColourPsnr(const RgbaImage& a, const RgbaImage& b);

// The PSNR of alpha alone.
double alphaPsnr(const RgbaImage& a, const RgbaImage& b);

}  // namespace vestrel
