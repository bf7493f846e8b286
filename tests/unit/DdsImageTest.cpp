#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "model/DdsImage.h"
#include "util/ByteWriter.h"

using namespace vestrel;

namespace {

constexpr std::uint32_t kFourCC = 0x4, kPalette = 0x20, kLuminance = 0x20000;

void putU32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    storeU32(b.data() + at, v);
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

namespace {

constexpr std::uint32_t kRgb = 0x40, kHeaderPitch = 0x8;

// A 24-bit R8G8B8 file of width x height whose header gives pitch, with the
// pitch flag when flagged; pixel (x, y) is red 7, green y, blue x + 10 * level.
std::vector<std::uint8_t> rgb24(std::uint32_t width, std::uint32_t height, std::uint32_t pitch,
                                bool flagged, std::size_t rowBytes, std::uint32_t levels = 1) {
    std::vector<std::uint8_t> data;
    for (std::uint32_t level = 0; level < levels; ++level) {
        const std::uint32_t w = std::max(1u, width >> level), h = std::max(1u, height >> level);
        for (std::uint32_t y = 0; y < h; ++y) {
            const std::size_t rowStart = data.size();
            for (std::uint32_t x = 0; x < w; ++x)
                data.insert(data.end(), {std::uint8_t(x + 10 * level), std::uint8_t(y), 7});
            // Level 0's rows padded to rowBytes with bytes no pixel has.
            if (level == 0)
                data.resize(rowStart + rowBytes, 0xEE);
        }
    }
    auto b = dds(width, height, kRgb, nullptr, pitch, data);
    putU32(b, 8, flagged ? kHeaderPitch : 0);
    putU32(b, 28, levels);
    putU32(b, 88, 24);
    putU32(b, 92, 0xFF0000);
    putU32(b, 96, 0xFF00);
    putU32(b, 100, 0xFF);
    return b;
}

// Whether every pixel of level is (7, y, x + 10 * index).
void expectRgb24Level(const DdsImage& level, std::uint32_t index) {
    auto rgba = decodeToRgba(level);
    ASSERT_TRUE(rgba);
    for (std::uint32_t y = 0; y < level.height; ++y)
        for (std::uint32_t x = 0; x < level.width; ++x)
            ASSERT_EQ(pixel(*rgba, y * level.width + x),
                      (Px{7, std::uint8_t(y), std::uint8_t(x + 10 * index), 255}))
                << "level " << index << ", pixel " << x << ", " << y;
}

}  // namespace

// Image tools pad uncompressed rows to the pitch the header gives (with its
// flag); without the flag, or with a pitch of 0, rows are tight. A pitch
// shorter than a row cannot be.
TEST(DdsImage, UncompressedRowsLieAsTheHeadersPitchSays) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> file;
        const char* refusal;  // nullptr: read
    } cases[] = {
        {"pitch padded to 16", rgb24(5, 3, 16, true, 16), nullptr},
        {"pitch of a row", rgb24(5, 3, 15, true, 15), nullptr},
        {"pitch 0 with its flag", rgb24(5, 3, 0, true, 15), nullptr},
        {"pitch without its flag", rgb24(5, 3, 16, false, 15), nullptr},
        {"pitch shorter than a row", rgb24(5, 3, 14, true, 15),
         "its row pitch of 14 bytes is shorter than a row of 5 pixels (15 bytes)"},
        {"padded rows cut short", rgb24(5, 3, 16, true, 15),
         "cut short: level 0 needs 3 rows of 16 bytes after the header"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DdsImage image;
        Status s = readDds(c.file, image);
        if (c.refusal) {
            EXPECT_NE(s.message().find(c.refusal), std::string::npos) << s.message();
            continue;
        }
        ASSERT_TRUE(s) << s.message();
        EXPECT_EQ(image.layout, DdsLayout::kR8G8B8);
        expectRgb24Level(image, 0);
    }
}

TEST(DdsImage, BytesWithoutTheMagicAreNotADdsFile) {
    std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    png.resize(300, 0);
    auto misnamed = dds(4, 4, kLuminance, nullptr, 16, std::vector<std::uint8_t>(16));
    misnamed[3] = 'X';
    for (const auto& bytes : {png, std::vector<std::uint8_t>(300, 'x'), misnamed,
                              std::vector<std::uint8_t>{'D', 'D'}}) {
        DdsImage image;
        EXPECT_EQ(readDds(bytes, image).message(), "not a DDS file");
    }
    DdsImage image;
    EXPECT_EQ(readDds(std::vector<std::uint8_t>{'D', 'D', 'S', ' '}, image).message(),
              "shorter than the 128-byte header (4 bytes)");
}

// Every level the header declares is read where the ones before it end:
// level 0 as the reader takes it (padded rows included), the smaller ones
// tight. A level the file lacks, or more levels than a chain has, is refused
// naming it, the levels before it kept.
TEST(DdsImage, EveryDeclaredLevelIsThere) {
    std::vector<DdsImage> levels;
    Status s = readDdsLevels(rgb24(5, 3, 16, true, 16, 2), levels);
    ASSERT_TRUE(s) << s.message();
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_EQ(levels[1].width, 2u);
    EXPECT_EQ(levels[1].height, 1u);
    expectRgb24Level(levels[0], 0);
    expectRgb24Level(levels[1], 1);

    // DXT1 of 16 x 8: a chain of 5 levels, 64 + 16 + 8 + 8 + 8 bytes.
    auto dxt1 = [](std::uint32_t declared, std::size_t bytes) {
        auto b = dds(16, 8, kFourCC, "DXT1", 64, std::vector<std::uint8_t>(bytes, 0x55));
        putU32(b, 28, declared);
        return b;
    };
    struct Case {
        const char* name;
        std::vector<std::uint8_t> file;
        std::size_t levels;
        const char* refusal;  // nullptr: read whole
    } cases[] = {
        {"the whole chain", dxt1(5, 104), 5, nullptr},
        {"a count of 0 as 1", dxt1(0, 64), 1, nullptr},
        {"part of the chain", dxt1(3, 88), 3, nullptr},
        {"level 0 alone of 5", dxt1(5, 64), 1,
         "cut short: it declares 5 mipmap levels and holds 1 whole; level 1 (8 x 4) needs 16 "
         "bytes from byte 192, the file holds 192 bytes"},
        {"the last level short", dxt1(5, 103), 4, "level 4 (1 x 1) needs 8 bytes"},
        {"a count past 1 x 1", dxt1(0xFFFFFFFFu, 104), 5,
         "it declares 4294967295 mipmap levels, more than the 5 a 16 x 8 texture has"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s = readDdsLevels(c.file, levels);
        EXPECT_EQ(levels.size(), c.levels);
        if (c.refusal) {
            EXPECT_NE(s.message().find(c.refusal), std::string::npos) << s.message();
        } else {
            EXPECT_TRUE(s) << s.message();
        }
    }
}
