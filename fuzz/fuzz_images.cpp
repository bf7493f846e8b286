// Feeds arbitrary bytes to the reader of outside images texture-import,
// replace and apply use (libpng, libjpeg-turbo, stb_image for TGA and BMP,
// the header checks before each), with a size check as texture-import's
// --like makes, then converts what decodes as the command does. An image
// that decodes has exactly the pixels its size says; a refusal leaves none.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "image/ImageFile.h"
#include "image/TextureImport.h"

namespace {

// Larger images are refused from their headers: decoding them would only
// spend the fuzzer's time and memory on the same code.
constexpr std::uint64_t kMostPixels = 512 * 512;
// Images up to this many pixels go on through the conversion to DXT1.
constexpr std::uint64_t kMostConverted = 64 * 64;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vestrel::RgbaImage image;
    const vestrel::Status decoded =
        vestrel::decodeImage(vestrel::ByteSpan(data, size), image,
                             [](std::uint32_t width, std::uint32_t height) -> vestrel::Status {
                                 if (std::uint64_t(width) * height > kMostPixels)
                                     return vestrel::Status::failure("too many pixels to fuzz");
                                 return {};
                             });
    if (!decoded) {
        if (decoded.message().empty() || !image.pixels.empty())
            std::abort();
        return 0;
    }
    if (image.width == 0 || image.height == 0 ||
        image.pixels.size() != std::size_t(image.width) * image.height * 4)
        std::abort();
    if (std::uint64_t(image.width) * image.height > kMostConverted)
        return 0;
    vestrel::TextureTarget target;
    target.mipmapLevels = 0;
    vestrel::ConvertedTexture texture;
    if (!vestrel::convertRgbaImage(image, target, false, vestrel::BlockQuality::kFast, texture) ||
        texture.width != image.width || texture.height != image.height || texture.dds.empty())
        std::abort();
    return 0;
}
