// vestrel-cli render, render-all and the thumbnailer's command, run as a
// user runs them with no display: the pictures' sizes and what they show.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/TriBuilder.h"
#include "support/CliRun.h"

namespace vestrel {
namespace {

namespace fs = std::filesystem;
using test::CliRun;
using test::runCli;

// The preview's background.
constexpr std::uint8_t kBackground[3] = {0x64, 0x64, 0xFF};

struct Image {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    const std::uint8_t* at(std::uint32_t x, std::uint32_t y) const {
        return rgba.data() + (std::size_t(y) * width + x) * 4;
    }
    bool background(std::uint32_t x, std::uint32_t y) const {
        const std::uint8_t* p = at(x, y);
        return p[0] == kBackground[0] && p[1] == kBackground[1] && p[2] == kBackground[2];
    }
};

Image readPng(const std::string& path) {
    Image image;
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str()))
        return image;
    png.format = PNG_FORMAT_RGBA;
    image.rgba.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr)) {
        png_image_free(&png);
        return {};
    }
    image.width = png.width;
    image.height = png.height;
    return image;
}

// The brightest channel sum among the model's pixels: the ambient light
// alone gives at most 3 x 0x20 x the texture.
int brightest(const Image& image) {
    int best = 0;
    for (std::uint32_t y = 0; y < image.height; ++y)
        for (std::uint32_t x = 0; x < image.width; ++x) {
            if (image.background(x, y))
                continue;
            const std::uint8_t* p = image.at(x, y);
            best = std::max(best, p[0] + p[1] + p[2]);
        }
    return best;
}

class HeadlessRender : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // No window system may be reached.
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
    }
    test::TempDir out;
};

TEST_F(HeadlessRender, EachDemoModelLitAndCentredOverTheBackground) {
    struct Case {
        const char* model;
        const char* options;
        std::uint32_t width, height;
    };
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
        ASSERT_EQ(image.width, c.width) << c.model;
        ASSERT_EQ(image.height, c.height) << c.model;
        const std::uint32_t w = image.width, h = image.height;
        EXPECT_TRUE(image.background(0, 0) && image.background(w - 1, 0) &&
                    image.background(0, h - 1) && image.background(w - 1, h - 1))
            << c.model << " " << c.options;
        if (std::string(c.options).find("--wire") == std::string::npos) {
            EXPECT_FALSE(image.background(w / 2, h / 2)) << c.model << " " << c.options;
        }
        EXPECT_GT(brightest(image), 3 * 0x60) << c.model << " " << c.options;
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
    const Case cases[] = {
        {"render models/crate.tri" + game, 2, "render takes MODEL and OUT.png"},
        {"render models/crate.tri " + png + game + " --size 0", 2, "--size needs WxH or N"},
        {"render models/crate.tri " + png + game + " --size 8193x10", 2, "--size needs"},
        {"render models/crate.tri " + png + game + " --size 10x", 2, "--size needs"},
        {"render models/crate.tri " + png + game + " --yaw left", 2, "--yaw needs"},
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
    test::TriBuilder badVersion = good;
    badVersion.versionMajor = 2;
    badVersion.versionMinor = 3;
    test::TriBuilder empty = good;
    empty.vertices.clear();
    empty.surfaces.clear();
    const std::string game = out / "game";
    fs::create_directories(game);
    test::writeFile(game + "/a.stuff", test::stuffBytes({{"m\\good.tri", good.build()},
                                                         {"m\\bad.tri", badVersion.build()},
                                                         {"m\\empty.tri", empty.build()}}));
    CliRun failing = runCli("render-all " + game + " " + (out / "failing") + " --jobs 2");
    EXPECT_EQ(failing.status, 1) << failing.output;
    EXPECT_NE(failing.output.find("m/bad.tri: not loaded"), std::string::npos) << failing.output;
    EXPECT_NE(failing.output.find("m/empty.tri: the model has nothing to draw"), std::string::npos)
        << failing.output;
    EXPECT_NE(failing.output.find("rendered 1 of 3 models as PNG; 2 failed"), std::string::npos)
        << failing.output;
    EXPECT_EQ(test::filesBelow(out / "failing"), (std::vector<std::string>{"m/good.png"}));
}

// The command the installed thumbnailer names, with the file manager's size,
// input and output put in.
TEST_F(HeadlessRender, ThumbnailerWritesAPictureOfTheAskedSize) {
    std::ifstream entry(test::sourceRoot() + "resources/vestrel.thumbnailer");
    std::string line, exec;
    while (std::getline(entry, line)) {
        if (line.starts_with("Exec=vestrel-cli "))
            exec = line.substr(std::string("Exec=vestrel-cli ").size());
    }
    ASSERT_FALSE(exec.empty());
    const std::string model = out / "ship model.tri";
    CliRun extract =
        runCli("extract " + test::demoGameDir() + " " + (out / "x") + " models/ship/hull.tri");
    ASSERT_EQ(extract.status, 0) << extract.output;
    fs::rename(out / "x/hull.tri", model);
    for (const char* size : {"128", "256"}) {
        const std::string thumbnail = out / "thumb.png";
        std::string command = exec;
        auto put = [&command](const std::string& code, const std::string& value) {
            command.replace(command.find(code), code.size(), value);
        };
        put("%s", size);
        put("%i", "'" + model + "'");
        put("%o", thumbnail);
        CliRun run = runCli(command);
        ASSERT_EQ(run.status, 0) << command << "\n" << run.output;
        const Image image = readPng(thumbnail);
        EXPECT_EQ(image.width, std::uint32_t(std::stoul(size)));
        EXPECT_EQ(image.height, std::uint32_t(std::stoul(size)));
        EXPECT_FALSE(image.background(image.width / 2, image.height / 2));
    }
}

}  // namespace
}  // namespace vestrel
