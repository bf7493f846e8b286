// vestrel-cli render, render-all and the thumbnailer's command, run as a
// user runs them with no display: the pictures' sizes and what they show.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/TriBuilder.h"
#include "support/CliRun.h"

namespace vestrel {
namespace {

namespace fs = std::filesystem;
using test::CliRun;
using test::runCli;

// The preview's background.
constexpr std::uint8_t kBackground[3] = {0x64, 0x64, 0xFF};

// A decoded picture: rgba holds four bytes per pixel, row after row from the top with no padding
// between rows. Width and height stay 0 when the file could not be read, so a test has to assert
// the size before it looks at pixels.
struct Image {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    // Neither coordinate is checked, so both must lie inside the picture. In a picture 97 wide,
    // pixel (2, 1) starts at byte (1 * 97 + 2) * 4 = 396.
    const std::uint8_t* at(std::uint32_t x, std::uint32_t y) const {
        return rgba.data() + (std::size_t(y) * width + x) * 4;
    }
    // Compares the colour alone and ignores alpha, which is why the thumbnail tests look at the
    // fourth byte instead.
    bool background(std::uint32_t x, std::uint32_t y) const {
        const std::uint8_t* p = at(x, y);
        return p[0] == kBackground[0] && p[1] == kBackground[1] && p[2] == kBackground[2];
    }
};

// Reads in libpng's two steps, header first and pixels second. On failure of either step the
// caller gets an empty image of size 0 x 0, not an error.
Image readPng(const std::string& path) {
    Image image;
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str()))
        return image;
    // The format has to be set between the two steps, because PNG_IMAGE_SIZE is worked out from
    // it: with four bytes per pixel, 97 x 131 needs 50828 bytes. A file without alpha comes out
    // with alpha 255.
    png.format = PNG_FORMAT_RGBA;
    image.rgba.resize(PNG_IMAGE_SIZE(png));
    // A row stride of 0 asks for tightly packed rows, the layout that Image::at counts on.
    if (!png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr)) {
        png_image_free(&png);
        // The buffer already has its full size here, so a fresh image is returned to keep
        // half-read pixels from the caller.
        return {};
    }
    // Set only once the pixels are in, so a width other than 0 means that rgba is filled.
    image.width = png.width;
    image.height = png.height;
    return image;
}

// The brightest channel sum among the model's pixels: the ambient light
// alone gives at most 3 x 0x20 x the texture.
int brightest(const Image& image) {
    // A picture with nothing but background gives 0 and so fails any "brighter than" check.
    int best = 0;
    for (std::uint32_t y = 0; y < image.height; ++y)
        for (std::uint32_t x = 0; x < image.width; ++x) {
            // The background's own sum is 0x64 + 0x64 + 0xFF = 455, which would pass the threshold
            // of 288 without any model in sight.
            if (image.background(x, y))
                continue;
            const std::uint8_t* p = image.at(x, y);
            best = std::max(best, p[0] + p[1] + p[2]);
        }
    return best;
}

class HeadlessRender : public ::testing::Test {
protected:
    // Runs once before the first test of the suite; the changed environment is inherited by the
    // processes started afterwards.
    static void SetUpTestSuite() {
        // No window system may be reached.
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
    }
    // Each test gets a fixture object of its own and with it a new folder, so no test sees
    // another's pictures.
    test::TempDir out;
};

TEST_F(HeadlessRender, EachDemoModelLitAndCentredOverTheBackground) {
    struct Case {
        const char* model;
        const char* options;
        std::uint32_t width, height;
    };
    // The sizes cover the default, a wide and a tall picture, and a single number, which stands
    // for a square.
    const Case cases[] = {
        {"models/ship/hull.tri", "--texture models/ship/hull_d.dds", 512, 512},  // the default size
        {"models/crate.tri", "--size 320x200 --yaw 30", 320, 200},
        {"models/props/globe.tri", "--size 97x131 --pitch -40", 97, 131},
        {"models/props/globe.tri", "--size 64 --wire", 64, 64},
    };
    for (const Case& c : cases) {
        const std::string png = out / "picture.png";
        CliRun run = runCli(std::string("render ") + c.model + " " + png + " --game " +
                            test::demoGameDir() + " " + c.options);
        ASSERT_EQ(run.status, 0) << c.model << ": " << run.output;
        const Image image = readPng(png);
        // The size checks stop the test on a mismatch, since with a width of 0 the w - 1 below
        // would wrap round to a huge coordinate.
        ASSERT_EQ(image.width, c.width) << c.model;
        ASSERT_EQ(image.height, c.height) << c.model;
        const std::uint32_t w = image.width, h = image.height;
        EXPECT_TRUE(image.background(0, 0) && image.background(w - 1, 0) &&
                    image.background(0, h - 1) && image.background(w - 1, h - 1))
            << c.model << " " << c.options;
        // In wireframe the centre may fall between two lines and show the background, so only
        // solid pictures are checked there.
        if (std::string(c.options).find("--wire") == std::string::npos) {
            EXPECT_FALSE(image.background(w / 2, h / 2)) << c.model << " " << c.options;
        }
        // The threshold is 288, three times the 96 that ambient light can give, so some pixel must
        // be reached by the light.
        EXPECT_GT(brightest(image), 3 * 0x60) << c.model << " " << c.options;
        // The next case writes to the same path; removing the picture keeps a run that wrote
        // nothing from passing on an old one.
        fs::remove(png);
    }
}

TEST_F(HeadlessRender, RefusesWrongCommandLinesAndReportsFailures) {
    const std::string game = " --game " + test::demoGameDir();
    const std::string png = out / "x.png";
    struct Case {
        std::string arguments;
        int status;
        const char* says;
    };
    // Status 2 stands for a command line that is refused, status 1 for a well-formed one whose
    // work fails. The last column is only a part of the expected message.
    const Case cases[] = {
        {"render models/crate.tri" + game, 2, "render takes MODEL and OUT.png"},
        {"render models/crate.tri " + png + game + " --size 0", 2, "--size needs WxH or N"},
        {"render models/crate.tri " + png + game + " --size 8193x10", 2, "--size needs"},
        {"render models/crate.tri " + png + game + " --size 10x", 2, "--size needs"},
        {"render models/crate.tri " + png + game + " --yaw left", 2, "--yaw needs"},
        {"render models/crate.tri " + png + game + " --light", 2, "--light"},
        {"render models/crate.tri " + png + game + " --light 1e", 2, "--light needs"},
        {"render models/crate.tri " + png + game + " --transparent=yes", 2,
         "--transparent takes no value"},
        {"render models/crate.tri " + png + game + " --wire=1", 2, "--wire takes no value"},
        {"render models/none.tri " + png + game, 1, "no such file in the game's archives"},
        {"render models/crate.tri " + png + game + " --texture a.dds --texture b.dds", 1,
         "no such texture"},
        {"render models/crate.tri " + (out / "no/such/folder/x.png") + game, 1, "not rendered"},
        {"render-all " + test::demoGameDir(), 2, "render-all takes GAMEDIR and DEST"},
        {"render-all " + test::demoGameDir() + " " + png + " --jobs 0", 2, "--jobs needs"},
    };
    for (const Case& c : cases) {
        CliRun run = runCli(c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments << "\n" << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << c.arguments << "\n" << run.output;
    }
    // The rows share this one path, also as the destination of render-all, so a single check shows
    // that none of them left anything there.
    EXPECT_FALSE(fs::exists(png));
}

TEST_F(HeadlessRender, RenderAllDrawsEveryModelAndNamesThoseThatFail) {
    const std::string dest = out / "pictures";
    CliRun run = runCli("render-all " + test::demoGameDir() + " " + dest + " --size 48x32");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("rendered 3 of 3 models as PNG"), std::string::npos) << run.output;
    EXPECT_EQ(test::filesBelow(dest),
              (std::vector<std::string>{"models/crate.png", "models/props/globe.png",
                                        "models/ship/hull.png"}));
    EXPECT_EQ(readPng(dest + "/models/crate.png").width, 48u);

    const test::TriBuilder good = test::TriBuilder::triangle();
    // Both faulty models start as copies of the good one, so each differs from it only in the
    // fault under test.
    test::TriBuilder badVersion = good;
    badVersion.versionMajor = 2;
    badVersion.versionMinor = 3;
    test::TriBuilder empty = good;
    empty.vertices.clear();
    empty.surfaces.clear();
    const std::string game = out / "game";
    fs::create_directories(game);
    // The entries are named with backslashes, while the messages and picture paths checked below
    // use forward slashes.
    test::writeFile(game + "/a.stuff", test::stuffBytes({{"m\\good.tri", good.build()},
                                                         {"m\\bad.tri", badVersion.build()},
                                                         {"m\\empty.tri", empty.build()}}));
    // With two jobs the messages may come in either order, so each is searched for separately.
    CliRun failing = runCli("render-all " + game + " " + (out / "failing") + " --jobs 2");
    EXPECT_EQ(failing.status, 1) << failing.output;
    EXPECT_NE(failing.output.find("m/bad.tri: not loaded"), std::string::npos) << failing.output;
    EXPECT_NE(failing.output.find("m/empty.tri: the model has nothing to draw"), std::string::npos)
        << failing.output;
    EXPECT_NE(failing.output.find("rendered 1 of 3 models as PNG; 2 failed"), std::string::npos)
        << failing.output;
    // The two failures neither stop the good model from being drawn nor leave files of their own.
    EXPECT_EQ(test::filesBelow(out / "failing"), (std::vector<std::string>{"m/good.png"}));
}

// The command the installed thumbnailer names, with the file manager's size,
// input and output put in.
std::string thumbnailCommand(const std::string& size, const std::string& model,
                             const std::string& thumbnail) {
    std::ifstream entry(test::sourceRoot() + "resources/vestrel.thumbnailer");
    std::string line, command;
    // The whole entry is read and the last matching line counts; without one the command stays
    // empty.
    while (std::getline(entry, line)) {
        if (line.starts_with("Exec=vestrel-cli "))
            command = line.substr(std::string("Exec=vestrel-cli ").size());
    }
    // Replaces the first occurrence only, and leaves the command alone when the code is not in it.
    // The values go in one after another, so none may contain a code that is put in later.
    auto put = [&command](const std::string& code, const std::string& value) {
        const std::size_t at = command.find(code);
        if (at != std::string::npos)
            command.replace(at, code.size(), value);
    };
    put("%s", size);
    // Quoted because the model's name has a space: "ship model.tri" would otherwise arrive as two
    // arguments.
    put("%i", "'" + model + "'");
    put("%o", thumbnail);
    return command;
}

// A demo model taken out of the archives under a name with a space, as a
// file manager hands it over.
std::string extractDemoModel(const test::TempDir& out, const std::string& entry,
                             const std::string& name) {
    CliRun extract = runCli("extract " + test::demoGameDir() + " " + (out / "x") + " " + entry);
    // An ASSERT cannot be used in a function that returns a value. If the extraction failed, the
    // rename below throws for want of the file, which also fails the test.
    EXPECT_EQ(extract.status, 0) << extract.output;
    const std::string model = out / name;
    fs::rename(out / ("x/" + fs::path(entry).filename().string()), model);
    return model;
}

TEST_F(HeadlessRender, ThumbnailerWritesAPictureOfTheAskedSize) {
    const std::string model = extractDemoModel(out, "models/ship/hull.tri", "ship model.tri");
    for (const char* size : {"128", "256"}) {
        // Both sizes go to the same file, so the second round also shows that an existing
        // thumbnail is replaced.
        const std::string thumbnail = out / "thumb.png";
        const std::string command = thumbnailCommand(size, model, thumbnail);
        CliRun run = runCli(command);
        ASSERT_EQ(run.status, 0) << command << "\n" << run.output;
        const Image image = readPng(thumbnail);
        EXPECT_EQ(image.width, std::uint32_t(std::stoul(size)));
        EXPECT_EQ(image.height, std::uint32_t(std::stoul(size)));
        EXPECT_EQ(image.at(image.width / 2, image.height / 2)[3], 255);
    }
}

// The thumbnail of the demo crate: seen from the three-quarter view, with
// its three faces turned to the camera (top, front, side) all reached by the
// light, on a background the file manager draws its own behind.
TEST_F(HeadlessRender, ThumbnailOfTheCrateIsLitOnATransparentBackground) {
    const std::string model = extractDemoModel(out, "models/crate.tri", "crate model.tri");
    const std::string thumbnail = out / "crate.png";
    const std::string command = thumbnailCommand("128", model, thumbnail);
    CliRun run = runCli(command);
    ASSERT_EQ(run.status, 0) << command << "\n" << run.output;
    const Image image = readPng(thumbnail);
    ASSERT_EQ(image.width, 128u);
    // darkest starts at 765, the largest possible sum, and can only fall from there.
    std::size_t opaque = 0, seeThrough = 0, darkest = 3 * 255;
    for (std::uint32_t y = 0; y < image.height; ++y)
        for (std::uint32_t x = 0; x < image.width; ++x) {
            const std::uint8_t* p = image.at(x, y);
            // Transparent pixels are counted but kept out of darkest, where their colour would say
            // nothing about the faces.
            if (p[3] == 0) {
                ++seeThrough;
                continue;
            }
            // Alpha is either 0 or 255, so a partly transparent edge pixel fails here.
            EXPECT_EQ(p[3], 255) << x << "," << y;
            ++opaque;
            darkest = std::min<std::size_t>(darkest, p[0] + p[1] + p[2]);
        }
    for (auto [x, y] : {std::pair{0u, 0u}, {127u, 0u}, {0u, 127u}, {127u, 127u}})
        EXPECT_EQ(image.at(x, y)[3], 0) << x << "," << y;
    // An eighth of the picture is 2048 pixels; the crate and the see-through part must each cover
    // more than that.
    EXPECT_GT(opaque, 128u * 128u / 8) << "the crate is too small or missing";
    EXPECT_GT(seeThrough, 128u * 128u / 8);
    // The ambient light alone gives 3 x 0x20: every face shows more.
    EXPECT_GT(darkest, 3u * 0x40) << "a face turned to the camera is not lit";
}

// The face turned to the camera is lit at every quarter turn of the model:
// the default light is the window's at its start, which reaches it.
TEST_F(HeadlessRender, TheFaceTurnedToTheCameraIsLitAtEveryQuarterTurn) {
    const std::string png = out / "turn.png";
    for (const char* yaw : {"0", "90", "180", "270"}) {
        CliRun run = runCli("render models/crate.tri " + png + " --game " + test::demoGameDir() +
                            " --size 64 --pitch 0 --yaw " + yaw);
        ASSERT_EQ(run.status, 0) << run.output;
        const Image image = readPng(png);
        // Guards the fixed read at (32, 32), which needs a picture of the asked size.
        ASSERT_EQ(image.width, 64u);
        const std::uint8_t* centre = image.at(32, 32);
        EXPECT_GT(centre[0] + centre[1] + centre[2], 3 * 0x40)
            << "yaw " << yaw << ": " << int(centre[0]) << "," << int(centre[1]) << ","
            << int(centre[2]);
    }
}

}  // namespace
}  // namespace vestrel
