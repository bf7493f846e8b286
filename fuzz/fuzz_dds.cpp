// Feeds arbitrary bytes to the .dds reader, its decoder, the reader of every
// mipmap level and the PNG conversion built on them. An image that parses
// must decode into exactly width x height pixels or not at all; each level
// read is half the one before.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "image/PngEncoder.h"
#include "model/DdsImage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const vestrel::ByteSpan bytes(data, size);
    if (auto image = vestrel::parseDds(bytes)) {
        if (auto rgba = vestrel::decodeToRgba(*image)) {
            if (rgba->size() != std::size_t(image->width) * image->height * 4)
                std::abort();
        }
    }
    std::vector<vestrel::DdsImage> levels;
    vestrel::readDdsLevels(bytes, levels);
    for (std::size_t i = 1; i < levels.size(); ++i) {
        if (levels[i].width != std::max(1u, levels[0].width >> i) ||
            levels[i].height != std::max(1u, levels[0].height >> i) ||
            (levels[i].format == vestrel::DdsImage::Format::Argb8 &&
             levels[i].level0.size() != std::size_t(levels[i].width) * levels[i].height * 4))
            std::abort();
    }
    std::vector<std::uint8_t> png;
    vestrel::Status converted = vestrel::convertDdsToPng(bytes, png);
    if (converted.ok() == png.empty())
        std::abort();  // a success gives a PNG, a failure none
    return 0;
}
