/*
 * Builds whole DDS files in memory, the header first and then one level of pixel data. Each public
 * function describes its format in a PixelFormat, lets header write the first 128 bytes, and
 * appends data by calling the caller's function for each pixel. The two 8-bit kinds store the
 * returned byte as it is, row by row. DXT1 gathers 4x4 pixels at a time and has encodeBlock reduce
 * them to two 565 colours and sixteen 2-bit choices.
 */
#include "demo/DdsBuilder.h"

#include <array>

namespace vestrel::demo {

namespace {

// The kDdsd bits tell a reader which header fields are filled in; the kDdpf bits tell it how to
// read the pixel format.
constexpr std::uint32_t kDdsdCaps = 0x1, kDdsdHeight = 0x2, kDdsdWidth = 0x4;
constexpr std::uint32_t kDdsdPixelFormat = 0x1000, kDdsdMipmapCount = 0x20000;
constexpr std::uint32_t kDdsdLinearSize = 0x80000;
constexpr std::uint32_t kDdpfFourCc = 0x4, kDdpfPaletteIndexed8 = 0x20;
constexpr std::uint32_t kDdpfLuminance = 0x20000;
constexpr std::uint32_t kDdsCapsTexture = 0x1000;

// The pixel format fields that differ between the three kinds; callers fill them by position, so
// the order of the fields matters.
struct PixelFormat {
    std::uint32_t flags = 0;
    std::uint32_t fourCc = 0;
    std::uint32_t bitCount = 0;
    std::uint32_t redMask = 0;
};

// The 128 bytes before the data: "DDS ", then the 124-byte header. The
// linear size is the whole level-0 data (for the 8-bit kinds, one byte per
// pixel), which is what the preview's reader takes it for.
Bytes header(std::uint32_t width, std::uint32_t height, std::uint32_t linearSize,
             const PixelFormat& format) {
    Bytes out = {'D', 'D', 'S', ' '};
    appendU32(out, 124);
    appendU32(out, kDdsdCaps | kDdsdHeight | kDdsdWidth | kDdsdPixelFormat | kDdsdMipmapCount |
                       kDdsdLinearSize);
    // DDS puts the height before the width.
    appendU32(out, height);
    appendU32(out, width);
    appendU32(out, linearSize);
    appendU32(out, 0);  // depth
    appendU32(out, 1);  // mipmap count
    for (int i = 0; i < 11; ++i) appendU32(out, 0);
    appendU32(out, 32);  // pixel format size
    appendU32(out, format.flags);
    appendU32(out, format.fourCc);
    appendU32(out, format.bitCount);
    appendU32(out, format.redMask);
    for (int i = 0; i < 3; ++i) appendU32(out, 0);  // green, blue, alpha masks
    appendU32(out, kDdsCapsTexture);
    for (int i = 0; i < 4; ++i) appendU32(out, 0);  // caps2, caps3, caps4, reserved
    return out;
}

// Drops the low bits without rounding: 255, 128, 0 becomes 31, 32, 0.
std::uint16_t to565(const Rgba& c) {
    return std::uint16_t((c.r >> 3) << 11 | (c.g >> 2) << 5 | (c.b >> 3));
}

// Fills the low bits with a copy of the high ones, so that full scale stays full: 5-bit 31 gives
// 255 and 16 gives 132, not 128.
Rgba from565(std::uint16_t c) {
    auto expand = [](unsigned v, unsigned bits) {
        return std::uint8_t(v << (8 - bits) | v >> (2 * bits - 8));
    };
    return {expand(c >> 11 & 31, 5), expand(c >> 5 & 63, 6), expand(c & 31, 5), 255};
}

// Brightness times 1000, used only for comparing, so it is never divided back.
int luma(const Rgba& c) {
    return c.r * 299 + c.g * 587 + c.b * 114;
}

// The squared distance, enough to find the nearest; alpha takes no part.
int distance(const Rgba& a, const Rgba& b) {
    int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    return dr * dr + dg * dg + db * db;
}

// One 4x4 block: the darkest and brightest pixels as end points, four-colour
// mode (first end point the larger), each pixel the nearest of the four.
void encodeBlock(const std::array<Rgba, 16>& px, Bytes& out) {
    Rgba lo = px[0], hi = px[0];
    for (const Rgba& p : px) {
        if (luma(p) < luma(lo))
            lo = p;
        if (luma(p) > luma(hi))
            hi = p;
    }
    std::uint16_t c0 = to565(hi), c1 = to565(lo);
    // The brighter colour can have the smaller 565 value, since red holds the top bits: green
    // 0x07E0 is brighter than red 0xF800. Without the swap a decoder would read the block in
    // three-colour mode.
    if (c0 < c1)
        std::swap(c0, c1);
    // The palette starts from the end points as a decoder will see them, after the loss to 565, so
    // the choices below fit the decoded picture.
    Rgba e0 = from565(c0), e1 = from565(c1);
    std::array<Rgba, 4> palette = {
        e0, e1,
        Rgba{std::uint8_t((2 * e0.r + e1.r) / 3), std::uint8_t((2 * e0.g + e1.g) / 3),
             std::uint8_t((2 * e0.b + e1.b) / 3), 255},
        Rgba{std::uint8_t((e0.r + 2 * e1.r) / 3), std::uint8_t((e0.g + 2 * e1.g) / 3),
             std::uint8_t((e0.b + 2 * e1.b) / 3), 255}};
    std::uint32_t bits = 0;
    for (int i = 0; i < 16; ++i) {
        int best = 0;
        // With equal end points the block is in three-colour mode, where index 3 means
        // transparent; skipping the search leaves every index at 0.
        for (int k = 1; k < 4 && c0 != c1; ++k) {
            if (distance(px[i], palette[k]) < distance(px[i], palette[best]))
                best = k;
        }
        // Pixel 0 takes the lowest two bits and pixel 15 the highest.
        bits |= std::uint32_t(best) << (2 * i);
    }
    appendU16(out, c0);
    appendU16(out, c1);
    appendU32(out, bits);
}

}  // namespace

Bytes buildDxt1Dds(std::uint32_t width, std::uint32_t height, const Picture& picture) {
    // Each block takes 8 bytes: 64 x 64 pixels make 256 blocks, 2048 bytes.
    std::uint32_t blocks = (width / 4) * (height / 4);
    Bytes out = header(width, height, blocks * 8, {kDdpfFourCc, 0x31545844 /* "DXT1" */, 0, 0});
    for (std::uint32_t by = 0; by < height; by += 4) {
        for (std::uint32_t bx = 0; bx < width; bx += 4) {
            std::array<Rgba, 16> px;
            for (std::uint32_t i = 0; i < 16; ++i) px[i] = picture(bx + i % 4, by + i / 4);
            encodeBlock(px, out);
        }
    }
    return out;
}

Bytes buildPaletteDds(std::uint32_t width, std::uint32_t height, const Rgba (&palette)[256],
                      const std::function<std::uint8_t(std::uint32_t, std::uint32_t)>& index) {
    // The size counts the index bytes only, not the 1024 bytes of palette that come before them.
    Bytes out = header(width, height, width * height, {kDdpfPaletteIndexed8, 0, 8, 0});
    for (const Rgba& c : palette) out.insert(out.end(), {c.b, c.g, c.r, c.a});
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) out.push_back(index(x, y));
    }
    return out;
}

Bytes buildLuminanceDds(std::uint32_t width, std::uint32_t height,
                        const std::function<std::uint8_t(std::uint32_t, std::uint32_t)>& level) {
    Bytes out = header(width, height, width * height, {kDdpfLuminance, 0, 8, 0xFF});
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) out.push_back(level(x, y));
    }
    return out;
}

}  // namespace vestrel::demo
