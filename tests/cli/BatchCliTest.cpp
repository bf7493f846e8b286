// vestrel-cli's texture, extract --dds-to-png and export-all, run as a user
// runs them, on the demo game folder and on small broken ones.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/TriBuilder.h"
#include "support/ArchiveBuilder.h"
#include "support/CliRun.h"

namespace vestrel {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

using test::CliRun;
using test::pngSize;
using test::runCli;

std::string demo() {
    return test::demoGameDir();
}

// GoogleTest makes a new fixture object for each test, so every test works in its own `out` and
// can list all the files in it.
class BatchCli : public ::testing::Test {
protected:
    void SetUp() override {}
    TempDir out;
};

// One entry per pixel format, checked by the size of the PNG, then two sources that must be
// refused with status 1 and no output file.
TEST_F(BatchCli, TextureConvertsEachDemoKindAndRefusesOthers) {
    struct Case {
        const char* entry;
        std::uint32_t width, height;
    };
    // The third name is spelled with a backslash and capitals, while the extract test below finds
    // the same texture as textures/globe_l: the lookup must ignore both differences.
    const Case kinds[] = {{"models/ship/hull_d.dds", 64, 64},  // DXT1
                          {"textures/crate_d.dds", 32, 32},    // 8-bit palette
                          {"Textures\\Globe_L.DDS", 64, 32}};  // 8-bit luminance
    for (const Case& c : kinds) {
        const std::string png = out / "t.png";
        // The single quotes keep the third name's backslash from being read as a shell escape.
        CliRun run = runCli("texture '" + std::string(c.entry) + "' " + png + " --game " + demo());
        EXPECT_EQ(run.status, 0) << c.entry << ": " << run.output;
        EXPECT_EQ(pngSize(png), std::make_pair(c.width, c.height)) << c.entry;
        // Every case writes to the same name; without this, a run that wrote nothing could pass on
        // an earlier case's PNG.
        fs::remove(png);
    }
    // From disk, and the files it does not read.
    test::writeFile(out / "plain.txt", test::bytesOf("not a texture"));
    CliRun text = runCli("texture " + (out / "plain.txt") + " " + (out / "x.png"));
    EXPECT_EQ(text.status, 1);
    EXPECT_NE(text.output.find("not a DDS file"), std::string::npos) << text.output;
    // Names an entry the demo folder does not have, so the lookup fails rather than the decoding.
    CliRun missing = runCli("texture docs/none.dds " + (out / "x.png") + " --game " + demo());
    EXPECT_EQ(missing.status, 1);
    // Both refused runs were given x.png, so this one check covers the two.
    EXPECT_FALSE(fs::exists(out / "x.png"));
}

// Extracts the whole folder, where entries keep their paths, and then a single named entry.
TEST_F(BatchCli, ExtractWritesPngsBesideTheDdsFiles) {
    CliRun run = runCli("extract " + demo() + " " + (out / "all") + " --dds-to-png");
    ASSERT_EQ(run.status, 0) << run.output;
    for (const char* stem : {"models/ship/hull_d", "textures/crate_d", "textures/globe_l"}) {
        EXPECT_TRUE(fs::exists(out / ("all/" + std::string(stem) + ".dds"))) << stem;
        // A width other than 0 shows that the file reads as a PNG, beyond merely being there.
        EXPECT_NE(pngSize(out / ("all/" + std::string(stem) + ".png")).first, 0u) << stem;
    }
    CliRun one =
        runCli("extract " + demo() + " " + (out / "one") + " models/ship/hull_d.dds --dds-to-png");
    ASSERT_EQ(one.status, 0) << one.output;
    // A single entry lands directly in the destination, without models/ship/. Comparing the whole
    // list also catches a stray file.
    EXPECT_EQ(test::filesBelow(out / "one"),
              (std::vector<std::string>{"hull_d.dds", "hull_d.png"}));
}

TEST_F(BatchCli, ExportAllWritesEveryDemoModelInEachFormat) {
    struct Case {
        const char* format;
        std::vector<std::string> files;
    };
    // The complete output of each format, in the order filesBelow gives: an extra file fails as
    // surely as a missing one. Only obj has a second file per model, its .mtl.
    const Case cases[] = {
        {"obj",
         {"models/crate.mtl", "models/crate.obj", "models/props/globe.mtl",
          "models/props/globe.obj", "models/ship/hull.mtl", "models/ship/hull.obj"}},
        {"x", {"models/crate.x", "models/props/globe.x", "models/ship/hull.x"}},
        {"3ds", {"models/crate.3ds", "models/props/globe.3ds", "models/ship/hull.3ds"}},
        {"glb", {"models/crate.glb", "models/props/globe.glb", "models/ship/hull.glb"}},
    };
    for (const Case& c : cases) {
        // A folder per format, so that the list compared holds nothing from the cases before.
        const std::string dest = out / c.format;
        CliRun run = runCli("export-all " + demo() + " " + dest + " --format " + c.format +
                            " --scale 0.5 --jobs 2");
        EXPECT_EQ(run.status, 0) << c.format << ": " << run.output;
        EXPECT_NE(run.output.find("exported 3 of 3 models"), std::string::npos) << run.output;
        EXPECT_EQ(test::filesBelow(dest), c.files) << c.format;
    }
}

// A game whose models fail in each way, among models that do not.
TEST_F(BatchCli, ExportAllReportsEachFailureGoesOnAndExitsOne) {
    // Of the five models, badversion, big and second must fail, each at a different stage:
    // loading, converting and writing. good and escape must still be exported, hence "2 of 5" and
    // "3 failed" below.
    const test::TriBuilder good = test::TriBuilder::triangle();
    test::TriBuilder badVersion = good;
    badVersion.versionMajor = 2;
    badVersion.versionMinor = 3;
    test::TriBuilder tooBig = good;  // 65,536 vertices: one more than a .3ds holds
    tooBig.vertices.resize(65536, test::TriBuilder::at(0, 0, 1));
    const std::string game = out / "game";
    fs::create_directories(game);
    test::writeFile(game + "/a.stuff", test::stuffBytes({{"m\\good.tri", good.build()},
                                                         {"m\\second.tri", good.build()},
                                                         {"m\\badversion.tri", badVersion.build()},
                                                         {"m\\big.tri", tooBig.build()},
                                                         {"m\\..\\..\\escape.tri", good.build()}}));
    const std::string dest = out / "dest";
    fs::create_directories(dest + "/m/second.3ds");  // a folder where the file goes

    // With three jobs the order of the messages is not fixed, so each one is searched for
    // separately in the output.
    CliRun run = runCli("export-all " + game + " " + dest + " --format 3ds --jobs 3");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("m/badversion.tri: not loaded"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("m/big.tri: too many vertices for a .3ds file"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("m/second.tri: cannot write " + dest + "/m/second.3ds"),
              std::string::npos)
        << run.output;
    // Each ".." of the entry's path becomes "_", which keeps the file below the destination; the
    // model is reported but still counts as exported.
    EXPECT_NE(run.output.find("m/../../escape.tri: not a safe path; written as m/_/_/escape.3ds"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("exported 2 of 5 models as 3ds; 3 failed"), std::string::npos)
        << run.output;
    EXPECT_TRUE(fs::exists(dest + "/m/good.3ds"));
    EXPECT_TRUE(fs::exists(dest + "/m/_/_/escape.3ds"));
    // Where the path would lead if its ".." were followed: dest/m/../../escape.3ds is escape.3ds
    // in `out`, one level above dest.
    EXPECT_FALSE(fs::exists(out / "escape.3ds"));
}

// Exports one model in both forms of glTF into the same folder, with a texture given by its entry
// name.
TEST_F(BatchCli, ExportAcceptsGlbAndGltf) {
    for (const char* file : {"hull.glb", "hull.gltf"}) {
        CliRun run = runCli("export models/ship/hull.tri " + (out / file) + " --game " + demo() +
                            " --texture models/ship/hull_d.dds");
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_TRUE(fs::exists(out / file));
    }
    // Two exports leave four files: the two models, the buffer hull.bin and the texture converted
    // to hull_d.png. The list is taken after both runs, so it does not tell which of them wrote
    // the last two.
    EXPECT_EQ(test::filesBelow(out.path()),
              (std::vector<std::string>{"hull.bin", "hull.glb", "hull.gltf", "hull_d.png"}));
}

}  // namespace
}  // namespace vestrel
