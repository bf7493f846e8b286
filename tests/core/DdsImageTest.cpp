#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "model/DdsImage.h"

using namespace vestrel;

namespace {

constexpr std::uint32_t kFourCC = 0x4, kPalette = 0x20, kLuminance = 0x20000;

void putU32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = std::uint8_t(v >> (8 * i));
}

// A .dds file: the 128-byte header with the fields the preview reads, then
// the data.
std::vector<std::uint8_t> dds(std::uint32_t width, std::uint32_t height, std::uint32_t flags,
                              const char* fourCC, std::uint32_t pitch,
                              const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> b(128 + data.size(), 0);
    std::memcpy(b.data(), "DDS ", 4);
    putU32(b, 12, height);
    putU32(b, 16, width);
    putU32(b, 20, pitch);
    putU32(b, 28, 1);
    putU32(b, 80, flags);
    if (fourCC)
        std::memcpy(b.data() + 84, fourCC, 4);
    std::copy(data.begin(), data.end(), b.begin() + 128);
    return b;
}

// One DXT colour block: colours c0 and c1 (RGB 565) and 2-bit indices.
std::vector<std::uint8_t> colourBlock(std::uint16_t c0, std::uint16_t c1, std::uint32_t bits) {
    std::vector<std::uint8_t> b{std::uint8_t(c0),
                                std::uint8_t(c0 >> 8),
                                std::uint8_t(c1),
                                std::uint8_t(c1 >> 8),
                                0,
                                0,
                                0,
                                0};
    putU32(b, 4, bits);
    return b;
}

std::vector<std::uint8_t> pixel(const std::vector<std::uint8_t>& rgba, std::size_t k) {
    return {rgba.begin() + k * 4, rgba.begin() + k * 4 + 4};
}

using Px = std::vector<std::uint8_t>;
const Px kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255};

// 256 palette entries: entry i = (B, G, R, A) = (i, 2i, 3i, 255 - i).
std::vector<std::uint8_t> palette() {
    std::vector<std::uint8_t> p;
    for (int i = 0; i < 256; ++i)
        p.insert(p.end(), {std::uint8_t(i), std::uint8_t(2 * i), std::uint8_t(3 * i),
                           std::uint8_t(255 - i)});
    return p;
}

}  // namespace

// Each row of pixels takes colour indices 0, 1, 2 and 3. Only DXT1 has the
// three-colour mode, chosen when c0 <= c1 (equal colours included); DXT3 and
// DXT5 always interpolate four colours, their alpha coming from its own half.
TEST(DdsImage, ColourTableOfEachBlockKind) {
    const std::uint16_t blue = 0x001F, red = 0xF800, green = 0x07E0;
    const Px kGreen{0, 255, 0, 255}, kClear{0, 0, 0, 0};
    const std::vector<std::uint8_t> opaqueAlpha3(8, 0xFF), opaqueAlpha5{255, 255, 0, 0, 0, 0, 0, 0};
    struct Case {
        const char* name;
        const char* fourCC;
        DdsImage::Format format;
        std::uint16_t c0, c1;
        std::vector<Px> expected;  // indices 0 to 3
    };
    using F = DdsImage::Format;
    const Case cases[] = {
        {"DXT1 c0 > c1: four colours",
         "DXT1",
         F::Dxt1,
         red,
         blue,
         {kRed, kBlue, {170, 0, 85, 255}, {85, 0, 170, 255}}},
        {"DXT1 c0 < c1: three colours and clear",
         "DXT1",
         F::Dxt1,
         blue,
         red,
         {kBlue, kRed, {127, 0, 127, 255}, kClear}},
        {"DXT1 c0 == c1: three colours and clear",
         "DXT1",
         F::Dxt1,
         green,
         green,
         {kGreen, kGreen, kGreen, kClear}},
        {"DXT3 c0 < c1: four colours",
         "DXT3",
         F::Dxt3,
         blue,
         red,
         {kBlue, kRed, {85, 0, 170, 255}, {170, 0, 85, 255}}},
        {"DXT3 c0 == c1: four colours",
         "DXT3",
         F::Dxt3,
         green,
         green,
         {kGreen, kGreen, kGreen, kGreen}},
        {"DXT5 c0 < c1: four colours",
         "DXT5",
         F::Dxt5,
         blue,
         red,
         {kBlue, kRed, {85, 0, 170, 255}, {170, 0, 85, 255}}},
        {"DXT5 c0 == c1: four colours",
         "DXT5",
         F::Dxt5,
         green,
         green,
         {kGreen, kGreen, kGreen, kGreen}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> block;
        if (c.format != F::Dxt1)
            block = c.format == F::Dxt3 ? opaqueAlpha3 : opaqueAlpha5;
        const auto colours = colourBlock(c.c0, c.c1, 0xE4E4E4E4);
        block.insert(block.end(), colours.begin(), colours.end());
        auto image = parseDds(dds(4, 4, kFourCC, c.fourCC, std::uint32_t(block.size()), block));
        ASSERT_TRUE(image);
        EXPECT_EQ(image->format, c.format);
        EXPECT_EQ(image->level0.size(), block.size());
        auto rgba = decodeToRgba(*image);
        ASSERT_TRUE(rgba);
        for (std::size_t k = 0; k < 16; ++k) EXPECT_EQ(pixel(*rgba, k), c.expected[k % 4]) << k;
    }
}

// DXT3 holds 4 bits of alpha per pixel; DXT5 two alphas and 3-bit indices
// into the eight they make: six between them when a0 > a1, else four between
// them and then 0 and 255. DXT2 and DXT4 read as DXT3 and DXT5.
TEST(DdsImage, AlphaOfEachBlockKind) {
    std::vector<std::uint8_t> explicitAlpha;  // pixel k: alpha k * 17
    for (int k = 0; k < 16; k += 2) explicitAlpha.push_back(std::uint8_t(k | (k + 1) << 4));
    const auto interpolated = [](std::uint8_t a0, std::uint8_t a1) {  // pixel k: index k % 8
        std::vector<std::uint8_t> block{a0, a1, 0, 0, 0, 0, 0, 0};
        for (int k = 0; k < 16; ++k) {
            const int bit = 16 + 3 * k;
            block[bit / 8] |= std::uint8_t((k % 8) << (bit % 8));
            if (bit % 8 > 5)
                block[bit / 8 + 1] |= std::uint8_t((k % 8) >> (8 - bit % 8));
        }
        return block;
    };
    std::vector<int> ramp;
    for (int k = 0; k < 16; ++k) ramp.push_back(k * 17);
    const std::vector<int> eight{200, 100, 185, 171, 157, 142, 128, 114};
    const std::vector<int> six{100, 200, 120, 140, 160, 180, 0, 255};
    const std::vector<int> same{50, 50, 50, 50, 50, 50, 0, 255};
    struct Case {
        const char* name;
        const char* fourCC;
        DdsImage::Format format;
        std::vector<std::uint8_t> alphaBlock;
        std::vector<int> expected;  // pixel k takes expected[k % size]
    };
    using F = DdsImage::Format;
    const Case cases[] = {
        {"DXT3 four bits each", "DXT3", F::Dxt3, explicitAlpha, ramp},
        {"DXT2 as DXT3", "DXT2", F::Dxt3, explicitAlpha, ramp},
        {"DXT5 a0 > a1: eight alphas", "DXT5", F::Dxt5, interpolated(200, 100), eight},
        {"DXT4 as DXT5", "DXT4", F::Dxt5, interpolated(200, 100), eight},
        {"DXT5 a0 < a1: six alphas, 0 and 255", "DXT5", F::Dxt5, interpolated(100, 200), six},
        {"DXT5 a0 == a1: six alphas, 0 and 255", "DXT5", F::Dxt5, interpolated(50, 50), same},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> block = c.alphaBlock;
        const auto colours = colourBlock(0xF800, 0xF800, 0);
        block.insert(block.end(), colours.begin(), colours.end());
        auto image = parseDds(dds(4, 4, kFourCC, c.fourCC, 16, block));
        ASSERT_TRUE(image);
        EXPECT_EQ(image->format, c.format);
        auto rgba = decodeToRgba(*image);
        ASSERT_TRUE(rgba);
        for (std::size_t k = 0; k < 16; ++k)
            EXPECT_EQ((*rgba)[k * 4 + 3], c.expected[k % c.expected.size()]) << k;
    }
}

// Blocks on the right and bottom edges stick out of the image: each pixel
// takes its own block's colour, and nothing of a block lands past the row's
// end (where it would wrap to the next row's first pixels).
TEST(DdsImage, BlocksCutAtTheImageEdge) {
    const std::uint16_t colours[] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
    const Px expected[] = {kRed, {0, 255, 0, 255}, kBlue, {255, 255, 255, 255}};
    // Blocks side by side and one above the other differ in colour.
    const auto colourOf = [](std::size_t bx, std::size_t by) { return (bx + 2 * by) % 4; };
    for (const auto& [width, height] :
         {std::pair{5u, 5u}, {6u, 3u}, {9u, 2u}, {3u, 6u}, {1u, 1u}}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        const std::size_t blocksWide = (width + 3) / 4, blocksHigh = (height + 3) / 4;
        std::vector<std::uint8_t> data;
        for (std::size_t by = 0; by < blocksHigh; ++by) {
            for (std::size_t bx = 0; bx < blocksWide; ++bx) {
                const std::uint16_t c = colours[colourOf(bx, by)];
                const auto block = colourBlock(c, c, 0);
                data.insert(data.end(), block.begin(), block.end());
            }
        }
        auto image =
            parseDds(dds(width, height, kFourCC, "DXT1", std::uint32_t(data.size()), data));
        ASSERT_TRUE(image);
        auto rgba = decodeToRgba(*image);
        ASSERT_TRUE(rgba);
        ASSERT_EQ(rgba->size(), std::size_t(width) * height * 4);
        for (std::size_t y = 0; y < height; ++y)
            for (std::size_t x = 0; x < width; ++x)
                EXPECT_EQ(pixel(*rgba, y * width + x), expected[colourOf(x / 4, y / 4)])
                    << x << ", " << y;
    }
}

TEST(DdsImage, PaletteEntriesCopiedUnchanged) {
    auto data = palette();
    data.insert(data.end(), {1, 2, 255, 0});
    auto image = parseDds(dds(2, 2, kPalette, nullptr, 4, data));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->format, DdsImage::Format::Argb8);
    // Memory order blue, green, red, alpha: the palette bytes as they are.
    EXPECT_EQ(image->level0, (std::vector<std::uint8_t>{1, 2, 3, 254, 2, 4, 6, 253, 255, 254, 253,
                                                        0, 0, 0, 0, 255}));
    auto rgba = decodeToRgba(*image);
    EXPECT_EQ(pixel(*rgba, 0), (Px{3, 2, 1, 254}));
}

TEST(DdsImage, LuminanceAsGrey) {
    auto image = parseDds(dds(3, 1, kLuminance, nullptr, 3, {0, 128, 255}));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->format, DdsImage::Format::Luminance8);
    auto rgba = decodeToRgba(*image);
    EXPECT_EQ(pixel(*rgba, 1), (Px{128, 128, 128, 255}));
    EXPECT_EQ(pixel(*rgba, 2), (Px{255, 255, 255, 255}));
}

TEST(DdsImage, FormatTakenFromTheFirstFlagThatIsSet) {
    // FourCC wins over palette, palette over luminance.
    auto both =
        parseDds(dds(4, 4, kFourCC | kPalette | kLuminance, "DXT1", 8, colourBlock(0, 0, 0)));
    ASSERT_TRUE(both);
    EXPECT_EQ(both->format, DdsImage::Format::Dxt1);
    auto data = palette();
    data.resize(data.size() + 16, 7);
    auto paletteFirst = parseDds(dds(4, 4, kPalette | kLuminance, nullptr, 16, data));
    ASSERT_TRUE(paletteFirst);
    EXPECT_EQ(paletteFirst->format, DdsImage::Format::Argb8);
}

// Every size in the header is checked against the file: what does not add up
// gives no image, and what is given is never read past.
TEST(DdsImage, SizesCheckedAgainstTheBytes) {
    auto pal = palette();
    auto withIndices = [&](std::size_t n) {
        auto d = pal;
        d.resize(d.size() + n, 1);
        return d;
    };
    struct Case {
        std::string name;
        std::vector<std::uint8_t> file;
        bool parses;
        std::size_t level0Bytes;
    } cases[] = {
        {"short header", std::vector<std::uint8_t>(127, 0), false, 0},
        {"no known flag", dds(4, 4, 0x40, nullptr, 16, std::vector<std::uint8_t>(64)), false, 0},
        {"unknown FourCC", dds(4, 4, kFourCC, "ATI2", 16, std::vector<std::uint8_t>(16)), false, 0},
        {"zero width", dds(0, 4, kLuminance, nullptr, 0, {}), false, 0},
        {"DXT1 data shorter than its size", dds(4, 4, kFourCC, "DXT1", 8, {1, 2, 3}), false, 0},
        {"DXT1 size past level 0", dds(4, 4, kFourCC, "DXT1", 16, std::vector<std::uint8_t>(16)),
         false, 0},
        {"DXT1 size below level 0", dds(8, 8, kFourCC, "DXT1", 8, std::vector<std::uint8_t>(8)),
         true, 8},
        {"lying luminance pitch", dds(4, 4, kLuminance, nullptr, 0xFFFFFFF0u, {1, 2}), false, 0},
        {"luminance pitch past level 0", dds(2, 2, kLuminance, nullptr, 5, {1, 2, 3, 4, 5}), false,
         0},
        {"palette cut short", dds(2, 2, kPalette, nullptr, 0, std::vector<std::uint8_t>(1000)),
         false, 0},
        {"palette indices missing", dds(2, 2, kPalette, nullptr, 4, withIndices(3)), false, 0},
        {"palette n below w x h", dds(4, 4, kPalette, nullptr, 3, withIndices(3)), true, 12},
        {"palette n above w x h", dds(2, 2, kPalette, nullptr, 1000, withIndices(4)), true, 16},
        {"huge sizes", dds(0xFFFFFFFFu, 0xFFFFFFFFu, kFourCC, "DXT5", 0xFFFFFFFFu, {}), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = parseDds(c.file);
        ASSERT_EQ(image.has_value(), c.parses);
        if (image) {
            EXPECT_EQ(image->level0.size(), c.level0Bytes);
        }
    }
}

TEST(DdsImage, DecodeNeedsTheWholeLevel) {
    // A palette image converted only in part cannot become a whole picture.
    auto data = palette();
    data.resize(data.size() + 3, 1);
    auto part = parseDds(dds(4, 4, kPalette, nullptr, 3, data));
    ASSERT_TRUE(part);
    EXPECT_FALSE(decodeToRgba(*part));
    DdsImage dxt{DdsImage::Format::Dxt5, 8, 8, 1, std::vector<std::uint8_t>(63)};
    EXPECT_FALSE(decodeToRgba(dxt));
}
