#include "model/DdsImage.h"

#include <limits>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "util/TextFormat.h"

namespace vestrel {

namespace {

constexpr std::size_t kDataStart = 128;
constexpr std::size_t kPaletteBytes = 256 * 4;
constexpr std::uint32_t kFlagFourCC = 0x4;
constexpr std::uint32_t kFlagPaletteIndexed8 = 0x20;
constexpr std::uint32_t kFlagLuminance = 0x20000;

constexpr std::uint32_t fourCC(const char (&s)[5]) {
    return std::uint32_t(std::uint8_t(s[0])) | std::uint32_t(std::uint8_t(s[1])) << 8 |
           std::uint32_t(std::uint8_t(s[2])) << 16 | std::uint32_t(std::uint8_t(s[3])) << 24;
}

std::optional<DdsImage::Format> compressedFormat(std::uint32_t code) {
    // The premultiplied variants share their blocks with DXT3 and DXT5.
    switch (code) {
        case fourCC("DXT1"):
            return DdsImage::Format::Dxt1;
        case fourCC("DXT2"):
        case fourCC("DXT3"):
            return DdsImage::Format::Dxt3;
        case fourCC("DXT4"):
        case fourCC("DXT5"):
            return DdsImage::Format::Dxt5;
        default:
            return std::nullopt;
    }
}

std::string sizeText(std::size_t n) {
    return std::to_string(n) + (n == 1 ? " byte" : " bytes");
}

// The pitch-or-linear-size bytes after the header, copied as level 0. They
// must lie inside the file and fit the texture's level 0.
Status takeLevel0(ByteSpan bytes, std::uint32_t size, DdsImage& image) {
    const std::size_t level =
        ddsLevelSize(image.format, image.width, image.height);
    if (size > level)
        return Status::failure("its level 0 says " + sizeText(size) + ", more than a " +
                               std::to_string(image.width) + " x " + std::to_string(image.height) +
                               " image holds (" + sizeText(level) + ")");
    if (size > bytes.size() - kDataStart)
        return Status::failure("cut short: level 0 needs " + sizeText(size) +
                               " after the header, the file holds " +
                               sizeText(bytes.size() - kDataStart));
    image.level0.assign(bytes.begin() + kDataStart, bytes.begin() + kDataStart + size);
    return {};
}

// n palette indices from at looked up in the 256-entry palette after the
// header, each entry's four bytes copied unchanged. The caller has checked
// that they lie in the file.
void lookUpPalette(ByteSpan bytes, std::size_t at, std::size_t n, DdsImage& image) {
    const std::uint8_t* palette = bytes.data() + kDataStart;
    const std::uint8_t* indices = bytes.data() + at;
    image.level0.resize(n * 4);
    for (std::size_t k = 0; k < n; ++k)
        std::copy_n(palette + std::size_t(indices[k]) * 4, 4, image.level0.begin() + k * 4);
}

// Level 0 of a palette image: n indices after the palette. More pixels than
// the texture holds are cut to it.
Status expandPalette(ByteSpan bytes, std::uint32_t n, DdsImage& image) {
    std::size_t pixels =
        std::min<std::size_t>(n, ddsLevelSize(DdsImage::Format::Luminance8, image.width, image.height));
    if (bytes.size() < kDataStart + kPaletteBytes)
        return Status::failure("cut short in the palette");
    if (pixels > bytes.size() - kDataStart - kPaletteBytes)
        return Status::failure("cut short: " + std::to_string(pixels) +
                               " palette indices needed, the file holds " +
                               std::to_string(bytes.size() - kDataStart - kPaletteBytes));
    lookUpPalette(bytes, kDataStart + kPaletteBytes, pixels, image);
    return {};
}

constexpr const char* kNotShown =
    " is not one the preview shows (DXT1 to DXT5, 8-bit palette, 8-bit luminance, "
    "uncompressed bit masks)";

constexpr std::uint32_t kHeaderPitch = 0x8;     // header flags: the pitch is a row's
constexpr std::uint32_t kCaps2CubeMap = 0x200;  // caps2, offset 112
constexpr std::uint32_t kCaps2Volume = 0x200000;

// One channel of an uncompressed pixel: where its bits lie and how many
// values they hold.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint32_t max = 0;

    explicit Channel(std::uint32_t m) : mask(m) {
        if (mask == 0)
            return;
        while (((mask >> shift) & 1) == 0) ++shift;
        max = mask >> shift;
    }
    // The channel's value widened to 8 bits, rounded to the nearest.
    std::uint8_t widen(std::uint32_t pixel, std::uint8_t absent) const {
        if (max == 0)
            return absent;
        const std::uint64_t v = (pixel & mask) >> shift;
        return std::uint8_t((v * 255 + max / 2) / max);
    }
};

// Bits outside the pixel, or a mask with a gap in it, are no layout.
bool maskFits(std::uint32_t mask, std::uint32_t bitCount) {
    if (bitCount < 32 && (mask >> bitCount) != 0)
        return false;
    if (mask == 0)
        return true;
    while ((mask & 1) == 0) mask >>= 1;
    return (mask & (mask + 1)) == 0;
}

// The bit counts and masks an uncompressed layout is read with.
Status checkMasks(const PixelMasks& m) {
    if (m.bitCount != 8 && m.bitCount != 16 && m.bitCount != 24 && m.bitCount != 32)
        return Status::failure("its pixel format is not read: " + std::to_string(m.bitCount) +
                               " bits a pixel (8, 16, 24 and 32 are)");
    for (std::uint32_t mask : {m.red, m.green, m.blue, m.alpha}) {
        if (!maskFits(mask, m.bitCount))
            return Status::failure("its pixel format's bit mask " + formatC("0x%x", mask) +
                                   " does not fit a " + std::to_string(m.bitCount) + "-bit pixel");
    }
    return {};
}

// Uncompressed pixels read by their bit masks into four bytes a pixel
// (blue, green, red, alpha), rows pitch bytes apart from at. The caller has
// checked that they lie in the file.
void readMasked(ByteSpan bytes, std::size_t at, std::size_t pitch, const PixelMasks& m,
                DdsImage& image) {
    const std::size_t pixelBytes = m.bitCount / 8;
    const bool luminance = (m.flags & kDdpfLuminance) != 0;
    const bool colour = (m.flags & kDdpfRgb) != 0;
    const bool alpha = (m.flags & (kDdpfAlphaPixels | kDdpfAlpha)) != 0;
    const Channel red(colour || luminance ? m.red : 0), green(colour ? m.green : 0),
        blue(colour ? m.blue : 0), alphaChannel(alpha ? m.alpha : 0);
    image.level0.resize(std::size_t(image.width) * image.height * 4);
    std::uint8_t* out = image.level0.data();
    for (std::size_t y = 0; y < image.height; ++y) {
        const std::uint8_t* in = bytes.data() + at + y * pitch;
        for (std::size_t x = 0; x < image.width; ++x, in += pixelBytes, out += 4) {
            std::uint32_t px = 0;
            for (std::size_t b = 0; b < pixelBytes; ++b) px |= std::uint32_t(in[b]) << (8 * b);
            const std::uint8_t r = red.widen(px, 0);
            out[0] = luminance ? r : blue.widen(px, 0);
            out[1] = luminance ? r : green.widen(px, 0);
            out[2] = r;
            out[3] = alphaChannel.widen(px, 255);
        }
    }
}

// A FourCC code as text, its unprintable bytes as '?'.
std::string codeText(std::uint32_t code) {
    std::string text;
    for (int i = 0; i < 4; ++i) {
        const char c = char((code >> (8 * i)) & 0xff);
        text += c >= 0x20 && c < 0x7f ? c : '?';
    }
    return text;
}

}  // namespace

std::size_t ddsLevelSize(DdsImage::Format format, std::uint32_t width, std::uint32_t height) {
    // Products of 32-bit sizes can pass 64 bits; such a size is no real texture.
    auto product = [](std::uint64_t a, std::uint64_t b) {
        constexpr std::uint64_t kMax = std::numeric_limits<std::size_t>::max();
        return a != 0 && b > kMax / a ? std::size_t(kMax) : std::size_t(a * b);
    };
    const std::uint64_t blocks = product((std::uint64_t(width) + 3) / 4, (std::uint64_t(height) + 3) / 4);
    switch (format) {
        case DdsImage::Format::Dxt1:
            return product(blocks, 8);
        case DdsImage::Format::Dxt3:
        case DdsImage::Format::Dxt5:
            return product(blocks, 16);
        case DdsImage::Format::Argb8:
            return product(product(width, height), 4);
        case DdsImage::Format::Luminance8:
            return product(width, height);
    }
    return 0;
}

namespace {

// How a file stores its levels: the device's own bytes (blocks, or the
// game's 8-bit luminance), indices into the palette after the header, or
// pixels read by their bit masks.
enum class Storage { kDevice, kPalette, kMasked };

struct Header {
    DdsImage image;  // size, mipmap count, format and layout; no pixels
    Storage storage = Storage::kDevice;
    PixelMasks masks;
    std::uint32_t level0Size = 0;  // kDevice, kPalette: what the header gives level 0
    std::size_t level0Pitch = 0;   // kMasked: the bytes a row of level 0 takes
};

// A row of level 0 is as long as the header's pitch when it gives one (as
// image tools write them, padded to 4 bytes or more), tight otherwise.
Status rowPitch(const std::uint8_t* p, const PixelMasks& masks, std::uint32_t width,
                std::size_t& pitch) {
    const std::size_t rowBytes = std::size_t(width) * (masks.bitCount / 8);
    pitch = rowBytes;
    if (!(loadU32(p + 8) & kHeaderPitch) || loadU32(p + 20) == 0)
        return {};
    if (loadU32(p + 20) < rowBytes)
        return Status::failure("its row pitch of " + sizeText(loadU32(p + 20)) +
                               " is shorter than a row of " + std::to_string(width) + " pixels (" +
                               sizeText(rowBytes) + ")");
    pitch = loadU32(p + 20);
    return {};
}

Status readHeader(ByteSpan bytes, Header& header) {
    if (bytes.size() < 4 || std::memcmp(bytes.data(), "DDS ", 4) != 0)
        return Status::failure("not a DDS file");
    if (bytes.size() < kDataStart)
        return Status::failure("shorter than the 128-byte header (" + sizeText(bytes.size()) + ")");
    const std::uint8_t* p = bytes.data();
    DdsImage& image = header.image;
    image.height = loadU32(p + 12);
    image.width = loadU32(p + 16);
    header.level0Size = loadU32(p + 20);
    image.mipmapCount = loadU32(p + 28);
    std::uint32_t flags = loadU32(p + 80);
    if (image.width == 0 || image.height == 0)
        return Status::failure("its width or height is 0");
    const std::uint32_t caps2 = loadU32(p + 112);
    if (caps2 & kCaps2CubeMap)
        return Status::failure("it is a cube map, which is not shown (one image is)");
    if (caps2 & kCaps2Volume)
        return Status::failure("it is a volume texture, which is not shown (one image is)");
    PixelMasks& masks = header.masks;
    masks.flags = flags;
    masks.bitCount = loadU32(p + 88);
    masks.red = loadU32(p + 92);
    masks.green = loadU32(p + 96);
    masks.blue = loadU32(p + 100);
    masks.alpha = loadU32(p + 104);
    // An 8-bit luminance file whose pitch is a row's, as image tools write
    // it, is read by rows like the other uncompressed layouts; the game's
    // own give the whole level's size there.
    const bool rowsOfLuminance =
        (flags & kFlagLuminance) && (masks.bitCount == 16 || (loadU32(p + 8) & kHeaderPitch));

    if (flags & kFlagFourCC) {
        const std::uint32_t code = loadU32(p + 84);
        auto format = compressedFormat(code);
        if (!format)
            return Status::failure("its pixel format " + codeText(code) + kNotShown);
        image.format = *format;
        image.layout = *format == DdsImage::Format::Dxt1   ? DdsLayout::kDxt1
                       : *format == DdsImage::Format::Dxt3 ? DdsLayout::kDxt3
                                                           : DdsLayout::kDxt5;
        header.storage = Storage::kDevice;
    } else if (flags & kFlagPaletteIndexed8) {
        image.format = DdsImage::Format::Argb8;
        image.layout = DdsLayout::kPalette8;
        header.storage = Storage::kPalette;
    } else if ((flags & kFlagLuminance) && !rowsOfLuminance) {
        image.format = DdsImage::Format::Luminance8;
        image.layout = DdsLayout::kL8;
        header.storage = Storage::kDevice;
    } else if (flags & (kDdpfRgb | kDdpfLuminance | kDdpfAlpha)) {
        if (Status s = checkMasks(masks); !s)
            return s;
        if (Status s = rowPitch(p, masks, image.width, header.level0Pitch); !s)
            return s;
        image.format = DdsImage::Format::Argb8;
        image.layout = ddsLayoutOfMasks(masks);
        header.storage = Storage::kMasked;
    } else {
        return Status::failure("its pixel format (flags " + formatC("0x%x", flags) + ")" +
                               kNotShown);
    }
    return {};
}

// Where level 0 starts: after the header, and the palette when there is one.
std::size_t firstLevelStart(const Header& header) {
    return kDataStart + (header.storage == Storage::kPalette ? kPaletteBytes : 0);
}

// The bytes level `level` of width x height takes in the file. Level 0's
// rows are as long as the header's pitch, the smaller levels' tight, as
// image tools write them.
std::size_t storedLevelSize(const Header& header, std::uint32_t level, std::uint32_t width,
                            std::uint32_t height) {
    switch (header.storage) {
        case Storage::kDevice:
            return ddsLevelSize(header.image.format, width, height);
        case Storage::kPalette:
            return ddsLevelSize(DdsImage::Format::Luminance8, width, height);
        case Storage::kMasked:
            break;
    }
    const std::size_t pitch =
        level == 0 ? header.level0Pitch : std::size_t(width) * (header.masks.bitCount / 8);
    return pitch * height;
}

Status readLevel0(ByteSpan bytes, const Header& header, DdsImage& image) {
    switch (header.storage) {
        case Storage::kDevice:
            return takeLevel0(bytes, header.level0Size, image);
        case Storage::kPalette:
            return expandPalette(bytes, header.level0Size, image);
        case Storage::kMasked:
            break;
    }
    const std::size_t available = bytes.size() - kDataStart;
    if (image.height > available / header.level0Pitch)
        return Status::failure("cut short: level 0 needs " + std::to_string(image.height) +
                               " rows of " + sizeText(header.level0Pitch) +
                               " after the header, the file holds " + sizeText(available));
    readMasked(bytes, kDataStart, header.level0Pitch, header.masks, image);
    return {};
}

// A level after level 0, from at; the caller has checked that its
// storedLevelSize bytes lie in the file.
void readSmallerLevel(ByteSpan bytes, const Header& header, std::size_t at, DdsImage& level) {
    const std::size_t size = storedLevelSize(header, 1, level.width, level.height);
    switch (header.storage) {
        case Storage::kDevice:
            level.level0.assign(bytes.begin() + at, bytes.begin() + at + size);
            break;
        case Storage::kPalette:
            lookUpPalette(bytes, at, size, level);
            break;
        case Storage::kMasked:
            readMasked(bytes, at, std::size_t(level.width) * (header.masks.bitCount / 8),
                       header.masks, level);
            break;
    }
}

Status readHeaderAndLevel0(ByteSpan bytes, Header& header, DdsImage& level0) {
    if (Status s = readHeader(bytes, header); !s)
        return s;
    level0 = header.image;
    return readLevel0(bytes, header, level0);
}

}  // namespace

Status readDds(ByteSpan bytes, DdsImage& out) {
    Header header;
    DdsImage image;
    if (Status s = readHeaderAndLevel0(bytes, header, image); !s)
        return s;
    out = std::move(image);
    return {};
}

Status readDdsLevels(ByteSpan bytes, std::vector<DdsImage>& levels) {
    levels.clear();
    Header header;
    DdsImage level0;
    if (Status s = readHeaderAndLevel0(bytes, header, level0); !s)
        return s;
    levels.push_back(level0);
    const std::uint32_t declared = std::max(1u, level0.mipmapCount);
    const std::uint32_t chain = fullMipmapCount(level0.width, level0.height);
    std::size_t at =
        firstLevelStart(header) + storedLevelSize(header, 0, level0.width, level0.height);
    for (std::uint32_t i = 1; i < std::min(declared, chain); ++i) {
        DdsImage level = header.image;
        level.width = std::max(1u, level0.width >> i);
        level.height = std::max(1u, level0.height >> i);
        const std::size_t size = storedLevelSize(header, i, level.width, level.height);
        if (at > bytes.size() || size > bytes.size() - at)
            return Status::failure(
                formatC("cut short: it declares %u mipmap levels and holds "
                        "%u whole; level %u (%u x %u) needs %s from byte "
                        "%zu, the file holds %s",
                        declared, i, i, level.width, level.height, sizeText(size).c_str(), at,
                        sizeText(bytes.size()).c_str()));
        readSmallerLevel(bytes, header, at, level);
        levels.push_back(std::move(level));
        at += size;
    }
    if (declared > chain)
        return Status::failure(
            formatC("it declares %u mipmap levels, more than the %u a %u x "
                    "%u texture has down to 1 x 1",
                    declared, chain, level0.width, level0.height));
    return {};
}

std::optional<DdsImage> parseDds(ByteSpan bytes) {
    DdsImage image;
    if (!readDds(bytes, image))
        return std::nullopt;
    return image;
}

namespace {

using Rgba = std::array<std::uint8_t, 4>;

Rgba expand565(std::uint16_t c) {
    std::uint8_t r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    return {std::uint8_t(r << 3 | r >> 2), std::uint8_t(g << 2 | g >> 4),
            std::uint8_t(b << 3 | b >> 2), 255};
}

Rgba mix(const Rgba& a, const Rgba& b, int wa, int wb) {
    Rgba r;
    for (int i = 0; i < 3; ++i) r[i] = std::uint8_t((a[i] * wa + b[i] * wb) / (wa + wb));
    r[3] = 255;
    return r;
}

// The colour half of a block. Only DXT1 has the three-colour mode whose
// fourth entry is transparent black.
void decodeColours(const std::uint8_t* block, bool allowTransparent, Rgba out[16]) {
    std::uint16_t c0 = std::uint16_t(block[0] | block[1] << 8);
    std::uint16_t c1 = std::uint16_t(block[2] | block[3] << 8);
    Rgba table[4] = {expand565(c0), expand565(c1)};
    if (c0 > c1 || !allowTransparent) {
        table[2] = mix(table[0], table[1], 2, 1);
        table[3] = mix(table[0], table[1], 1, 2);
    } else {
        table[2] = mix(table[0], table[1], 1, 1);
        table[3] = {0, 0, 0, 0};
    }
    std::uint32_t bits = loadU32(block + 4);
    for (int i = 0; i < 16; ++i) out[i] = table[(bits >> (2 * i)) & 3];
}

void decodeExplicitAlpha(const std::uint8_t* block, Rgba out[16]) {
    for (int i = 0; i < 16; ++i) {
        int nibble = (block[i / 2] >> (4 * (i % 2))) & 15;
        out[i][3] = std::uint8_t(nibble * 17);
    }
}

void decodeInterpolatedAlpha(const std::uint8_t* block, Rgba out[16]) {
    int a0 = block[0], a1 = block[1];
    int table[8] = {a0, a1};
    if (a0 > a1) {
        for (int i = 1; i < 7; ++i) table[i + 1] = ((7 - i) * a0 + i * a1) / 7;
    } else {
        for (int i = 1; i < 5; ++i) table[i + 1] = ((5 - i) * a0 + i * a1) / 5;
        table[6] = 0;
        table[7] = 255;
    }
    std::uint64_t bits = 0;
    for (int i = 0; i < 6; ++i) bits |= std::uint64_t(block[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i) out[i][3] = std::uint8_t(table[(bits >> (3 * i)) & 7]);
}

void decodeBlock(DdsImage::Format format, const std::uint8_t* block, Rgba out[16]) {
    switch (format) {
        case DdsImage::Format::Dxt1:
            decodeColours(block, true, out);
            break;
        case DdsImage::Format::Dxt3:
            decodeColours(block + 8, false, out);
            decodeExplicitAlpha(block, out);
            break;
        default:
            decodeColours(block + 8, false, out);
            decodeInterpolatedAlpha(block, out);
            break;
    }
}

std::vector<std::uint8_t> decodeBlocks(const DdsImage& image) {
    const std::size_t blockBytes = image.format == DdsImage::Format::Dxt1 ? 8 : 16;
    const std::size_t blocksWide = (std::size_t(image.width) + 3) / 4;
    const std::size_t blocksHigh = (std::size_t(image.height) + 3) / 4;
    std::vector<std::uint8_t> rgba(std::size_t(image.width) * image.height * 4);
    for (std::size_t by = 0; by < blocksHigh; ++by) {
        for (std::size_t bx = 0; bx < blocksWide; ++bx) {
            Rgba texels[16];
            decodeBlock(image.format, image.level0.data() + (by * blocksWide + bx) * blockBytes,
                        texels);
            // Blocks on the right and bottom edges may stick out of the image.
            for (std::size_t i = 0; i < 16; ++i) {
                std::size_t x = bx * 4 + i % 4, y = by * 4 + i / 4;
                if (x >= image.width || y >= image.height)
                    continue;
                std::copy_n(texels[i].begin(), 4, rgba.begin() + (y * image.width + x) * 4);
            }
        }
    }
    return rgba;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> decodeToRgba(const DdsImage& image) {
    std::size_t need =
        ddsLevelSize(image.format, image.width, image.height);
    if (image.width == 0 || image.height == 0 || image.level0.size() < need)
        return std::nullopt;
    const std::size_t pixels = std::size_t(image.width) * image.height;
    switch (image.format) {
        case DdsImage::Format::Argb8: {
            std::vector<std::uint8_t> rgba(pixels * 4);
            for (std::size_t k = 0; k < pixels; ++k) {
                const std::uint8_t* bgra = image.level0.data() + k * 4;
                rgba[k * 4 + 0] = bgra[2];
                rgba[k * 4 + 1] = bgra[1];
                rgba[k * 4 + 2] = bgra[0];
                rgba[k * 4 + 3] = bgra[3];
            }
            return rgba;
        }
        case DdsImage::Format::Luminance8: {
            std::vector<std::uint8_t> rgba(pixels * 4);
            for (std::size_t k = 0; k < pixels; ++k) {
                std::fill_n(rgba.begin() + k * 4, 3, image.level0[k]);
                rgba[k * 4 + 3] = 255;
            }
            return rgba;
        }
        default:
            return decodeBlocks(image);
    }
}

}  // namespace vestrel
