#include "model/ui/DdsLevels.h"

#include <algorithm>

namespace vestrel {

namespace {

constexpr std::size_t kHeaderBytes = 128;
constexpr std::size_t kPaletteBytes = 256 * 4;
constexpr std::uint32_t kMostLevels = 32;

}  // namespace

// A palette image's levels are index bytes after the palette, expanded
// through it as level 0 is; the other formats store each level's blocks or
// pixels one after the other.
std::vector<DdsImage> ddsLevels(ByteSpan bytes, const DdsImage& level0) {
    std::vector<DdsImage> levels{level0};
    const bool palette = level0.format == DdsImage::Format::Argb8;
    const TextureFormat stored = palette ? TextureFormat::L8 : deviceTextureFormat(level0.format);
    std::size_t at = kHeaderBytes + (palette ? kPaletteBytes : 0) +
                     textureLevelSize(stored, level0.width, level0.height);
    const std::uint32_t count = std::min(level0.mipmapCount, kMostLevels);
    for (std::uint32_t i = 1; i < count; ++i) {
        DdsImage level = level0;
        level.width = std::max(1u, level0.width >> i);
        level.height = std::max(1u, level0.height >> i);
        const std::size_t size = textureLevelSize(stored, level.width, level.height);
        if (at > bytes.size() || size > bytes.size() - at)
            break;
        const ByteSpan data = bytes.subspan(at, size);
        if (palette) {
            level.level0.resize(size * 4);
            for (std::size_t k = 0; k < size; ++k)
                std::copy_n(bytes.data() + kHeaderBytes + std::size_t(data[k]) * 4, 4,
                            level.level0.begin() + std::ptrdiff_t(k * 4));
        } else {
            level.level0.assign(data.begin(), data.end());
        }
        const bool smallest = level.width == 1 && level.height == 1;
        levels.push_back(std::move(level));
        at += size;
        if (smallest)
            break;
    }
    return levels;
}

}  // namespace vestrel
