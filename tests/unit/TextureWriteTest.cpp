// Textures written and read: every DDS layout both ways, the mipmap chain,
// images in, and ImageMagick as the outside reader and writer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "image/DdsWriter.h"
#include "image/ImageFile.h"
#include "image/TextureImport.h"
#include "model/DdsImage.h"
#include "support/ArchiveBuilder.h"
#include "support/Required.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

using namespace vestrel;

namespace {

using Bytes = std::vector<std::uint8_t>;

// A picture with smooth and sharp changes and every alpha from 0 to 255.
RgbaImage testImage(std::uint32_t w, std::uint32_t h) {
    RgbaImage image{w, h, Bytes(std::size_t(w) * h * 4)};
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            std::uint8_t* p = image.pixels.data() + (std::size_t(y) * w + x) * 4;
            p[0] = std::uint8_t(x * 255 / std::max(1u, w - 1));
            p[1] = std::uint8_t(y * 255 / std::max(1u, h - 1));
            p[2] = std::uint8_t((x + y) * 255 / std::max(1u, w + h - 2));
            p[3] = std::uint8_t((x + y * w) * 255 / std::max(1u, w * h - 1));
        }
    }
    return image;
}

RgbaImage readBack(const Bytes& dds, DdsImage* info = nullptr) {
    RgbaImage out;
    Status s = decodeDdsImage(dds, out, info);
    EXPECT_TRUE(s) << s.message();
    return out;
}

// What a lossless layout keeps of a pixel.
std::array<std::uint8_t, 4> kept(DdsLayout layout, const std::uint8_t* p) {
    const std::uint8_t grey =
        std::uint8_t(std::lround(0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2]));
    switch (layout) {
        case DdsLayout::kX8R8G8B8:
        case DdsLayout::kR8G8B8:
        case DdsLayout::kR5G6B5:
        case DdsLayout::kX1R5G5B5:
            return {p[0], p[1], p[2], 255};
        case DdsLayout::kL8:
            return {grey, grey, grey, 255};
        case DdsLayout::kA8L8:
            return {grey, grey, grey, p[3]};
        case DdsLayout::kA8:
            return {0, 0, 0, p[3]};
        default:
            return {p[0], p[1], p[2], p[3]};
    }
}

// How many pixels are not opaque.
std::size_t clearPixels(const RgbaImage& image) {
    std::size_t n = 0;
    for (std::size_t i = 3; i < image.pixels.size(); i += 4) n += image.pixels[i] != 255;
    return n;
}

int maxDifference(const RgbaImage& a, const RgbaImage& b) {
    int most = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i)
        most = std::max(most, std::abs(int(a.pixels[i]) - int(b.pixels[i])));
    return most;
}

}  // namespace

// Each layout written with its whole chain reads back as that layout, size
// and level count, its file as long as its levels, its pixels as the layout
// keeps them: exactly for 8-bit channels, within half a step for narrower
// ones, and near the image for the block-compressed ones.
TEST(DdsWriter, EveryLayoutReadsBackAsWritten) {
    const RgbaImage image = testImage(6, 5);  // levels 6x5, 3x2, 1x1
    // Every layout at the fast quality; the block-compressed ones at the best too.
    std::vector<std::pair<const DdsLayoutInfo*, BlockQuality>> runs;
    for (const DdsLayoutInfo& info : writableDdsLayouts()) {
        runs.emplace_back(&info, BlockQuality::kFast);
        if (info.compressed)
            runs.emplace_back(&info, BlockQuality::kBest);
    }
    for (const auto& [layout, quality] : runs) {
        const DdsLayoutInfo& info = *layout;
        SCOPED_TRACE(std::string(info.option) + (quality == BlockQuality::kBest ? ", best" : ""));
        // A build without libsquish (the Windows one) writes no DXT1a or DXT3,
        // and nothing at the best quality.
        if (!squishAvailable() &&
            (info.layout == DdsLayout::kDxt1a || info.layout == DdsLayout::kDxt3 ||
             quality == BlockQuality::kBest))
            continue;
        Bytes dds;
        ASSERT_TRUE(encodeDds(image, {info.layout, 0, quality}, dds));
        DdsImage read;
        const RgbaImage back = readBack(dds, &read);
        EXPECT_EQ(read.width, 6u);
        EXPECT_EQ(read.height, 5u);
        EXPECT_EQ(read.mipmapCount, 3u);
        const DdsLayout expected =
            info.layout == DdsLayout::kDxt1a ? DdsLayout::kDxt1 : info.layout;
        EXPECT_EQ(read.layout, expected) << ddsLayoutName(read.layout);
        std::size_t levels = 0;
        for (auto [w, h] : {std::pair{6u, 5u}, {3u, 2u}, {1u, 1u}})
            levels += info.compressed ? ((w + 3) / 4) * ((h + 3) / 4) *
                                            (info.layout <= DdsLayout::kDxt1a ? 8 : 16)
                                      : w * h * info.masks.bitCount / 8;
        EXPECT_EQ(dds.size(), 128 + levels);
        if (info.compressed) {
            // DXT1 drops alpha; DXT1a keeps it as one bit, black where clear.
            RgbaImage want = image;
            for (std::size_t i = 0; i < want.pixels.size(); i += 4) {
                std::uint8_t* p = want.pixels.data() + i;
                if (info.layout == DdsLayout::kDxt1)
                    p[3] = 255;
                if (info.layout == DdsLayout::kDxt1a && p[3] < 128)
                    p[0] = p[1] = p[2] = p[3] = 0;
                else if (info.layout == DdsLayout::kDxt1a)
                    p[3] = 255;
            }
            EXPECT_GT(imagePsnr(want, back, true), 18.0);  // a garbled block gives under 10
            // Opaque DXT1 keeps no hole where the image was clear.
            if (info.layout == DdsLayout::kDxt1) {
                EXPECT_EQ(clearPixels(back), 0u);
            }
            continue;
        }
        int worst = 0;
        for (std::uint32_t bits :
             {info.masks.red, info.masks.green, info.masks.blue, info.masks.alpha}) {
            int n = 0;
            for (; bits; bits >>= 1) n += bits & 1;
            if (n > 0 && n < 8)
                worst = std::max(worst, 255 / ((1 << n) - 1) / 2 + 1);
        }
        RgbaImage want = image;
        for (std::size_t k = 0; k < want.pixels.size(); k += 4) {
            auto px = kept(info.layout, image.pixels.data() + k);
            std::copy(px.begin(), px.end(), want.pixels.begin() + k);
        }
        EXPECT_LE(maxDifference(want, back), worst);
    }
}

namespace {

std::uint32_t u32At(const Bytes& b, std::size_t at) {
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}

}  // namespace

// The header field by field, as the DirectDraw Surface format defines it,
// with and without mipmaps: the game and other readers trust fields our
// own reader does without.
TEST(DdsWriter, HeaderFieldsAsTheFormatDefinesThem) {
    // DDSD_: CAPS 0x1, HEIGHT 0x2, WIDTH 0x4, PITCH 0x8, PIXELFORMAT 0x1000,
    // MIPMAPCOUNT 0x20000, LINEARSIZE 0x80000. DDSCAPS_: COMPLEX 0x8,
    // TEXTURE 0x1000, MIPMAP 0x400000. DDPF_: ALPHAPIXELS 0x1, ALPHA 0x2,
    // FOURCC 0x4, RGB 0x40, LUMINANCE 0x20000.
    struct Case {
        DdsLayout layout;
        const char* fourCC;  // or the bit masks that follow
        std::uint32_t formatFlags, bits, red, green, blue, alpha;
        std::uint32_t level0;  // the bytes of an 8 x 4 level 0
        bool linearSize;       // the header gives level 0's size, not a row's
    } cases[] = {
        {DdsLayout::kDxt1, "DXT1", 0x4, 0, 0, 0, 0, 0, 16, true},
        {DdsLayout::kDxt1a, "DXT1", 0x4, 0, 0, 0, 0, 0, 16, true},
        {DdsLayout::kDxt3, "DXT3", 0x4, 0, 0, 0, 0, 0, 32, true},
        {DdsLayout::kDxt5, "DXT5", 0x4, 0, 0, 0, 0, 0, 32, true},
        {DdsLayout::kA8R8G8B8, nullptr, 0x41, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, 128, false},
        {DdsLayout::kX8R8G8B8, nullptr, 0x40, 32, 0xFF0000, 0xFF00, 0xFF, 0, 128, false},
        {DdsLayout::kA8B8G8R8, nullptr, 0x41, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000, 128, false},
        {DdsLayout::kR8G8B8, nullptr, 0x40, 24, 0xFF0000, 0xFF00, 0xFF, 0, 96, false},
        {DdsLayout::kR5G6B5, nullptr, 0x40, 16, 0xF800, 0x7E0, 0x1F, 0, 64, false},
        {DdsLayout::kX1R5G5B5, nullptr, 0x40, 16, 0x7C00, 0x3E0, 0x1F, 0, 64, false},
        {DdsLayout::kA1R5G5B5, nullptr, 0x41, 16, 0x7C00, 0x3E0, 0x1F, 0x8000, 64, false},
        {DdsLayout::kA4R4G4B4, nullptr, 0x41, 16, 0xF00, 0xF0, 0xF, 0xF000, 64, false},
        {DdsLayout::kA8, nullptr, 0x2, 8, 0, 0, 0, 0xFF, 32, false},
        {DdsLayout::kA8L8, nullptr, 0x20001, 16, 0xFF, 0, 0, 0xFF00, 64, false},
        // The game's reader takes an L8 level's size from the header.
        {DdsLayout::kL8, nullptr, 0x20000, 8, 0xFF, 0, 0, 0, 32, true},
    };
    EXPECT_EQ(std::size(cases), writableDdsLayouts().size());
    for (const Case& c : cases) {
        if (!squishAvailable() && (c.layout == DdsLayout::kDxt1a || c.layout == DdsLayout::kDxt3))
            continue;
        for (std::uint32_t levels : {1u, 0u}) {  // 0: the whole chain, 8x4 to 1x1
            SCOPED_TRACE(ddsLayoutName(c.layout) + (levels == 1 ? ", one level" : ", mipmapped"));
            const bool mipmapped = levels == 0;
            Bytes dds;
            ASSERT_TRUE(encodeDds(testImage(8, 4), {c.layout, levels, BlockQuality::kFast}, dds));
            EXPECT_EQ(std::string(dds.begin(), dds.begin() + 4), "DDS ");
            EXPECT_EQ(u32At(dds, 4), 124u);
            EXPECT_EQ(u32At(dds, 8),
                      0x1007u | (c.linearSize ? 0x80000u : 0x8u) | (mipmapped ? 0x20000u : 0u));
            EXPECT_EQ(u32At(dds, 12), 4u);
            EXPECT_EQ(u32At(dds, 16), 8u);
            EXPECT_EQ(u32At(dds, 20), c.linearSize ? c.level0 : c.level0 / 4);
            EXPECT_EQ(u32At(dds, 28), mipmapped ? 4u : 1u);
            EXPECT_EQ(u32At(dds, 76), 32u);
            EXPECT_EQ(u32At(dds, 80), c.formatFlags);
            if (c.fourCC != nullptr) {
                EXPECT_EQ(std::string(dds.begin() + 84, dds.begin() + 88), c.fourCC);
            } else {
                EXPECT_EQ(u32At(dds, 84), 0u);
                EXPECT_EQ(
                    (std::array<std::uint32_t, 5>{u32At(dds, 88), u32At(dds, 92), u32At(dds, 96),
                                                  u32At(dds, 100), u32At(dds, 104)}),
                    (std::array<std::uint32_t, 5>{c.bits, c.red, c.green, c.blue, c.alpha}));
            }
            EXPECT_EQ(u32At(dds, 108), mipmapped ? 0x401008u : 0x1000u);
            EXPECT_EQ(u32At(dds, 112), 0u);
            // The unused byte of X8R8G8B8 is set in every pixel of every level:
            // a reader that takes it for alpha still shows the texture.
            if (c.layout == DdsLayout::kX8R8G8B8) {
                std::size_t unset = 0;
                for (std::size_t i = 128 + 3; i < dds.size(); i += 4) unset += dds[i] != 0xFF;
                EXPECT_EQ(unset, 0u);
            }
        }
    }
}

// Level 1 of textures one pixel wide or high, and of an odd height whose
// middle row falls half into each of level 1's rows: each pixel the mean in
// linear light of the pixels it covers (0.5 of the light is 188, 0.4 is 170,
// 0.2 is 124).
TEST(DdsWriter, SmallerLevelsOfThinAndOddSizesCoverEveryPixel) {
    struct Case {
        const char* name;
        std::uint32_t w, h;
        Bytes grey;            // each pixel's grey, row by row
        Bytes level1, level2;  // each pixel's grey
    } cases[] = {
        {"1 x 4", 1, 4, {255, 0, 0, 255}, {188, 188}, {188}},
        {"4 x 1", 4, 1, {255, 0, 0, 255}, {188, 188}, {188}},
        {"6 x 5, only its last row white",
         6,
         5,
         [] {
             Bytes g(30, 0);
             std::fill(g.begin() + 24, g.end(), 255);
             return g;
         }(),
         {0, 0, 0, 170, 170, 170},
         {124}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RgbaImage image{c.w, c.h, {}};
        for (std::uint8_t g : c.grey) image.pixels.insert(image.pixels.end(), {g, g, g, 255});
        Bytes dds;
        ASSERT_TRUE(encodeDds(image, {DdsLayout::kA8R8G8B8, 3, BlockQuality::kFast}, dds));
        const std::size_t level1At = 128 + c.grey.size() * 4;
        ASSERT_EQ(dds.size(), level1At + (c.level1.size() + c.level2.size()) * 4);
        Bytes level1, level2;
        for (std::size_t at = level1At; at < dds.size(); at += 4) {
            EXPECT_EQ(dds[at], dds[at + 2]);
            EXPECT_EQ(dds[at + 3], 255);
            (at < level1At + c.level1.size() * 4 ? level1 : level2).push_back(dds[at + 1]);
        }
        EXPECT_EQ(level1, c.level1);
        EXPECT_EQ(level2, c.level2);
    }
}

TEST(DdsWriter, MipmapsFilteredInLinearLightAlphaStraight) {
    // Black and white, opaque and clear: the mean of the light is 0.5, sRGB
    // 188 (a mean of the stored values would give 128); alpha means 128.
    RgbaImage image{2, 2, {0, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 0}};
    Bytes dds;
    ASSERT_TRUE(encodeDds(image, {DdsLayout::kA8R8G8B8, 0, BlockQuality::kFast}, dds));
    ASSERT_EQ(dds.size(), 128u + 16 + 4);
    EXPECT_EQ(Bytes(dds.begin() + 144, dds.end()), (Bytes{188, 188, 188, 128}));

    // Odd sizes halve rounding down to 1 x 1; a count is cut to the chain.
    struct Case {
        std::uint32_t w, h, asked, levels;
    } cases[] = {{5, 3, 0, 3}, {13, 1, 0, 4}, {1, 1, 0, 1},
                 {8, 8, 2, 2}, {8, 8, 99, 4}, {8, 8, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        ASSERT_TRUE(encodeDds(testImage(c.w, c.h),
                              {DdsLayout::kR8G8B8, c.asked, BlockQuality::kFast}, dds));
        DdsImage info;
        readBack(dds, &info);
        EXPECT_EQ(info.mipmapCount, c.levels);
        std::size_t size = 128;
        for (std::uint32_t l = 0, w = c.w, h = c.h; l < c.levels;
             ++l, w = std::max(1u, w / 2), h = std::max(1u, h / 2))
            size += std::size_t(w) * h * 3;
        EXPECT_EQ(dds.size(), size);
    }
}

TEST(DdsImage, UncompressedLayoutsByTheirMasks) {
    // Two pixels in a row; by default the header gives a row's pitch (0 here).
    auto file = [](std::uint32_t flags, std::uint32_t bits, std::array<std::uint32_t, 4> masks,
                   Bytes data, std::uint32_t caps2 = 0, std::uint32_t headerFlags = 0x100F,
                   std::uint32_t pitchOrSize = 0) {
        test::RawBytes b;
        b.text("DDS ").u32(124).u32(headerFlags).u32(1).u32(2).u32(pitchOrSize).u32(0).u32(1);
        b.byte(0, 44);
        b.u32(32).u32(flags).u32(0).u32(bits);
        for (std::uint32_t m : masks) b.u32(m);
        b.u32(0x1000).u32(caps2).byte(0, 12).append(data);
        return b.take();
    };
    struct Case {
        const char* name;
        Bytes file;
        Bytes rgba;  // two pixels; empty: refused
        const char* reason = "";
    } cases[] = {
        {"R5G6B5",
         file(0x40, 16, {0xF800, 0x7E0, 0x1F, 0}, {0x00, 0xF8, 0x10, 0x84}),
         {255, 0, 0, 255, 132, 130, 132, 255}},
        {"A1R5G5B5",
         file(0x41, 16, {0x7C00, 0x3E0, 0x1F, 0x8000}, {0x1F, 0x80, 0x1F, 0x00}),
         {0, 0, 255, 255, 0, 0, 255, 0}},
        {"A4R4G4B4",
         file(0x41, 16, {0xF00, 0xF0, 0xF, 0xF000}, {0x12, 0x34, 0xFF, 0x0F}),
         {68, 17, 34, 51, 255, 255, 255, 0}},
        {"X8R8G8B8 with an alpha mask but no alpha flag",
         file(0x40, 32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, {1, 2, 3, 0, 4, 5, 6, 7}),
         {3, 2, 1, 255, 6, 5, 4, 255}},
        {"A8B8G8R8",
         file(0x41, 32, {0xFF, 0xFF00, 0xFF0000, 0xFF000000}, {1, 2, 3, 4, 5, 6, 7, 8}),
         {1, 2, 3, 4, 5, 6, 7, 8}},
        {"R8G8B8",
         file(0x40, 24, {0xFF0000, 0xFF00, 0xFF, 0}, {1, 2, 3, 4, 5, 6}),
         {3, 2, 1, 255, 6, 5, 4, 255}},
        {"A8", file(0x2, 8, {0, 0, 0, 0xFF}, {9, 200}), {0, 0, 0, 9, 0, 0, 0, 200}},
        {"A8L8",
         file(0x20001, 16, {0xFF, 0, 0, 0xFF00}, {10, 20, 30, 40}),
         {10, 10, 10, 20, 30, 30, 30, 40}},
        {"A8L8 giving its level's size, as the game's files do",
         file(0x20001, 16, {0xFF, 0, 0, 0xFF00}, {10, 20, 30, 40}, 0, 0x81007, 4),
         {10, 10, 10, 20, 30, 30, 30, 40}},
        {"L8 by rows",
         file(0x20000, 8, {0xFF, 0, 0, 0}, {7, 250}),
         {7, 7, 7, 255, 250, 250, 250, 255}},
        {"cube map", file(0x40, 24, {0xFF0000, 0xFF00, 0xFF, 0}, Bytes(6), 0xFE00), {}, "cube map"},
        {"volume", file(0x40, 24, {0xFF0000, 0xFF00, 0xFF, 0}, Bytes(6), 0x200000), {}, "volume"},
        {"12 bits", file(0x40, 12, {0xF00, 0xF0, 0xF, 0}, Bytes(6)), {}, "12 bits"},
        {"mask past the pixel",
         file(0x40, 16, {0xF0000, 0xF0, 0xF, 0}, Bytes(4)),
         {},
         "does not fit"},
        {"mask with a gap", file(0x40, 16, {0xF00F, 0xF0, 0, 0}, Bytes(4)), {}, "does not fit"},
        {"cut short", file(0x40, 32, {0xFF0000, 0xFF00, 0xFF, 0}, Bytes(7)), {}, "cut short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DdsImage image;
        Status s = readDds(c.file, image);
        EXPECT_EQ(bool(s), !c.rgba.empty()) << s.message();
        if (bool(s) != !c.rgba.empty())
            continue;
        if (!s) {
            EXPECT_NE(s.message().find(c.reason), std::string::npos) << s.message();
            continue;
        }
        EXPECT_EQ(decodeToRgba(image), c.rgba);
    }
}

TEST(TextureImport, SizeRefusedNamingBothUnlessResized) {
    TextureTarget target{DdsLayout::kDxt5, 8, 4, 0, {}};
    ConvertedTexture out;
    Status s = convertRgbaImage(testImage(16, 16), target, false, BlockQuality::kFast, out);
    ASSERT_FALSE(s);
    EXPECT_NE(s.message().find("16 x 16"), std::string::npos) << s.message();
    EXPECT_NE(s.message().find("8 x 4"), std::string::npos) << s.message();
    ASSERT_TRUE(convertRgbaImage(testImage(16, 16), target, true, BlockQuality::kFast, out));
    EXPECT_EQ(out.width, 8u);
    EXPECT_EQ(out.mipmapLevels, 4u);
    EXPECT_EQ(describeTexture(out).substr(0, 30), "DXT5, 8 x 4, 4 mipmap levels, ");

    // --like: DXT1 with a transparent texel is taken as DXT1a.
    if (!squishAvailable())
        return;
    Bytes original;
    ASSERT_TRUE(encodeDds(testImage(8, 8), {DdsLayout::kDxt1a, 2, BlockQuality::kFast}, original));
    ASSERT_TRUE(textureTargetLike(original, target));
    EXPECT_EQ(target.layout, DdsLayout::kDxt1a);
    EXPECT_EQ(target.mipmapLevels, 2u);
}

// --- ImageMagick reads what we write, we read what it writes ---------------

namespace {

bool haveImageMagick() {
    return test::runCommand("convert -version").status == 0;
}

RgbaImage decodeFile(const std::string& path) {
    RgbaImage image;
    Status s = decodeImage(test::readFile(path), image);
    EXPECT_TRUE(s) << path << ": " << s.message();
    return image;
}

}  // namespace

TEST(DdsWriter, ImageMagickReadsWhatWeWrite) {
    VESTREL_LINUX_ONLY(VESTREL_LINUX_CHECKER);
    VESTREL_REQUIRE(haveImageMagick(), "ImageMagick's convert");
    // ImageMagick 6 reads no X1R5G5B5, A8 or A8L8, and reads A8B8G8R8 as
    // A8R8G8B8 whatever its masks say. It widens 5- and 6-bit channels by
    // truncating where we round (as Direct3D does): one step apart at most.
    struct Case {
        DdsLayout layout;
        int tolerance;
    } cases[] = {{DdsLayout::kDxt1, 0},     {DdsLayout::kDxt1a, 0},    {DdsLayout::kDxt3, 0},
                 {DdsLayout::kDxt5, 0},     {DdsLayout::kA8R8G8B8, 0}, {DdsLayout::kX8R8G8B8, 0},
                 {DdsLayout::kR8G8B8, 0},   {DdsLayout::kR5G6B5, 1},   {DdsLayout::kA1R5G5B5, 1},
                 {DdsLayout::kA4R4G4B4, 0}, {DdsLayout::kL8, 0}};
    test::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(ddsLayoutName(c.layout));
        Bytes dds;
        ASSERT_TRUE(encodeDds(testImage(9, 7), {c.layout, 1, BlockQuality::kFast}, dds));
        test::writeFile(dir / "t.dds", dds);
        test::ProgramRun r =
            test::runCommand("convert " + test::shellQuoted(dir / "t.dds") + " -depth 8 " +
                             test::shellQuoted("PNG32:" + dir / "t.png"));
        ASSERT_EQ(r.status, 0) << r.all();
        const RgbaImage theirs = decodeFile(dir / "t.png");
        EXPECT_LE(maxDifference(readBack(dds), theirs), c.tolerance);
        // Layouts of whole bytes are the source as they keep it, whoever reads them.
        if (c.layout == DdsLayout::kA8R8G8B8 || c.layout == DdsLayout::kX8R8G8B8 ||
            c.layout == DdsLayout::kR8G8B8 || c.layout == DdsLayout::kL8) {
            RgbaImage want = testImage(9, 7);
            for (std::size_t k = 0; k < want.pixels.size(); k += 4) {
                auto px = kept(c.layout, want.pixels.data() + k);
                std::copy(px.begin(), px.end(), want.pixels.begin() + k);
            }
            EXPECT_EQ(maxDifference(want, theirs), 0);
        }
    }
}

TEST(DdsImage, WeReadWhatImageMagickWrites) {
    VESTREL_LINUX_ONLY(VESTREL_LINUX_CHECKER);
    VESTREL_REQUIRE(haveImageMagick(), "ImageMagick's convert");
    test::TempDir dir;
    RgbaImage source = testImage(32, 16);
    Bytes png;
    // The source as a PNG, through the tests' own reader for it.
    {
        test::writeFile(dir / "src.rgba", source.pixels);
        test::ProgramRun r = test::runCommand("convert -size 32x16 -depth 8 " +
                                              test::shellQuoted("rgba:" + dir / "src.rgba") + " " +
                                              test::shellQuoted(dir / "src.png"));
        ASSERT_EQ(r.status, 0) << r.all();
    }
    struct Case {
        const char* name;
        const char* options;
        DdsLayout layout;
    } cases[] = {
        {"uncompressed with alpha", "-define dds:compression=none", DdsLayout::kA8R8G8B8},
        {"uncompressed opaque", "-alpha off -define dds:compression=none", DdsLayout::kR8G8B8},
        {"DXT1", "-alpha off -define dds:compression=dxt1", DdsLayout::kDxt1},
        {"DXT5", "-define dds:compression=dxt5", DdsLayout::kDxt5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dds = dir / "im.dds";
        test::ProgramRun r =
            test::runCommand("convert " + test::shellQuoted(dir / "src.png") + " " + c.options +
                             " -define dds:mipmaps=2 " + test::shellQuoted(dds));
        ASSERT_EQ(r.status, 0) << r.all();
        r = test::runCommand("convert " + test::shellQuoted(dds + "[0]") + " -depth 8 " +
                             test::shellQuoted("PNG32:" + dir / "im.png"));
        ASSERT_EQ(r.status, 0) << r.all();
        DdsImage info;
        const RgbaImage ours = readBack(test::readFile(dds), &info);
        EXPECT_EQ(info.layout, c.layout) << ddsLayoutName(info.layout);
        EXPECT_EQ(info.mipmapCount, 3u);
        const RgbaImage theirs = decodeFile(dir / "im.png");
        ASSERT_EQ(ours.width, theirs.width);
        EXPECT_EQ(maxDifference(ours, theirs), 0);
        if (c.layout == DdsLayout::kA8R8G8B8) {
            EXPECT_EQ(maxDifference(ours, source), 0);
        }
    }
}

TEST(ImageFile, PngTgaBmpAndJpegIn) {
    VESTREL_LINUX_ONLY(VESTREL_LINUX_CHECKER);
    VESTREL_REQUIRE(haveImageMagick(), "ImageMagick's convert");
    test::TempDir dir;
    const RgbaImage source = testImage(11, 6);
    test::writeFile(dir / "src.rgba", source.pixels);
    struct Case {
        const char* file;
        bool alpha;
        double psnrFloor;  // infinity: exact
    } cases[] = {{"a.png", true, INFINITY},
                 // ImageMagick 6 marks its TGA rows bottom-up but writes them
                 // top-down unless told the orientation.
                 {"a.tga", true, INFINITY},
                 {"a.bmp", true, INFINITY},
                 {"a.jpg", false, 25.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        test::ProgramRun r = test::runCommand(
            "convert -size 11x6 -depth 8 " + test::shellQuoted("rgba:" + dir / "src.rgba") +
            " -quality 95 -orient TopLeft " + test::shellQuoted(dir / c.file));
        ASSERT_EQ(r.status, 0) << r.all();
        const RgbaImage read = decodeFile(dir / c.file);
        ASSERT_EQ(read.width, 11u);
        ASSERT_EQ(read.height, 6u);
        EXPECT_GE(imagePsnr(source, read, c.alpha), c.psnrFloor);
        EXPECT_TRUE(isImageFileName(c.file));
    }
    RgbaImage none;
    EXPECT_FALSE(decodeImage(test::bytesOf("GIF89a and more"), none));
    Bytes cut = test::readFile(dir / "a.png");
    cut.resize(cut.size() / 2);
    EXPECT_FALSE(decodeImage(cut, none));
}
