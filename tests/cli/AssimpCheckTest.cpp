// A reader nobody here wrote checks our exports: assimp's command-line tool
// opens the .obj, .x and .3ds that vestrel-cli writes for every demo model,
// and its counts must match the model.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "archive/ArchiveSet.h"
#include "model/TriModel.h"
#include "support/Required.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

namespace vestrel {
namespace {

namespace fs = std::filesystem;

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
    const std::string cli = test::cliProgram();
    const char* demo = std::getenv("VESTREL_DEMO_DIR");
    ASSERT_TRUE(demo) << "VESTREL_DEMO_DIR (set by ctest) names the demo game folder";
    VESTREL_LINUX_ONLY(VESTREL_LINUX_CHECKER);
    VESTREL_REQUIRE(test::runCommand("command -v assimp").status == 0,
                    "assimp on PATH (Debian package assimp-utils)");
    const std::string ext = GetParam();
    test::TempDir scratch;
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
        std::string out = scratch / ("model." + ext);
        std::string command = test::shellQuoted(cli) + " export " + test::shellQuoted(entry.path) +
                              " " + test::shellQuoted(out) + " --game " + test::shellQuoted(demo);
        for (std::uint32_t j = 0; j < model.surfaceCount(); ++j) {
            command += " --texture t" + std::to_string(j) + ".dds";
        }
        const test::ProgramRun exported = test::runCommand(command);
        ASSERT_EQ(exported.status, 0) << command << "\n" << exported.all();
        const test::ProgramRun read = test::runCommand("assimp info " + test::shellQuoted(out));
        const std::string info = read.all();
        ASSERT_EQ(read.status, 0) << info;
        Expected e = expectedCounts(model, ext == "obj");
        EXPECT_EQ(figure(info, "Faces"), e.faces) << info;
        EXPECT_EQ(figure(info, "Materials"), e.materials) << info;
        EXPECT_GE(figure(info, "Vertices"), e.minVertices) << info;
        EXPECT_LE(figure(info, "Vertices"), 3 * e.faces) << info;
    }
    EXPECT_GE(models, 3);
}

INSTANTIATE_TEST_SUITE_P(Formats, AssimpCheck, ::testing::Values("obj", "x", "3ds"));

}  // namespace
}  // namespace vestrel
