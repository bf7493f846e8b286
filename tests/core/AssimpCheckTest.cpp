// A reader nobody here wrote checks our exports: assimp's command-line tool
// opens the .obj, .x and .3ds that vestrel-cli writes for every demo model,
// and its counts must match the model.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "archive/ArchiveSet.h"
#include "model/TriModel.h"
#include "tests/support/TestSystem.h"

namespace vestrel {
namespace {

namespace fs = std::filesystem;

// stdout of a shell command and its exit status.
std::pair<int, std::string> capture(const std::string& command) {
    return test::runShell(command);
}

// A figure of `assimp info`, such as "Faces:              224"; -1 when missing.
long figure(const std::string& info, const std::string& name) {
    std::smatch m;
    if (!std::regex_search(info, m, std::regex("\n" + name + ":\\s+([0-9]+)")))
        return -1;
    return std::stol(m[1]);
}

struct Expected {
    long faces = 0;        // triangles the file holds
    long materials = 0;    // surfaces with at least one of them
    long minVertices = 0;  // distinct vertices of each surface, summed
};

bool degenerate(const TriTriangle& t) {
    return t.index[0] == t.index[1] || t.index[1] == t.index[2] || t.index[0] == t.index[2];
}

// The OBJ writer drops degenerate triangles; the X and 3DS writers keep them.
// assimp splits the model into one mesh per material and may split or join
// vertices, so the vertex count is only bounded.
Expected expectedCounts(const TriModel& model, bool dropsDegenerate) {
    Expected e;
    for (std::size_t j = 0; j < model.surfaces.size(); ++j) {
        std::set<std::uint16_t> used;
        long faces = 0;
        for (std::uint32_t t = 0; t < model.surfaces[j].primitiveCount; ++t) {
            const TriTriangle& tri = model.surfaceTriangles[j][t];
            if (dropsDegenerate && degenerate(tri))
                continue;
            used.insert(tri.index, tri.index + 3);
            ++faces;
        }
        e.faces += faces;
        e.materials += faces > 0;
        e.minVertices += long(used.size());
    }
    return e;
}

class AssimpCheck : public ::testing::TestWithParam<std::string> {};

TEST_P(AssimpCheck, OpensEveryDemoModelWithTheRightCounts) {
    const char* envCli = std::getenv("VESTREL_CLI");
    const std::string cli = envCli ? envCli : VESTREL_CLI_PATH;
    const char* demo = std::getenv("VESTREL_DEMO_DIR");
    ASSERT_TRUE(demo) << "VESTREL_DEMO_DIR (set by ctest) names the demo game folder";
    if (test::windowsBuild())
        GTEST_SKIP() << test::kLinuxOnlyChecker;
    if (capture("command -v assimp").first != 0) {
        GTEST_SKIP() << "assimp is not on PATH (Debian package assimp-utils, installed by "
                        "scripts/install-deps); the cross-check with an outside reader is skipped";
    }
    const std::string ext = GetParam();
    fs::path scratch =
        fs::temp_directory_path() / ("vestrel-assimp-" + std::to_string(test::processId()));
    fs::create_directories(scratch);
    ArchiveSet archives;
    archives.openFolder(demo);
    int models = 0;
    for (const ArchiveEntry& entry : archives.entries()) {
        if (!entry.path.ends_with(".tri"))
            continue;
        SCOPED_TRACE(entry.path);
        ++models;
        TriModel model;
        ASSERT_TRUE(model.loadFromEntry(entry));
        // One texture name per surface keeps the materials apart: assimp
        // merges materials that are alike.
        std::string out = (scratch / ("model." + ext)).string();
        std::string command =
            "'" + cli + "' export '" + entry.path + "' '" + out + "' --game '" + demo + "'";
        for (std::uint32_t j = 0; j < model.surfaceCount(); ++j) {
            command += " --texture t" + std::to_string(j) + ".dds";
        }
        ASSERT_EQ(capture(command + " 2>&1").first, 0) << command;
        auto [status, info] = capture("assimp info '" + out + "' 2>&1");
        ASSERT_EQ(status, 0) << info;
        Expected e = expectedCounts(model, ext == "obj");
        EXPECT_EQ(figure(info, "Faces"), e.faces) << info;
        EXPECT_EQ(figure(info, "Materials"), e.materials) << info;
        EXPECT_GE(figure(info, "Vertices"), e.minVertices) << info;
        EXPECT_LE(figure(info, "Vertices"), 3 * e.faces) << info;
    }
    EXPECT_GE(models, 3);
    fs::remove_all(scratch);
}

INSTANTIATE_TEST_SUITE_P(Formats, AssimpCheck, ::testing::Values("obj", "x", "3ds"));

}  // namespace
}  // namespace vestrel
