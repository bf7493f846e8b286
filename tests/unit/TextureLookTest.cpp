// Textures as an artist judges them: the PSNR of what is seen, mipmaps of
// cut-outs and of normal maps, and the alpha of DXT5.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "demo/ArtImages.h"
#include "image/DdsWriter.h"
#include "image/ImageFile.h"
#include "image/PngEncoder.h"
#include "image/TextureImport.h"
#include "support/ArchiveBuilder.h"
#include "support/Required.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

using namespace vestrel;

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes encoded(const RgbaImage& image, DdsLayout layout, BlockQuality quality = BlockQuality::kFast,
              bool normalMap = false) {
    Bytes dds;
    Status s = encodeDds(image, {layout, 0, quality, normalMap}, dds);
    EXPECT_TRUE(s) << s.message();
    return dds;
}

// Every level of a .dds file, decoded.
std::vector<RgbaImage> levelsOf(const Bytes& dds) {
    std::vector<RgbaImage> levels;
    EXPECT_TRUE(decodeDdsLevels(dds, levels));
    return levels;
}

bool needsMissingSquish(DdsLayout layout) {
    return !squishAvailable() && (layout == DdsLayout::kDxt1a || layout == DdsLayout::kDxt3);
}

}  // namespace

// The colour of a clear texel is never seen: it counts for nothing, and a
// half-clear texel's error counts by its alpha. Opaque images score as the
// plain PSNR does.
TEST(TexturePsnr, ColourAsSeenAndAlphaApart) {
    const struct {
        const char* name;
        Bytes a, b;
        double colour, alpha;  // dB
    } cases[] = {
        {"opaque, one channel 10 off",
         {100, 100, 100, 255},
         {110, 100, 100, 255},
         10 * std::log10(255.0 * 255 * 3 / 100),
         INFINITY},
        {"clear in both, hidden colours apart",
         {255, 255, 255, 0},
         {0, 0, 0, 0},
         INFINITY,
         INFINITY},
        {"beside a clear texel, which is not counted",
         {100, 100, 100, 255, 255, 255, 255, 0},
         {110, 100, 100, 255, 0, 0, 0, 0},
         10 * std::log10(255.0 * 255 * 3 / 100),
         INFINITY},
        {"half clear in both, 20 off: 10 as seen",
         {100, 100, 100, 128},
         {120, 100, 100, 128},
         10 * std::log10(255.0 * 255 * 3 / (20 * 128 / 255.0) / (20 * 128 / 255.0)),
         INFINITY},
        {"shown where it was clear",
         {255, 255, 255, 0},
         {0, 0, 0, 255},
         INFINITY,
         10 * std::log10(1.0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto texels = std::uint32_t(c.a.size() / 4);
        const RgbaImage a{texels, 1, c.a}, b{texels, 1, c.b};
        for (auto [measured, expected] :
             {std::pair{visibleColourPsnr(a, b), c.colour}, {alphaPsnr(a, b), c.alpha}}) {
            if (std::isinf(expected))
                EXPECT_TRUE(std::isinf(measured)) << measured;
            else
                EXPECT_NEAR(measured, expected, 1e-9);
        }
        if (texels == 1 && c.a[3] == 255 && c.b[3] == 255) {
            EXPECT_EQ(visibleColourPsnr(a, b), imagePsnr(a, b, false));
        }
    }
}

// The figures a conversion prints: one PSNR where the layout keeps colour
// alone, the colour as seen and the alpha apart where it keeps both.
TEST(TexturePsnr, DescribedAsTheLayoutKeepsIt) {
    auto texture = [](DdsLayout layout, std::optional<double> colour, std::optional<double> alpha,
                      bool normalMap = false) {
        ConvertedTexture t;
        t.layout = layout;
        t.width = 8;
        t.height = 4;
        t.mipmapLevels = 4;
        t.colourPsnr = colour;
        t.alphaPsnr = alpha;
        t.normalMap = normalMap;
        return t;
    };
    const struct {
        ConvertedTexture t;
        const char* said;
    } cases[] = {
        {texture(DdsLayout::kDxt1, 41.274, {}), "DXT1, 8 x 4, 4 mipmap levels, PSNR 41.27 dB"},
        {texture(DdsLayout::kDxt5, 35.7, 43.2),
         "DXT5, 8 x 4, 4 mipmap levels, colour PSNR 35.70 dB, alpha PSNR 43.20 dB"},
        {texture(DdsLayout::kA4R4G4B4, INFINITY, 30.0),
         "A4R4G4B4, 8 x 4, 4 mipmap levels, colour lossless, alpha PSNR 30.00 dB"},
        {texture(DdsLayout::kA8R8G8B8, INFINITY, INFINITY),
         "A8R8G8B8, 8 x 4, 4 mipmap levels, lossless"},
        {texture(DdsLayout::kA8, {}, 50.0), "A8, 8 x 4, 4 mipmap levels, alpha PSNR 50.00 dB"},
        {texture(DdsLayout::kDxt1, 38.0, {}, true),
         "DXT1, 8 x 4, 4 mipmap levels, PSNR 38.00 dB, normal map"},
    };
    for (const auto& c : cases) EXPECT_EQ(describeTexture(c.t), c.said);
}

// A cut-out converted to DXT1a: its visible colours come through, though
// the colour hidden under its clear texels (white here) is lost for black.
TEST(TexturePsnr, ConversionMeasuresTheVisibleColour) {
    if (!squishAvailable())
        GTEST_SKIP() << "DXT1a needs libsquish";
    const RgbaImage grass = demo::grassCutOut(64, {255, 255, 255});
    ConvertedTexture out;
    ASSERT_TRUE(
        convertRgbaImage(grass, {DdsLayout::kDxt1a, 0, 0, 1, {}}, false, BlockQuality::kFast, out));
    ASSERT_TRUE(out.colourPsnr && out.alphaPsnr);
    RgbaImage back;
    ASSERT_TRUE(decodeDdsImage(out.dds, back));
    EXPECT_LT(imagePsnr(grass, back, false), 10.0);  // counting the hidden white
    EXPECT_GT(*out.colourPsnr, 18.0);
}

// Colour is weighted by alpha where the layout keeps alpha, so a clear
// texel's hidden colour does not tint its neighbours; where the layout
// drops alpha, that colour is seen, and it is averaged with the rest. Both
// for exact halving and for the filter of other sizes.
TEST(TextureMipmaps, ColourWeightedByAlphaWhereAlphaIsKept) {
    // One opaque green texel among clear black ones.
    auto image = [](std::uint32_t w, std::uint32_t h) {
        RgbaImage i{w, h, Bytes(std::size_t(w) * h * 4, 0)};
        i.pixels[1] = 200;
        i.pixels[3] = 255;
        return i;
    };
    const struct {
        const char* name;
        RgbaImage image;
        DdsLayout layout;
        std::array<std::uint8_t, 3> level1;  // its first texel's colour
    } cases[] = {
        {"2 x 2, A8R8G8B8", image(2, 2), DdsLayout::kA8R8G8B8, {0, 200, 0}},
        {"3 x 3, A8R8G8B8", image(3, 3), DdsLayout::kA8R8G8B8, {0, 200, 0}},
        // The mean of the light of one green and three black texels.
        {"2 x 2, X8R8G8B8", image(2, 2), DdsLayout::kX8R8G8B8, {0, 106, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto levels = levelsOf(encoded(c.image, c.layout));
        ASSERT_GE(levels.size(), 2u);
        const std::uint8_t* p = levels[1].pixels.data();
        EXPECT_EQ((std::array<std::uint8_t, 3>{p[0], p[1], p[2]}), c.level1);
    }
    // --resize filters as the mipmaps are.
    const RgbaImage resized = resizeImage(image(3, 3), 1, 1, TextureFilter::kColourByAlpha);
    EXPECT_EQ(resized.pixels[1], 200);
}

// Grass whose clear ground is black: with DXT5 every level keeps the green
// of the blades (no darker than the blades' own mean, which is about 176).
TEST(TextureMipmaps, CutOutEdgesKeepTheirColour) {
    const RgbaImage grass = demo::grassCutOut(64, {0, 0, 0});
    const auto levels = levelsOf(encoded(grass, DdsLayout::kDxt5));
    ASSERT_EQ(levels.size(), 7u);
    for (std::size_t l = 1; l < 5; ++l) {
        SCOPED_TRACE("level " + std::to_string(l));
        double green = 0, weight = 0;
        for (std::size_t i = 0; i < levels[l].pixels.size(); i += 4) {
            green += levels[l].pixels[i + 1] * levels[l].pixels[i + 3];
            weight += levels[l].pixels[i + 3];
        }
        ASSERT_GT(weight, 0);
        EXPECT_GT(green / weight, 160.0);
    }
}

// A cut-out keeps level 0's share of texels that pass the alpha test in
// every level, down to where one texel is a step of more than 2 %; a
// blended alpha is filtered as it is.
TEST(TextureMipmaps, CutOutsKeepTheirCoverage) {
    const RgbaImage grass = demo::grassCutOut(64, {0, 0, 0});
    const double source = alphaCoverage(grass);
    ASSERT_NEAR(source, 0.36, 0.01);
    for (DdsLayout layout :
         {DdsLayout::kDxt1a, DdsLayout::kDxt5, DdsLayout::kA8R8G8B8, DdsLayout::kA1R5G5B5}) {
        SCOPED_TRACE(ddsLayoutName(layout));
        if (needsMissingSquish(layout))
            continue;
        EXPECT_TRUE(isCutOut(grass, layout));
        const auto levels = levelsOf(encoded(grass, layout));
        ASSERT_EQ(levels.size(), 7u);
        // Without libsquish (the Windows build) DXT5's alpha is stb_dxt's,
        // whose block endpoints move texels across the threshold: its
        // coverage is kept in the filtered levels but not in the blocks.
        if (layout == DdsLayout::kDxt5 && !squishAvailable())
            continue;
        for (std::size_t l = 1; l < 5; ++l)
            EXPECT_NEAR(alphaCoverage(levels[l]), source, 0.02) << "level " << l;
    }

    const RgbaImage soft = demo::softAlpha(64);
    EXPECT_FALSE(isCutOut(soft, DdsLayout::kDxt5));
    EXPECT_TRUE(isCutOut(soft, DdsLayout::kDxt1a));   // one bit of alpha is always tested
    EXPECT_FALSE(isCutOut(grass, DdsLayout::kDxt1));  // no alpha to test
    const auto levels = levelsOf(encoded(soft, DdsLayout::kA8R8G8B8));
    ASSERT_GE(levels.size(), 4u);
    double mean0 = 0, mean3 = 0;
    for (std::size_t i = 3; i < levels[0].pixels.size(); i += 4) mean0 += levels[0].pixels[i];
    for (std::size_t i = 3; i < levels[3].pixels.size(); i += 4) mean3 += levels[3].pixels[i];
    EXPECT_NEAR(mean3 / double(levels[3].pixels.size() / 4),
                mean0 / double(levels[0].pixels.size() / 4), 1.5);
}

namespace {

std::array<double, 3> vectorAt(const RgbaImage& image, std::size_t texel) {
    const std::uint8_t* p = image.pixels.data() + texel * 4;
    return {p[0] / 255.0 * 2 - 1, p[1] / 255.0 * 2 - 1, p[2] / 255.0 * 2 - 1};
}

double lengthOf(const std::array<double, 3>& v) {
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// The angle in degrees between a level's texel and the mean direction of
// the level 0 texels it covers.
double tiltAt(const RgbaImage& source, const RgbaImage& level, std::uint32_t x, std::uint32_t y) {
    const std::uint32_t step = source.width / level.width;
    std::array<double, 3> mean{};
    for (std::uint32_t j = 0; j < step; ++j)
        for (std::uint32_t i = 0; i < step; ++i) {
            const auto v =
                vectorAt(source, std::size_t(y * step + j) * source.width + x * step + i);
            for (int c = 0; c < 3; ++c) mean[c] += v[c];
        }
    const auto v = vectorAt(level, std::size_t(y) * level.width + x);
    double dot = 0;
    for (int c = 0; c < 3; ++c) dot += mean[c] * v[c];
    return std::acos(std::clamp(dot / lengthOf(mean) / lengthOf(v), -1.0, 1.0)) * 180 / M_PI;
}

}  // namespace

// A normal map's levels are vectors: each texel of unit length, pointing
// where the texels it covers point on average. Filtered as sRGB colour they
// lean away and shorten.
TEST(TextureMipmaps, NormalMapsStayUnitVectors) {
    const RgbaImage bumps = demo::bumpNormalMap(64);
    const auto levels = levelsOf(encoded(bumps, DdsLayout::kA8R8G8B8, BlockQuality::kFast, true));
    ASSERT_EQ(levels.size(), 7u);
    for (std::size_t l = 1; l < 5; ++l) {
        SCOPED_TRACE("level " + std::to_string(l));
        double worstLength = 0, worstTilt = 0;
        for (std::uint32_t y = 0; y < levels[l].height; ++y)
            for (std::uint32_t x = 0; x < levels[l].width; ++x) {
                const auto v = vectorAt(levels[l], std::size_t(y) * levels[l].width + x);
                worstLength = std::max(worstLength, std::abs(lengthOf(v) - 1));
                worstTilt = std::max(worstTilt, tiltAt(bumps, levels[l], x, y));
            }
        EXPECT_LT(worstLength, 0.012);  // a byte's rounding in each channel
        EXPECT_LT(worstTilt, 0.6);
    }
    // Compressed, by both qualities, the vectors lean less than as colour.
    for (BlockQuality quality : {BlockQuality::kFast, BlockQuality::kBest}) {
        if (quality == BlockQuality::kBest && !squishAvailable())
            continue;
        double tilt[2] = {0, 0};  // as colour, as a normal map
        for (bool normalMap : {false, true}) {
            const auto dxt = levelsOf(encoded(bumps, DdsLayout::kDxt1, quality, normalMap));
            ASSERT_EQ(dxt.size(), 7u);
            for (std::uint32_t y = 0; y < dxt[3].height; ++y)
                for (std::uint32_t x = 0; x < dxt[3].width; ++x)
                    tilt[normalMap] += tiltAt(bumps, dxt[3], x, y) / (dxt[3].width * dxt[3].height);
        }
        EXPECT_LT(tilt[1], tilt[0]);
    }
}

TEST(TextureImport, NormalMapsKnownByName) {
    const struct {
        const char* path;
        bool normal;
    } cases[] = {
        {"rock_n.dds", true},
        {"textures/wall_NRM.png", true},
        {"a\\b\\hull_normal.tga", true},
        {"rock_n", true},
        {"bin.dds", false},
        {"textures/n.dds", false},
        {"_n.dds", false},
        {"rock_n.old.dds", false},
        {"rock_nm.dds", false},
        {"rock_n/diffuse.dds", false},
        {"normal.dds", false},
        {"rock_d.dds", false},
    };
    for (const auto& c : cases) EXPECT_EQ(isNormalMapName(c.path), c.normal) << c.path;
}

namespace {

// Level 0's alpha PSNR of a .dds file against the image.
double alphaPsnrOf(const Bytes& dds, const RgbaImage& image) {
    RgbaImage back;
    if (!decodeDdsImage(dds, back) || back.width != image.width)
        return -1;
    return alphaPsnr(image, back);
}

}  // namespace

// DXT5's alpha at the default quality is at least as close as ImageMagick's
// default writer makes it, on a soft alpha and on a cut-out's edges.
TEST(DdsWriter, Dxt5AlphaAtLeastAsGoodAsImageMagicks) {
    VESTREL_LINUX_ONLY(VESTREL_LINUX_CHECKER);
    VESTREL_REQUIRE(test::runCommand("convert -version").status == 0, "ImageMagick's convert");
    test::TempDir dir;
    const struct {
        const char* name;
        RgbaImage image;
    } cases[] = {{"soft", demo::softAlpha(64)}, {"grass", demo::grassCutOut(64, {0, 0, 0})}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes png;
        ASSERT_TRUE(encodePng(c.image.width, c.image.height, c.image.pixels, png));
        test::writeFile(dir / "in.png", png);
        test::ProgramRun r =
            test::runCommand("convert " + test::shellQuoted(dir / "in.png") +
                             " -define dds:compression=dxt5 -define dds:mipmaps=0 " +
                             test::shellQuoted(dir / "im.dds"));
        ASSERT_EQ(r.status, 0) << r.all();
        Bytes ours;
        ASSERT_TRUE(encodeDds(c.image, {DdsLayout::kDxt5, 1, BlockQuality::kFast}, ours));
        const double theirs = alphaPsnrOf(test::readFile(dir / "im.dds"), c.image);
        ASSERT_GT(theirs, 0);
        EXPECT_GE(alphaPsnrOf(ours, c.image), theirs - 0.05);
    }
}
