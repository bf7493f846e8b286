/*
 * Turns RGBA pixels into PNG bytes in memory through libpng, and a .dds file into the same by
 * parsing it, decoding level 0 to RGBA and encoding that. The parser returns no reason when it
 * gives up, so a failed parse is followed by a second look at the raw header, which picks the
 * message. Results go to the caller's buffer and failures come back as a Status.
 */
#include "image/PngEncoder.h"

#include <png.h>

#include <cstring>
#include <string>

#include "model/DdsImage.h"
#include "util/TextFormat.h"

namespace vestrel {

namespace {

constexpr std::size_t kDdsHeaderEnd = 128;
constexpr std::uint32_t kFlagFourCC = 0x4;
constexpr std::uint32_t kFlagPaletteIndexed8 = 0x20;
constexpr std::uint32_t kFlagLuminance = 0x20000;

// A FourCC code as its four characters, unprintable ones as '?'.
std::string fourCCText(std::uint32_t code) {
    // The lowest byte is the first character: 0x31545844 gives 0x44, 0x58, 0x54, 0x31, which reads
    // DXT1. Four characters come out whatever the code, so the caller may index code[3].
    std::string text;
    for (int i = 0; i < 4; ++i) {
        char c = static_cast<char>((code >> (8 * i)) & 0xFF);
        text += (c >= 0x20 && c < 0x7F) ? c : '?';
    }
    return text;
}

// Why parseDds gave nothing, told from the header alone.
Status whyNotRead(ByteSpan dds) {
    // The size test must come first: the loads below reach offset 112 and rely on the whole 128
    // bytes (4 of magic, 124 of header).
    if (dds.size() < kDdsHeaderEnd || std::memcmp(dds.data(), "DDS ", 4) != 0)
        return Status::failure("not a DDS file");
    const std::uint32_t flags = loadU32(dds.data() + 80);
    // Layouts read by their bit masks, cube maps and volumes: the reader
    // says why.
    constexpr std::uint32_t kFlagRgb = 0x40, kFlagAlphaOnly = 0x2;
    constexpr std::uint32_t kCubeMapOrVolume = 0x200 | 0x200000;
    if ((loadU32(dds.data() + 112) & kCubeMapOrVolume) ||
        (!(flags & (kFlagFourCC | kFlagPaletteIndexed8 | kFlagLuminance)) &&
         (flags & (kFlagRgb | kFlagAlphaOnly)))) {
        DdsImage image;
        if (Status s = readDds(dds, image); !s)
            return s;
    }
    if (flags & kFlagFourCC) {
        const std::string code = fourCCText(loadU32(dds.data() + 84));
        if (code.rfind("DXT", 0) != 0 || code[3] < '1' || code[3] > '5')
            return Status::failure("compressed format " + code +
                                   " is not read (DXT1, DXT3 and DXT5 are)");
    } else if (!(flags & (kFlagPaletteIndexed8 | kFlagLuminance))) {
        return Status::failure(
            "pixel format is not read (DXT1, DXT3, DXT5, 8-bit palette and 8-bit luminance are)");
    }
    // Height is at 12, width at 16. Once layout and size are ruled out, what remains is put down
    // to missing data, so the order of these tests matters.
    if (loadU32(dds.data() + 12) == 0 || loadU32(dds.data() + 16) == 0)
        return Status::failure("the image has no pixels");
    return Status::failure("the file ends before its image does");
}

}  // namespace

Status encodePng(std::uint32_t width, std::uint32_t height, ByteSpan rgba,
                 std::vector<std::uint8_t>& png) {
    // libpng's simplified interface limits each side to 31 bits; the row
    // stride it takes is a signed int.
    constexpr std::uint32_t kMaxSide = 0x7FFFFFFF / 4;
    // Zero sides are refused before the division by width. Dividing first keeps a wrapped product
    // from matching by chance; the exact product then catches leftover bytes: 9 bytes for 2 x 1
    // pass the division (9 / 4 / 2 = 1) but are not 8.
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide ||
        rgba.size() / 4 / width != height || rgba.size() != std::size_t{width} * height * 4) {
        return Status::failure(
            formatC("cannot encode a PNG of %u x %u from %zu bytes", width, height, rgba.size()));
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // The first call measures, the second writes.
    if (png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr)) {
        png.resize(size);
        if (png_image_write_to_memory(&image, png.data(), &size, 0, rgba.data(), 0, nullptr)) {
            png.resize(size);
            return {};
        }
    }
    // Reached when either call fails; the buffer is emptied so that no partly written PNG stays in
    // it.
    std::string reason = image.message;
    png_image_free(&image);
    png.clear();
    return Status::failure("cannot encode the PNG: " + reason);
}

Status convertDdsToPng(ByteSpan dds, std::vector<std::uint8_t>& png) {
    std::optional<DdsImage> image = parseDds(dds);
    if (!image)
        return whyNotRead(dds);
    std::optional<std::vector<std::uint8_t>> rgba = decodeToRgba(*image);
    if (!rgba) {
        return Status::failure(
            formatC("the image data do not cover its %u x %u pixels", image->width, image->height));
    }
    return encodePng(image->width, image->height, *rgba, png);
}

}  // namespace vestrel
