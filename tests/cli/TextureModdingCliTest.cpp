// texture-import, replace with an image and apply, run as a user runs them
// on a small game folder made here.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "archive/ArchiveSet.h"
#include "demo/ArtImages.h"
#include "image/DdsWriter.h"
#include "image/ImageFile.h"
#include "image/PngEncoder.h"
#include "model/DdsImage.h"
#include "model/TriModel.h"
#include "support/ArchiveBuilder.h"
#include "support/ImageFixtures.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

using namespace vestrel;

namespace {

using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

// An opaque test image: red rises from left to right, green from top to bottom, and blue is a wave
// that seed shifts, so images of different seeds differ. Both sides must be at least 2, since the
// ramps divide by w - 1 and h - 1. With w = 8 the last column gets 7 * 255 / 7 = 255. Blue stays
// between 28 and 228 and so fits its byte.
RgbaImage picture(std::uint32_t w, std::uint32_t h, int seed) {
    RgbaImage image{w, h, Bytes(std::size_t(w) * h * 4)};
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            std::uint8_t* p = image.pixels.data() + (std::size_t(y) * w + x) * 4;
            p[0] = std::uint8_t(x * 255 / (w - 1));
            p[1] = std::uint8_t(y * 255 / (h - 1));
            p[2] = std::uint8_t(128 + 100 * std::sin((x + seed) * 0.4) * std::cos(y * 0.3));
            p[3] = 255;
        }
    return image;
}

// A levels value of 0 asks for the whole chain down to 1 x 1, which for 32 x 16 is 6 levels. The
// fast block quality is enough here, as the tests compare with what was really stored or allow for
// loss.
Bytes ddsOf(const RgbaImage& image, DdsLayout layout, std::uint32_t levels) {
    Bytes dds;
    EXPECT_TRUE(encodeDds(image, {layout, levels, BlockQuality::kFast}, dds));
    return dds;
}

Bytes pngOf(const RgbaImage& image) {
    Bytes png;
    EXPECT_TRUE(encodePng(image.width, image.height, image.pixels, png));
    return png;
}

// Every level of a .dds file, decoded.
std::vector<RgbaImage> levelsOf(const Bytes& dds) {
    std::vector<RgbaImage> levels;
    // A failed decode does not stop the caller, so the caller has to check how many levels it got
    // before indexing them.
    EXPECT_TRUE(decodeDdsLevels(dds, levels));
    return levels;
}

// No working directory is given here, so the tests pass full paths, built with at() or game().
test::ProgramRun cli(std::vector<std::string> args) {
    args.insert(args.begin(), test::cliProgram());
    return test::runProgram(args);
}

// A game folder of two archives: textures in Data1.stuff (a DXT1 with its
// chain, an A8R8G8B8 without), a model and a text in Models.stuff.
class TextureModding : public ::testing::Test {
protected:
    // The model is borrowed from the demo game, while the textures are made here. If the demo has
    // no such model, the ASSERT ends SetUp and the test body does not run.
    void SetUp() override {
        ArchiveSet demo;
        demo.openFolder(test::demoGameDir());
        const std::int32_t model = demo.findEntry("models/crate.tri");
        ASSERT_GE(model, 0) << "no models/crate.tri in the demo game";
        // The bytes are copied into the new archive further down, while the demo set they come
        // from is still open.
        ByteSpan tri = ArchiveSet::entryBytes(demo.entries()[std::size_t(model)]);
        fs::create_directories(TempDir::fsPath(game()));
        // Entries are stored with backslashes and, for Crate_D.dds, with capitals. The tests ask
        // for them with slashes and in other cases, so each lookup also checks that neither
        // matters.
        test::writeFile(
            data1(), test::stuffBytes({
                         {"textures\\Crate_D.dds", ddsOf(picture(32, 16, 0), DdsLayout::kDxt1, 0)},
                         {"textures\\sky.dds", ddsOf(picture(8, 8, 1), DdsLayout::kA8R8G8B8, 1)},
                     }));
        test::writeFile(models(),
                        test::stuffBytes({{"models\\crate.tri", Bytes(tri.begin(), tri.end())},
                                          {"docs\\readme.txt", test::bytesOf("hello")}}));
    }
    using TempDir = test::TempDir;
    std::string game() const { return dir_ / "game"; }
    std::string data1() const { return dir_ / "game/Data1.stuff"; }
    std::string models() const { return dir_ / "game/Models.stuff"; }
    // Builds a path in the temporary folder beside the game folder, so inputs and outputs placed
    // there are not part of the game. It creates nothing.
    std::string at(const std::string& name) const { return dir_ / name; }

    // The entry's bytes as the game folder holds them now.
    Bytes entry(const std::string& path) {
        // The folder is opened afresh on each call, so the result shows what the last command
        // wrote and not what an earlier call had read.
        ArchiveSet set;
        set.openFolder(game());
        const std::int32_t i = set.findEntry(path);
        // A path that is not found gives empty bytes, which then fail the caller's comparison or
        // decode instead of indexing with a negative number.
        if (i < 0)
            return {};
        // The bytes are copied out before the set is closed on return.
        ByteSpan b = ArchiveSet::entryBytes(set.entries()[std::size_t(i)]);
        return {b.begin(), b.end()};
    }

    TempDir dir_;
};

// The same original is given once as a file and once as an entry of the game, and both must lead
// to the same layout and level count. After that come a refused size, and options that override
// the original.
TEST_F(TextureModding, TextureImportLikeFromDiskAndFromTheArchives) {
    test::writeFile(at("crate.png"), pngOf(picture(32, 16, 5)));
    test::writeFile(at("original.dds"), entry("textures/crate_d.dds"));
    for (const std::vector<std::string>& like :
         {std::vector<std::string>{"--like", at("original.dds")},
          std::vector<std::string>{"--like", "TEXTURES/Crate_D.dds", "--game", game()}}) {
        std::vector<std::string> args{"texture-import", at("crate.png"), at("out.dds")};
        args.insert(args.end(), like.begin(), like.end());
        test::ProgramRun r = cli(args);
        ASSERT_EQ(r.status, 0) << r.all();
        // The six levels are 32 x 16, 16 x 8, 8 x 4, 4 x 2, 2 x 1 and 1 x 1: each side is halved
        // but does not go below 1.
        EXPECT_NE(r.out.find("DXT1, 32 x 16, 6 mipmap levels, PSNR "), std::string::npos) << r.out;
        DdsImage info;
        RgbaImage back;
        ASSERT_TRUE(decodeDdsImage(test::readFile(at("out.dds")), back, &info));
        EXPECT_EQ(info.layout, DdsLayout::kDxt1);
        EXPECT_EQ(info.mipmapCount, 6u);
    }
    // Another size is refused naming both, and written nowhere.
    test::writeFile(at("big.png"), pngOf(picture(64, 64, 5)));
    test::ProgramRun r =
        cli({"texture-import", at("big.png"), at("big.dds"), "--like", at("original.dds")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("64 x 64, the texture 32 x 16"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(TempDir::fsPath(at("big.dds"))));
    // With --resize the 64 x 64 image is brought to the original's 32 x 16. The explicit --format
    // and --mipmaps win over --like, which alone would give DXT1 with 6 levels.
    r = cli({"texture-import", at("big.png"), at("big.dds"), "--like", at("original.dds"),
             "--resize", "--format", "argb4444", "--mipmaps", "2"});
    ASSERT_EQ(r.status, 0) << r.all();
    EXPECT_NE(r.out.find("A4R4G4B4, 32 x 16, 2 mipmap levels"), std::string::npos) << r.out;
    r = cli({"texture-import", at("big.png"), at("big.dds"), "--format", "dxt7"});
    // Status 2 stands for a command line that makes no sense, here an unknown format. Status 1 is
    // for a valid command whose work was refused, such as the wrong size above.
    EXPECT_EQ(r.status, 2) << r.all();
}

// What --like takes from originals whose headers mislead, and the PSNR it
// prints: of the colours alone where the layout keeps no alpha.
TEST_F(TextureModding, TextureImportLikeTakesWhatTheOriginalHolds) {
    // Byte 28 of a .dds file is the low byte of its mipmap count. One level was written, so
    // clearing this byte alone makes the count 0.
    Bytes noCount = ddsOf(picture(8, 8, 1), DdsLayout::kA8R8G8B8, 1);
    noCount[28] = 0;  // a header of 0 mipmaps: level 0 alone
    // The alpha mask takes up bytes 104 to 107, lowest byte first, so setting byte 107 gives the
    // mask 0xFF000000.
    Bytes maskOnly = ddsOf(picture(8, 8, 1), DdsLayout::kX8R8G8B8, 1);
    maskOnly[107] = 0xFF;  // an alpha mask without the alpha flag counts for nothing
    // The sizes are a header of 128 bytes and then the levels. DXT1 takes 8 bytes for each block
    // of 4 x 4 pixels: 32 x 16 is 8 x 4 blocks, or 256 bytes, then 64 and 16. The last three
    // levels are smaller than or equal to one block and take 8 bytes each.
    const struct {
        const char* name;
        Bytes original;
        std::uint32_t w, h;
        DdsLayout layout;
        const char* said;
        std::size_t size;  // of the file written
    } cases[] = {
        {"an opaque DXT1", ddsOf(picture(32, 16, 0), DdsLayout::kDxt1, 0), 32, 16, DdsLayout::kDxt1,
         "DXT1, 32 x 16, 6 mipmap levels, PSNR ", 128 + 256 + 64 + 16 + 8 + 8 + 8},
        {"0 mipmaps", noCount, 8, 8, DdsLayout::kA8R8G8B8, "A8R8G8B8, 8 x 8, 1 mipmap level, ",
         128 + 8 * 8 * 4},
        {"X8R8G8B8 with an alpha mask", maskOnly, 8, 8, DdsLayout::kX8R8G8B8,
         "X8R8G8B8, 8 x 8, 1 mipmap level, lossless", 128 + 8 * 8 * 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clear, half clear and opaque pixels.
        RgbaImage image = picture(c.w, c.h, 2);
        // The index runs 3, 7, 11 and so on, so i % 3 goes 0, 1, 2 and the alpha values are 0, 127
        // and 254 in turn.
        for (std::size_t i = 3; i < image.pixels.size(); i += 4)
            image.pixels[i] = std::uint8_t(i % 3 * 127);
        test::writeFile(at("in.png"), pngOf(image));
        test::writeFile(at("original.dds"), c.original);
        test::ProgramRun r =
            cli({"texture-import", at("in.png"), at("out.dds"), "--like", at("original.dds")});
        ASSERT_EQ(r.status, 0) << r.all();
        EXPECT_NE(r.out.find(c.said), std::string::npos) << r.out;
        const Bytes dds = test::readFile(at("out.dds"));
        EXPECT_EQ(dds.size(), c.size);
        DdsImage info;
        RgbaImage back;
        ASSERT_TRUE(decodeDdsImage(dds, back, &info));
        EXPECT_EQ(info.layout, c.layout) << ddsLayoutName(info.layout);
        // This layout stores alpha, so the checks below, which expect a fully opaque result, do
        // not apply to it.
        if (c.layout == DdsLayout::kA8R8G8B8)
            continue;
        // The input has clear pixels, but the original keeps no alpha. A single decoded texel
        // below 255 would mean that the encoder used DXT1's transparent colour code.
        std::size_t clear = 0;
        for (std::size_t i = 3; i < back.pixels.size(); i += 4) clear += back.pixels[i] != 255;
        EXPECT_EQ(clear, 0u);
        // The figure is worked out again from the file written and must match to two decimals. The
        // false leaves alpha out: the input's alpha varies while the result's is 255, so counting
        // it would lower the figure.
        if (c.layout == DdsLayout::kDxt1) {
            char psnr[32];
            std::snprintf(psnr, sizeof psnr, "PSNR %.2f dB", imagePsnr(image, back, false));
            EXPECT_NE(r.out.find(psnr), std::string::npos) << r.out;
        }
    }
}

TEST_F(TextureModding, TextureImportOptionsInAnyCaseAndSizesUpToTheLimit) {
    test::writeFile(at("in.png"), pngOf(picture(8, 8, 1)));
    test::ProgramRun r = cli({"texture-import", at("in.png"), at("out.dds"), "--format", "DXT5"});
    EXPECT_EQ(r.status, 0) << r.all();
    EXPECT_NE(r.out.find("DXT5, 8 x 8, 4 mipmap levels"), std::string::npos) << r.out;
    r = cli({"texture-import", at("in.png"), at("out.dds"), "--mipmaps", "0"});
    EXPECT_EQ(r.status, 2) << r.all();
    EXPECT_NE(r.err.find("--mipmaps takes all, none or a count of levels from 1, not 0"),
              std::string::npos)
        << r.err;

    // 16384 pixels a side is the most a texture may have.
    for (std::uint32_t w : {16384u, 16385u}) {
        SCOPED_TRACE(w);
        test::writeFile(at("wide.png"), pngOf({w, 1, Bytes(std::size_t(w) * 4, 200)}));
        r = cli({"texture-import", at("wide.png"), at("wide.dds"), "--format", "l8"});
        // The oversized image gives status 1 and not 2, as the command line itself is valid.
        EXPECT_EQ(r.status, w == 16384 ? 0 : 1) << r.all();
        if (w == 16384) {
            EXPECT_NE(r.out.find("L8, 16384 x 1, 15 mipmap levels"), std::string::npos) << r.out;
        } else {
            EXPECT_NE(r.err.find("16384"), std::string::npos) << r.err;
        }
    }
}

TEST_F(TextureModding, ReplaceConvertsAnImageLikeTheEntryUnlessRaw) {
    test::writeFile(at("sky.tga.png"), pngOf(picture(8, 8, 9)));
    test::ProgramRun r = cli({"replace", game(), "textures/SKY.dds", at("sky.tga.png")});
    ASSERT_EQ(r.status, 0) << r.all();
    // replace reports the conversion on standard error, while texture-import prints its line on
    // standard output.
    EXPECT_NE(r.err.find("like textures/sky.dds: A8R8G8B8, 8 x 8, 1 mipmap level, lossless"),
              std::string::npos)
        << r.err;
    DdsImage info;
    RgbaImage back;
    ASSERT_TRUE(decodeDdsImage(entry("textures/sky.dds"), back, &info));
    EXPECT_EQ(info.layout, DdsLayout::kA8R8G8B8);
    // Uncompressed 8-bit channels lose nothing, so the pixels are compared exactly and not by
    // PSNR.
    EXPECT_EQ(back.pixels, picture(8, 8, 9).pixels);

    // With --raw the file goes in byte for byte, so the entry named sky.dds then holds a PNG.
    r = cli({"replace", game(), "textures/sky.dds", at("sky.tga.png"), "--raw", "--no-backup"});
    ASSERT_EQ(r.status, 0) << r.all();
    EXPECT_EQ(entry("textures/sky.dds"), test::readFile(at("sky.tga.png")));
}

// The steps share one mod folder and build on each other: each refusal is provoked, checked, and
// its cause then removed or answered with an option, until the last apply succeeds. The archives
// are compared with the bytes read at the start, so no earlier run may have touched them.
TEST_F(TextureModding, ApplyRewritesEachArchiveOnceOrNothingAtAll) {
    const std::string mod = at("mod");
    fs::create_directories(TempDir::fsPath(mod + "/Textures"));
    fs::create_directories(TempDir::fsPath(mod + "/models"));
    fs::create_directories(TempDir::fsPath(mod + "/docs"));
    // The image is meant for the entry Crate_D.dds: it is matched by path without regard to case,
    // with .png standing in for .dds.
    test::writeFile(mod + "/Textures/crate_d.png", pngOf(picture(32, 16, 3)));
    test::writeFile(mod + "/Textures/sky.dds", ddsOf(picture(8, 8, 4), DdsLayout::kR5G6B5, 1));
    test::writeFile(
        mod + "/models/crate.obj",
        test::bytesOf("v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\nf 1/1 2/2 3/3\n"));
    test::writeFile(mod + "/docs/readme.txt", test::bytesOf("changed"));
    test::writeFile(mod + "/docs/new.txt", test::bytesOf("new"));
    const Bytes data1Before = test::readFile(data1()), modelsBefore = test::readFile(models());

    // A path no archive holds: refused by name, every archive as it was.
    test::ProgramRun r = cli({"apply", game(), mod});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("docs/new.txt: no archive holds"), std::string::npos) << r.err;
    // The dry run says what would change and changes nothing.
    r = cli({"apply", game(), mod, "--add-to", "Models.stuff", "--dry-run"});
    EXPECT_EQ(r.status, 0) << r.all();
    EXPECT_NE(
        r.out.find("would replace textures/crate_d.dds in Data1.stuff with Textures/crate_d.png, "
                   "converted: DXT1, 32 x 16, 6 mipmap levels"),
        std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("would add docs/new.txt to Models.stuff"), std::string::npos) << r.out;
    // An image that does not convert fails the whole apply.
    test::writeFile(mod + "/Textures/sky.png", pngOf(picture(16, 16, 4)));
    r = cli({"apply", game(), mod, "--add-to", "Models.stuff"});
    EXPECT_EQ(r.status, 1);
    // sky.png and sky.dds are both meant for the entry textures/sky.dds. Neither is preferred over
    // the other, so the apply is refused.
    EXPECT_NE(r.err.find("given twice"), std::string::npos) << r.err;
    // With the .dds gone, sky.png is the one file left for the entry and its own fault, the wrong
    // size, comes to light.
    fs::remove(TempDir::fsPath(mod + "/Textures/sky.dds"));
    r = cli({"apply", game(), mod, "--add-to", "Models.stuff"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("16 x 16, the texture 8 x 8"), std::string::npos) << r.err;
    // The mod also holds good files for both archives, so this shows that one bad file keeps the
    // good ones from being written too.
    EXPECT_EQ(test::readFile(data1()), data1Before);
    EXPECT_EQ(test::readFile(models()), modelsBefore);
    fs::remove(TempDir::fsPath(mod + "/Textures/sky.png"));

    r = cli({"apply", game(), mod, "--add-to", "Models.stuff"});
    ASSERT_EQ(r.status, 0) << r.all();
    // Data1 gets just the crate texture, since both sky files are gone by now. Models gets three
    // files: the converted model, the changed readme and the added new.txt.
    EXPECT_NE(r.err.find("Data1.stuff (1 file(s)); the original is kept as Data1.stuff.orig"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("Models.stuff (3 file(s))"), std::string::npos) << r.err;
    EXPECT_EQ(test::readFile(data1() + ".orig"), data1Before);
    EXPECT_EQ(entry("docs/readme.txt"), test::bytesOf("changed"));
    EXPECT_EQ(entry("docs/new.txt"), test::bytesOf("new"));
    DdsImage info;
    RgbaImage back;
    ASSERT_TRUE(decodeDdsImage(entry("textures/crate_d.dds"), back, &info));
    EXPECT_EQ(info.mipmapCount, 6u);
    // DXT1 loses detail, so the result is held to a lower bound instead of exact pixels.
    EXPECT_GT(imagePsnr(picture(32, 16, 3), back, false), 25.0);
    TriModel model;
    ASSERT_TRUE(model.readStream(entry("models/crate.tri")));
    // The .obj holds a single triangle, so three vertices show that the demo's crate was replaced
    // by it.
    EXPECT_EQ(model.vertexCount(), 3u);
}

TEST_F(TextureModding, ApplyTakesJpegNamesAndRefusesModelFilesWithoutAModel) {
    const std::string mod = at("mod");
    for (const char* folder : {"/textures", "/models", "/docs"})
        fs::create_directories(TempDir::fsPath(mod + folder));
    // The image is a PNG: its name alone says "image".
    test::writeFile(mod + "/textures/crate_d.jpeg", pngOf(picture(32, 16, 3)));
    test::writeFile(
        mod + "/models/crate.obj",
        test::bytesOf("v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\nf 1/1 2/2 3/3\n"));
    // The .mtl and .bin beside crate.obj are taken as parts of that model and need no entries of
    // their own. The same kinds of file without a model beside them, added next, are reported like
    // any other unknown path.
    test::writeFile(mod + "/models/crate.mtl", test::bytesOf("newmtl a\n"));
    test::writeFile(mod + "/models/crate.bin", test::bytesOf("bin"));
    test::writeFile(mod + "/docs/notes.bin", test::bytesOf("bin"));
    test::writeFile(mod + "/textures/extra.mtl", test::bytesOf("newmtl b\n"));
    test::ProgramRun r = cli({"apply", game(), mod});
    EXPECT_EQ(r.status, 1) << r.all();
    for (const char* lone : {"docs/notes.bin", "textures/extra.mtl"})
        EXPECT_NE(r.err.find(std::string(lone) + ": no archive holds"), std::string::npos) << r.err;
    // The search stops at the dot, so it covers crate.obj, crate.mtl and crate.bin at once.
    EXPECT_EQ(r.err.find("models/crate."), std::string::npos) << r.err;

    // With the two lone files gone the same folder applies, though crate.mtl and crate.bin are
    // still in it.
    fs::remove(TempDir::fsPath(mod + "/docs/notes.bin"));
    fs::remove(TempDir::fsPath(mod + "/textures/extra.mtl"));
    r = cli({"apply", game(), mod});
    ASSERT_EQ(r.status, 0) << r.all();
    EXPECT_NE(r.out.find("replace textures/crate_d.dds in Data1.stuff with textures/crate_d.jpeg, "
                         "converted: DXT1, 32 x 16"),
              std::string::npos)
        << r.out;
}

// extract --dds-to-png, nothing edited, apply the PNGs back: every texture
// keeps its format, size and level count and stays near what it was.
TEST_F(TextureModding, RoundTripThroughPngKeepsEachTexture) {
    const std::string out = at("out");
    // The path textures/ limits the extraction to that folder, so neither the model nor the text
    // comes along.
    test::ProgramRun r = cli({"extract", game(), out, "textures/", "--dds-to-png"});
    ASSERT_EQ(r.status, 0) << r.all();
    const std::string mod = at("mod");
    fs::create_directories(TempDir::fsPath(mod + "/textures"));
    for (const char* name : {"crate_d", "sky"}) {
        // extract names files as they are stored
        for (const auto& f : fs::recursive_directory_iterator(TempDir::fsPath(out))) {
            const std::string stem = f.path().stem().string();
            std::string lower;
            for (char c : stem) lower += char(std::tolower(c));
            // The comparison is in lower case, but the copy keeps the spelling it was extracted
            // with, so Crate_D.png goes back under the name a user would have.
            if (f.path().extension() == ".png" && lower == name)
                fs::copy_file(f.path(), TempDir::fsPath(mod + "/textures/" + stem + ".png"));
        }
    }
    // Read before apply rewrites the archive, as entry() shows the folder's present state.
    const Bytes crateBefore = entry("textures/crate_d.dds"), skyBefore = entry("textures/sky.dds");
    r = cli({"apply", game(), mod});
    ASSERT_EQ(r.status, 0) << r.all();
    for (const auto& [path, before] : {std::pair{"textures/crate_d.dds", crateBefore},
                                       std::pair{"textures/sky.dds", skyBefore}}) {
        SCOPED_TRACE(path);
        DdsImage was, now;
        RgbaImage wasPixels, nowPixels;
        ASSERT_TRUE(decodeDdsImage(before, wasPixels, &was));
        ASSERT_TRUE(decodeDdsImage(entry(path), nowPixels, &now));
        EXPECT_EQ(now.layout, was.layout);
        EXPECT_EQ(now.width, was.width);
        EXPECT_EQ(now.height, was.height);
        EXPECT_EQ(now.mipmapCount, was.mipmapCount);
        // Here alpha counts as well. The result is held to a bound and not to equality, because
        // crate_d is compressed to DXT1 a second time.
        EXPECT_GE(imagePsnr(wasPixels, nowPixels, true), 38.0);
    }
}

// Images whose pixel data end before their headers say are refused by
// texture-import, replace and apply, naming the file, and nothing is written.
TEST_F(TextureModding, CutShortImagesAreRefusedAndWrittenNowhere) {
    const Bytes data1Before = test::readFile(data1());
    // A row of 8 pixels at 3 bytes is 24 bytes, already a multiple of 4 and so without padding.
    // Dropping 24 bytes below takes away exactly one row and leaves the header as it was.
    const Bytes eightByEight = test::bmpBytes(8, std::vector<Bytes>(8, Bytes(8 * 3, 40)), false);
    // A TGA that declares 256 x 256 pixels and has no pixel data after its header.
    test::writeFile(at("header.tga"), test::tgaBytes(2, 256, 256, {}));
    test::writeFile(at("cut.bmp"), Bytes(eightByEight.begin(), eightByEight.end() - 24));
    test::ProgramRun r = cli({"texture-import", at("header.tga"), at("out.dds")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(at("header.tga") + ": cut short"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(TempDir::fsPath(at("out.dds"))));
    r = cli({"replace", game(), "textures/sky.dds", at("cut.bmp")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(at("cut.bmp") + ": cut short"), std::string::npos) << r.err;

    const std::string mod = at("mod");
    fs::create_directories(TempDir::fsPath(mod + "/textures"));
    // Two runs, of 32 and 31 pixels: the last of the 8 x 8 is missing.
    test::writeFile(mod + "/textures/sky.tga",
                    test::tgaBytes(10, 8, 8, {0x9F, 1, 2, 3, 255, 0x9E, 1, 2, 3, 255}));
    // In a TGA packet byte the top bit marks a run and the low seven bits hold its length less
    // one: 0x9F repeats a pixel 32 times and 0x9E 31 times. Together that makes 63 of the 64
    // pixels, the number the message must give.
    r = cli({"apply", game(), mod});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("sky.tga: cut short: its run-length packets end after 63 of its 8 x 8 "
                         "pixels"),
              std::string::npos)
        << r.err;
    // One comparison covers both replace and apply, as each was aimed at an entry of this archive.
    EXPECT_EQ(test::readFile(data1()), data1Before);
}

// The size a header declares is held against the original's before a pixel
// is decoded: files declaring 16384 x 16384 over a few bytes of data are
// refused at once for their size, not decoded into a gigabyte first.
TEST_F(TextureModding, DeclaredSizeRefusedBeforeDecoding) {
    test::writeFile(at("original.dds"), entry("textures/crate_d.dds"));
    Bytes packets;
    // Each packet is a run of 128 pixels, so the ten cover 1280 of the more than 268 million that
    // the header declares.
    for (int i = 0; i < 10; ++i) packets.insert(packets.end(), {0xFF, 1, 2, 3, 255});
    test::writeFile(at("huge.tga"), test::tgaBytes(10, 16384, 16384, packets));
    test::writeFile(at("huge.jpg"), test::jpegDeclaring(16384, 16384));
    for (const char* name : {"huge.tga", "huge.jpg"}) {
        SCOPED_TRACE(name);
        // The message itself shows the order of the checks: huge.tga is also cut short, so
        // decoding it first would have brought up that error instead of the size.
        const std::string expected =
            at(name) + ": the image is 16384 x 16384, the texture 32 x 16; give --resize";
        test::ProgramRun r =
            cli({"texture-import", at(name), at("out.dds"), "--like", at("original.dds")});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(expected), std::string::npos) << r.err;
        // No --like is needed here: the entry being replaced is the original, and the same check
        // must come before decoding.
        r = cli({"replace", game(), "textures/crate_d.dds", at(name)});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(expected), std::string::npos) << r.err;
    }
}

// check reads every mipmap level a texture declares, as the window makes a
// texture of each, and uncompressed rows by the header's pitch.
TEST_F(TextureModding, CheckNamesTexturesWithoutTheirLevelsOrRows) {
    // The folder has to pass before the bad textures are added, so that the problems counted later
    // come from Data2.stuff alone.
    test::ProgramRun r = cli({"check", game()});
    ASSERT_EQ(r.status, 0) << r.all();
    const Bytes chain = ddsOf(picture(16, 8, 2), DdsLayout::kDxt1, 0);
    // Keeps the 128 bytes of header and level 0, which is 4 x 2 blocks of 8 bytes or 64 bytes. The
    // header still declares 5 levels, and level 1, of 8 x 4 pixels, would need 2 blocks or 16
    // bytes more.
    Bytes level0Only(chain.begin(), chain.begin() + 128 + 64);
    Bytes endless = chain;
    // All four bytes of the mipmap count are set, which gives 4294967295. The count must be held
    // against what the size allows, here 5 levels for 16 x 8, before it is used to walk the data.
    endless[28] = endless[29] = endless[30] = endless[31] = 0xFF;
    Bytes narrowPitch = ddsOf(picture(5, 3, 2), DdsLayout::kR8G8B8, 1);
    // Byte 20 is the low byte of the row pitch. One byte less than 5 * 3 = 15 is the smallest
    // shortfall.
    narrowPitch[20] = 14;  // a row of 5 pixels takes 15 bytes
    test::writeFile(game() + "/Data2.stuff",
                    test::stuffBytes({{"textures\\chain.dds", chain},
                                      {"textures\\level0.dds", level0Only},
                                      {"textures\\endless.dds", endless},
                                      {"textures\\narrow.dds", narrowPitch}}));
    r = cli({"check", game()});
    // The whole chain.dds lies in the same archive, so a total of 3 problems also says that it was
    // not reported.
    EXPECT_EQ(r.status, 1);
    for (const char* expected :
         {"textures/level0.dds: not a texture: cut short: it declares 5 mipmap levels and holds 1 "
          "whole; level 1 (8 x 4) needs 16 bytes",
          "textures/endless.dds: not a texture: it declares 4294967295 mipmap levels, more than "
          "the 5 a 16 x 8 texture has",
          "textures/narrow.dds: not a texture: its row pitch of 14 bytes is shorter than a row of "
          "5 pixels (15 bytes)",
          "3 problems"}) {
        EXPECT_NE(r.out.find(expected), std::string::npos) << expected << "\n" << r.out;
    }
}

}  // namespace

// The PSNR printed for a texture with alpha: the colour as it is seen (the
// colour hidden under clear texels counts for nothing) and the alpha apart,
// by texture-import, replace and apply alike.
TEST_F(TextureModding, PsnrOfAlphaTexturesIsOfWhatIsSeen) {
    if (!squishAvailable())
        GTEST_SKIP() << "DXT1a needs libsquish";
    // The third part of the call is white, the colour hidden under the clear texels, which the two
    // bounds near the end of the test depend on.
    const RgbaImage grass = demo::grassCutOut(64, {255, 255, 255});
    const RgbaImage soft = demo::softAlpha(64);
    test::writeFile(at("grass.png"), pngOf(grass));
    test::writeFile(at("soft.png"), pngOf(soft));
    test::writeFile(game() + "/Data2.stuff",
                    test::stuffBytes({{"textures\\grass.dds", ddsOf(grass, DdsLayout::kDxt1a, 0)},
                                      {"textures\\smoke.dds", ddsOf(soft, DdsLayout::kDxt5, 0)}}));
    // What each line must say, from the texture each command wrote.
    auto figures = [](const RgbaImage& image, const Bytes& dds) {
        RgbaImage back;
        EXPECT_TRUE(decodeDdsImage(dds, back));
        const double alpha = alphaPsnr(image, back);
        char text[96];
        std::snprintf(text, sizeof text, "7 mipmap levels, colour PSNR %.2f dB, alpha ",
                      visibleColourPsnr(image, back));
        // The text is copied here because the buffer is used again for the alpha figure.
        std::string said = text;
        // Alpha that comes back without error has an infinite PSNR, which the program prints as a
        // word. Formatting it as a number would not match.
        if (std::isinf(alpha))
            return said + "lossless\n";
        std::snprintf(text, sizeof text, "PSNR %.2f dB\n", alpha);
        return said + text;
    };

    test::ProgramRun r =
        cli({"texture-import", at("grass.png"), at("grass.dds"), "--format", "dxt1a"});
    ASSERT_EQ(r.status, 0) << r.all();
    // The whole output is compared, so an extra line would fail too. For replace and apply the
    // line is looked for among their other messages.
    EXPECT_EQ(r.out, at("grass.dds") + ": DXT1 with 1-bit alpha, 64 x 64, " +
                         figures(grass, test::readFile(at("grass.dds"))));
    r = cli({"texture-import", at("soft.png"), at("soft.dds")});  // DXT5 for its alpha
    ASSERT_EQ(r.status, 0) << r.all();
    EXPECT_EQ(r.out,
              at("soft.dds") + ": DXT5, 64 x 64, " + figures(soft, test::readFile(at("soft.dds"))));

    r = cli({"replace", game(), "textures/grass.dds", at("grass.png"), "--no-backup"});
    ASSERT_EQ(r.status, 0) << r.all();
    EXPECT_NE(r.err.find("like textures/grass.dds: DXT1 with 1-bit alpha, 64 x 64, " +
                         figures(grass, entry("textures/grass.dds"))),
              std::string::npos)
        << r.err;
    // Visible colours near 20 dB (the soft edges lose most); counting the
    // hidden white, under 10.
    RgbaImage back;
    ASSERT_TRUE(decodeDdsImage(entry("textures/grass.dds"), back));
    // The two bounds tell the measures apart: if the hidden colour were counted, the first figure
    // would fall below 10 dB and fail.
    EXPECT_GT(visibleColourPsnr(grass, back), 18.0);
    EXPECT_LT(imagePsnr(grass, back, false), 10.0);

    const std::string mod = at("mod");
    fs::create_directories(TempDir::fsPath(mod + "/textures"));
    test::writeFile(mod + "/textures/smoke.png", pngOf(soft));
    // Smoke covers the other kind of alpha, stored in steps by DXT5, and the third command that
    // prints the line.
    r = cli({"apply", game(), mod, "--no-backup"});
    ASSERT_EQ(r.status, 0) << r.all();
    EXPECT_NE(r.out.find("converted: DXT5, 64 x 64, " + figures(soft, entry("textures/smoke.dds"))),
              std::string::npos)
        << r.out;
}

// A texture named as a normal map (rock_n, wall_nrm, hull_normal) is
// filtered as one unless --no-normal-map; --normal-map makes any texture
// one. Its levels hold unit vectors.
TEST_F(TextureModding, NormalMapsByNameOrByChoice) {
    const RgbaImage bumps = demo::bumpNormalMap(64);
    test::writeFile(at("bumps.png"), pngOf(bumps));
    // The longest vector's distance from unit length in level 3.
    auto worstLength = [](const Bytes& dds) {
        const auto levels = levelsOf(dds);
        double worst = 1;
        // With too few levels the result is 1, which is far over the bound for normal maps and so
        // fails those cases without indexing past the end.
        if (levels.size() < 4)
            return worst;
        worst = 0;
        for (std::size_t i = 0; i < levels[3].pixels.size(); i += 4) {
            double squares = 0;
            for (int c = 0; c < 3; ++c) {
                // Maps a byte from 0..255 to -1..1, so 255 becomes 1 and 0 becomes -1. The usual
                // flat normal (128, 128, 255) comes out with a length of almost exactly 1.
                const double v = levels[3].pixels[i + c] / 255.0 * 2 - 1;
                squares += v * v;
            }
            worst = std::max(worst, std::abs(std::sqrt(squares) - 1));
        }
        return worst;
    };
    // The name counts in any case, but it needs the underscore: bin.dds ends in n and is still a
    // plain texture. Each option is tried against what the name alone would give.
    const struct {
        const char* out;
        std::vector<std::string> options;
        bool normal;
    } cases[] = {
        {"rock_n.dds", {}, true},
        {"Wall_NRM.dds", {}, true},
        {"bin.dds", {}, false},
        {"rock_n.dds", {"--no-normal-map"}, false},
        {"bin.dds", {"--normal-map"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.out) + (c.options.empty() ? "" : " " + c.options[0]));
        // An uncompressed layout keeps block compression from changing the vectors, so what is
        // left is the rounding to bytes. That is at most 1/255 for each channel, or about 0.007 in
        // length, below the 0.012 allowed.
        std::vector<std::string> args{"texture-import", at("bumps.png"), at(c.out), "--format",
                                      "xrgb8888"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        test::ProgramRun r = cli(args);
        ASSERT_EQ(r.status, 0) << r.all();
        EXPECT_EQ(r.out.find(", normal map") != std::string::npos, c.normal) << r.out;
        const double worst = worstLength(test::readFile(at(c.out)));
        if (c.normal)
            EXPECT_LT(worst, 0.012);
        else
            EXPECT_GT(worst, 0.02);
    }
    // The two options contradict each other, which is a usage error and not a matter of the last
    // one winning.
    test::ProgramRun r =
        cli({"texture-import", at("bumps.png"), at("x.dds"), "--normal-map", "--no-normal-map"});
    EXPECT_EQ(r.status, 2) << r.all();

    // replace and apply go by the entry's name.
    test::writeFile(
        game() + "/Data2.stuff",
        test::stuffBytes({{"textures\\rock_n.dds", ddsOf(bumps, DdsLayout::kDxt1, 0)}}));
    // The image is called bumps.png, which says nothing about normals, so the words in the message
    // must come from the entry's name rock_n.dds.
    r = cli({"replace", game(), "textures/rock_n.dds", at("bumps.png"), "--no-backup"});
    ASSERT_EQ(r.status, 0) << r.all();
    EXPECT_NE(r.err.find("PSNR"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(", normal map\n"), std::string::npos) << r.err;
    // The option overrides the entry's name in replace just as it overrides the output name in
    // texture-import.
    r = cli({"replace", game(), "textures/rock_n.dds", at("bumps.png"), "--no-backup",
             "--no-normal-map"});
    ASSERT_EQ(r.status, 0) << r.all();
    EXPECT_EQ(r.err.find("normal map"), std::string::npos) << r.err;
    const std::string mod = at("mod");
    fs::create_directories(TempDir::fsPath(mod + "/textures"));
    test::writeFile(mod + "/textures/rock_n.png", pngOf(bumps));
    r = cli({"apply", game(), mod, "--no-backup"});
    ASSERT_EQ(r.status, 0) << r.all();
    // apply prints its conversions on standard output, so the words are looked for there and not
    // in r.err as for replace.
    EXPECT_NE(r.out.find(", normal map\n"), std::string::npos) << r.out;
}
