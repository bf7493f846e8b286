#include "preview/GraphicsDevice.h"

#include <limits>

namespace vestrel {

namespace {

// Products of 32-bit sizes can pass 64 bits; such a size is no real texture.
std::size_t saturatingProduct(std::uint64_t a, std::uint64_t b) {
    constexpr std::uint64_t kMax = std::numeric_limits<std::size_t>::max();
    if (a != 0 && b > kMax / a)
        return kMax;
    return std::size_t(a * b);
}

}  // namespace

std::size_t textureLevelSize(TextureFormat format, std::uint32_t width, std::uint32_t height) {
    std::uint64_t blocksWide = (std::uint64_t(width) + 3) / 4;
    std::uint64_t blocksHigh = (std::uint64_t(height) + 3) / 4;
    switch (format) {
        case TextureFormat::Dxt1:
            return saturatingProduct(saturatingProduct(blocksWide, blocksHigh), 8);
        case TextureFormat::Dxt3:
        case TextureFormat::Dxt5:
            return saturatingProduct(saturatingProduct(blocksWide, blocksHigh), 16);
        case TextureFormat::A8R8G8B8:
            return saturatingProduct(saturatingProduct(width, height), 4);
        case TextureFormat::L8:
            return saturatingProduct(width, height);
    }
    return 0;
}

}  // namespace vestrel
