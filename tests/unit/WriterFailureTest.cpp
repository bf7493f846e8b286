// What every model writer does when it cannot write: a folder that does not
// exist, or a model whose members disagree with its counts.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "support/ModelFixtures.h"
#include "export/GltfWriter.h"
#include "support/TempDir.h"

namespace vestrel {
namespace {

using test::makeModel;
using test::makeVertex;

// One row per export format, so both tests put the same checks to all of them. The files list is
// only compared with error messages; obj has two names there, and both must appear.
struct ModelWriter {
    const char* name;
    std::function<Status(const TriModel&, float scale, const std::string& folder)> write;
    std::vector<std::string> files;  // what it writes for the name "model"
};

std::vector<ModelWriter> modelWriters() {
    return {
        {"obj",
         [](const TriModel& m, float scale, const std::string& folder) {
             return m.exportObj(scale, "model", folder);
         },
         {"model.obj", "model.mtl"}},
        {"x",
         [](const TriModel& m, float scale, const std::string& folder) {
             return m.exportX(scale, "model", folder);
         },
         {"model.x"}},
        {"3ds",
         [](const TriModel& m, float scale, const std::string& folder) {
             return m.export3ds(scale, "model", folder);
         },
         {"model.3ds"}},
        {"glb",
         [](const TriModel& m, float scale, const std::string& folder) {
             // The last argument picks the form: true for model.glb, false for model.gltf.
             return exportGltf(m, scale, "model", folder, {}, true);
         },
         {"model.glb"}},
        {"gltf",
         [](const TriModel& m, float scale, const std::string& folder) {
             return exportGltf(m, scale, "model", folder, {}, false);
         },
         {"model.gltf"}},
    };
}

// Matches "glb" and "gltf" by their shared prefix. A new row whose name starts with "gl" would get
// the extra refusal cases too.
bool isGltf(const ModelWriter& w) {
    return std::string(w.name).starts_with("gl");
}

TEST(ModelWriters, FileThatCannotBeCreatedIsAFailureNamingIt) {
    // The model itself is consistent: its one triangle uses index 0 three times and vertex 0
    // exists, so the failure has to come from the folder.
    const TriModel model = makeModel({makeVertex(0, 0, 0)}, {{{0, 0, 0}}});
    for (const ModelWriter& writer : modelWriters()) {
        SCOPED_TRACE(writer.name);
        Status status = writer.write(model, 1.0f, test::kMissingFolder);
        EXPECT_FALSE(status.ok());
        for (const std::string& file : writer.files) {
            // Folder and file name are joined without adding a separator, and the message must
            // hold exactly that text.
            EXPECT_NE(status.message().find(test::kMissingFolder + file), std::string::npos)
                << status.message();
        }
    }
}

// glTF also refuses what it cannot write validly: indices past the last
// vertex, positions that are not finite numbers once scaled.
std::vector<test::BrokenModel> gltfRefusals() {
    std::vector<test::BrokenModel> cases;
    TriModel outOfRange = makeModel({makeVertex(0, 0, 0), makeVertex(1, 0, 0)}, {{{0, 1, 2}}});
    cases.push_back({"index past the vertices", outOfRange});
    TriModel notANumber =
        makeModel({makeVertex(NAN, 0, 0), makeVertex(1, 0, 0), makeVertex(0, 1, 0)}, {{{0, 1, 2}}});
    cases.push_back({"position not a number", notANumber});
    // 3e38 is still finite as a float, but the scale of 2 used in the test below makes it 6e38,
    // past the float maximum of about 3.4e38. With a scale of 1 the position would stay finite.
    TriModel overflow = makeModel(
        {makeVertex(3e38f, 0, 0), makeVertex(1, 0, 0), makeVertex(0, 1, 0)}, {{{0, 1, 2}}});
    cases.push_back({"scaled position overflows", overflow});
    return cases;
}

TEST(ModelWriters, ModelThatDisagreesWithItsCountsIsRefusedAndWritesNothing) {
    for (const ModelWriter& writer : modelWriters()) {
        // Built anew for each writer, because the glTF cases are appended to it and must not reach
        // the other formats.
        std::vector<test::BrokenModel> cases = test::brokenModels();
        if (isGltf(writer)) {
            for (test::BrokenModel& c : gltfRefusals()) cases.push_back(std::move(c));
        }
        for (const test::BrokenModel& c : cases) {
            SCOPED_TRACE(std::string(writer.name) + ": " + c.name);
            // A fresh folder per case, so a file left behind by one case cannot fail the isEmpty
            // check of a later one.
            test::TempDir dir;
            Status status = writer.write(c.model, 2.0f, dir.folder());
            EXPECT_FALSE(status.ok());
            EXPECT_FALSE(status.message().empty());
            EXPECT_TRUE(dir.isEmpty());
        }
    }
}

}  // namespace
}  // namespace vestrel
