#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/ArchiveSet.h"
#include "image/DdsWriter.h"
#include "image/ImageFile.h"
#include "util/ByteReader.h"
#include "util/Status.h"

namespace vestrel {

// What a texture is converted to: layout, size and levels.
struct TextureTarget {
    DdsLayout layout = DdsLayout::kDxt1;
    std::uint32_t width = 0, height = 0;  // 0 x 0: the image's own size
    std::uint32_t mipmapLevels = 0;       // 0: the whole chain
    std::string note;                     // why the layout differs from the original's
    bool normalMap = false;               // filtered as vectors (DdsWriteOptions::normalMap)
};

// Whether a texture's name says it is a normal map: its file name ends in
// _n, _nrm or _normal before the extension, in any letter case
// (rock_n.dds, textures/wall_NRM.png; not bin.dds or rock_n.old.dds).
bool isNormalMapName(std::string_view path);

// What the user chooses for a conversion besides the target: the options
// of vestrel-cli, the Python module's arguments, the window's question.
struct ConvertChoices {
    bool resize = false;
    BlockQuality quality = BlockQuality::kFast;
    std::optional<bool> normalMap;  // unset: told by the texture's name
};

// True when a pixel of image is not opaque.
bool hasTransparency(const RgbaImage& image);

// The target an existing .dds file gives (--like): its layout, DXT1 taken as
// DXT1a when a texel of level 0 is transparent; its size; its mipmap count
// (a count of 0 read as 1). A layout that is not written (8-bit palette,
// other bit masks) becomes A8R8G8B8, which holds the same colours, and note
// says so. Refused when the file is not read.
Status textureTargetLike(ByteSpan dds, TextureTarget& target);

// The size check convertImage makes, for decodeImage to make on an image's
// header: the target's size unless resize, and the largest side.
ImageSizeCheck targetSizeCheck(const TextureTarget& target, bool resize);

struct ConvertedTexture {
    std::vector<std::uint8_t> dds;
    DdsLayout layout = DdsLayout::kDxt1;
    std::uint32_t width = 0, height = 0;
    std::uint32_t mipmapLevels = 0;
    bool normalMap = false;
    // Level 0 decoded again against the (resized) source, in dB: its colour
    // (as seen, visibleColourPsnr, where the layout keeps alpha), and its
    // alpha; unset where the layout keeps none.
    std::optional<double> colourPsnr, alphaPsnr;
    std::string note;  // the target's
};

// The image file (PNG, TGA, BMP, JPEG) as a .dds file of the target. An
// image of another size than the target's is refused naming both sizes,
// unless resize, which filters it to the target's size as the mipmaps are;
// the size its header declares is checked before it is decoded.
Status convertImage(ByteSpan imageFile, const TextureTarget& target, bool resize,
                    BlockQuality quality, ConvertedTexture& out);
// The same for an image already decoded.
Status convertRgbaImage(const RgbaImage& image, const TextureTarget& target, bool resize,
                        BlockQuality quality, ConvertedTexture& out);

// The image file at imagePath converted like the .dds texture of entry (its
// format, size and mipmap count, as textureTargetLike; a normal map when
// chosen, or unchosen when the entry's name says so), as vestrel-cli
// replace and apply and the window's "Replace with image..." do. A failure
// names the entry or the file; unreadHint follows the reason when the
// entry's texture is not read.
Status convertLikeEntry(const ArchiveEntry& entry, const std::string& imagePath,
                        const ConvertChoices& choices, ConvertedTexture& texture,
                        const std::string& unreadHint = {});

// "DXT1, 256 x 256, 9 mipmap levels, PSNR 41.27 dB", or for a layout with
// alpha "DXT5, 256 x 256, 9 mipmap levels, colour PSNR 35.70 dB, alpha PSNR
// 43.20 dB"; a part the texture holds exactly says "lossless" for its PSNR
// ("colour lossless"), and the whole figure is "lossless" when both are.
// Then ", normal map" for one, and the note in brackets.
std::string describeTexture(const ConvertedTexture& texture);

}  // namespace vestrel
