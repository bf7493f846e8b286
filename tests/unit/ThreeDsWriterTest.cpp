/*
 * Exports models through export3ds, loads the resulting model.3ds with lib3ds and compares what
 * comes back with values written out by hand. The first two tests go through writeAndLoad, which
 * hands over an owned file that they check for null before following its pointers. The last test
 * calls export3ds itself, because it also needs the failed status and a look into the output
 * folder.
 */
#include <gtest/gtest.h>
#include <lib3ds/file.h>
#include <lib3ds/material.h>
#include <lib3ds/mesh.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/ModelFixtures.h"
#include "model/TriModel.h"

namespace vestrel {
namespace {

using test::makeModel;
using test::makeVertex;

// The file comes from lib3ds, so it has to go back through lib3ds_file_free. A unique_ptr skips
// its deleter for null, so a failed load needs no special case.
struct FileDeleter {
    void operator()(Lib3dsFile* file) const { lib3ds_file_free(file); }
};
using Loaded = std::unique_ptr<Lib3dsFile, FileDeleter>;

// Writes the model and reads it back with lib3ds itself.
Loaded writeAndLoad(const TriModel& model, float scale) {
    test::TempDir dir;
    Status status = model.export3ds(scale, "model", dir.folder());
    // ASSERT_TRUE can't be used in a function that returns a value. A failed export is recorded
    // here and the load is still tried; the caller's own assertion stops the test.
    EXPECT_TRUE(status.ok()) << status.message();
    // The name is appended without a separator, so folder() has to end in one. The file is read
    // into memory in full, so the result doesn't depend on dir afterwards.
    return Loaded(lib3ds_file_load((dir.folder() + "model.3ds").c_str()));
}

// The pointers are borrowed from the file and are valid only while its Loaded lives. They come in
// the order of lib3ds's linked list.
std::vector<const Lib3dsMaterial*> materials(const Lib3dsFile& file) {
    std::vector<const Lib3dsMaterial*> list;
    for (const Lib3dsMaterial* m = file.materials; m; m = m->next) list.push_back(m);
    return list;
}

// Checks red, green and blue against the same value and leaves alpha alone. For example, 0.5 kept
// as byte 127 reads back as 0.498, inside the step of about 0.0039.
void expectColour(const Lib3dsRgba& colour, float value) {
    // The file stores colours in bytes as well as floats; allow a byte's step.
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(colour[k], value, 1.0 / 255);
}

TEST(ThreeDsWriter, ReadsBackAsOneMeshWithScaledPointsAndFacesInSurfaceOrder) {
    // The coordinates are sums of powers of two, so halving them is exact and the floats can be
    // compared with EXPECT_EQ. The surfaces hold two, zero and one triangles.
    TriModel model = makeModel({makeVertex(1.5f, -2, 0.25f, 0.125f, 1), makeVertex(1, 0, 0, 0.5f),
                                makeVertex(0, 1, 0, 0, 0.25f), makeVertex(4, 4, 4, -1, 2)},
                               {{{0, 1, 2}, {3, 3, 1}}, {}, {{2, 1, 3}}});
    const std::string longName(70, 'x');
    model.textureNames = {"ship.dds", "", longName};
    Loaded file = writeAndLoad(model, 0.5f);
    ASSERT_TRUE(file);

    // Only the one mesh and the materials: no node, camera or light.
    ASSERT_TRUE(file->meshes);
    EXPECT_FALSE(file->meshes->next);
    EXPECT_FALSE(file->nodes);
    EXPECT_FALSE(file->cameras);
    EXPECT_FALSE(file->lights);

    const Lib3dsMesh& mesh = *file->meshes;
    EXPECT_STREQ(mesh.name, "shape");
    // These counts must be assertions, as the loops below index the arrays by them.
    ASSERT_EQ(mesh.points, 4u);
    ASSERT_EQ(mesh.texels, 4u);
    // Positions are multiplied by the scale, so 1.5 becomes 0.75. Texture coordinates are not, and
    // values outside 0 to 1 such as -1 and 2 come back unchanged.
    const float points[4][3] = {{0.75f, -1, 0.125f}, {0.5f, 0, 0}, {0, 0.5f, 0}, {2, 2, 2}};
    const float texels[4][2] = {{0.125f, 1}, {0.5f, 0}, {0, 0.25f}, {-1, 2}};
    for (int i = 0; i < 4; ++i) {
        for (int k = 0; k < 3; ++k) EXPECT_EQ(mesh.pointL[i].pos[k], points[i][k]) << i;
        for (int k = 0; k < 2; ++k) EXPECT_EQ(mesh.texelL[i][k], texels[i][k]) << i;
    }

    // Faces keep the surface order, the stored winding and the degenerate one.
    struct Face {
        int a, b, c;
        const char* material;
    };
    // A material is named by surface number, not by a count of surfaces with faces: the empty
    // surface 1 is passed over and the third face names shape2.
    const Face faces[] = {{0, 1, 2, "shape0"}, {3, 3, 1, "shape0"}, {2, 1, 3, "shape2"}};
    ASSERT_EQ(mesh.faces, 3u);
    for (int f = 0; f < 3; ++f) {
        EXPECT_EQ(mesh.faceL[f].points[0], faces[f].a) << f;
        EXPECT_EQ(mesh.faceL[f].points[1], faces[f].b) << f;
        EXPECT_EQ(mesh.faceL[f].points[2], faces[f].c) << f;
        EXPECT_STREQ(mesh.faceL[f].material, faces[f].material) << f;
    }

    // Every surface has its material, the one without triangles included.
    const auto list = materials(*file);
    ASSERT_EQ(list.size(), 3u);
    // The null entry stands for the shortened long name, which keeps it apart from the empty name
    // of surface 1.
    const char* textures[] = {"ship.dds", "", nullptr};
    // A map name has 64 bytes including the terminator, so 63 of the 70 characters remain.
    const std::string cut = longName.substr(0, 63);
    for (int j = 0; j < 3; ++j) {
        SCOPED_TRACE(j);
        const Lib3dsMaterial& m = *list[j];
        EXPECT_EQ(std::string(m.name), "shape" + std::to_string(j));
        expectColour(m.ambient, 1.0f);
        expectColour(m.diffuse, 1.0f);
        expectColour(m.specular, 0.5f);
        EXPECT_FALSE(m.two_sided);
        const std::string texture = textures[j] ? textures[j] : cut;
        EXPECT_EQ(std::string(m.texture1_map.name), texture);
        EXPECT_EQ(std::string(m.texture2_map.name), texture);
    }
}

// lib3ds keeps materials in name order; the faces still name their own.
TEST(ThreeDsWriter, TwelveSurfacesKeepMaterialsInNameOrder) {
    std::vector<std::vector<TriTriangle>> surfaces;
    // The first index equals the surface number, which lets the face loop below tell which surface
    // a face came from.
    for (std::uint16_t j = 0; j < 12; ++j) surfaces.push_back({{j, 0, 1}});
    TriModel model = makeModel(std::vector<TriVertex>(12, makeVertex(0, 0, 0)), surfaces);
    for (int j = 0; j < 12; ++j) model.textureNames[j] = "t" + std::to_string(j) + ".dds";
    Loaded file = writeAndLoad(model, 1.0f);
    ASSERT_TRUE(file && file->meshes);

    // Text order puts shape10 before shape2. With ten surfaces or fewer it would match numeric
    // order and the test would show nothing.
    const char* order[] = {"shape0", "shape1", "shape10", "shape11", "shape2", "shape3",
                           "shape4", "shape5", "shape6",  "shape7",  "shape8", "shape9"};
    const auto list = materials(*file);
    ASSERT_EQ(list.size(), 12u);
    for (int k = 0; k < 12; ++k) {
        EXPECT_STREQ(list[k]->name, order[k]);
        // Cuts off "shape", so shape10 must carry t10.dds: the texture has to move with its
        // material.
        const std::string number = std::string(order[k]).substr(5);
        EXPECT_EQ(std::string(list[k]->texture1_map.name), "t" + number + ".dds");
    }
    const Lib3dsMesh& mesh = *file->meshes;
    ASSERT_EQ(mesh.faces, 12u);
    // Face 2 still names shape2, although that material is fifth in the list.
    for (int f = 0; f < 12; ++f) {
        EXPECT_EQ(mesh.faceL[f].points[0], f);
        EXPECT_EQ(std::string(mesh.faceL[f].material), "shape" + std::to_string(f));
    }
}

// Counts are 16-bit in a .3ds file: 65,535 still fits, one more is refused
// before anything is written.
TEST(ThreeDsWriter, CountsBeyondSixteenBitsAreRefusedAndWriteNothing) {
    const TriVertex v = makeVertex(0, 0, 0);
    struct Case {
        const char* name;
        std::size_t vertices;
        std::size_t triangles;
        const char* message;  // empty: written
    };
    const Case cases[] = {
        {"65535 triangles", 3, 65535, ""},
        {"65536 triangles", 3, 65536, "too many triangles for a .3ds file: 65536 (at most 65535)"},
        {"65536 vertices", 65536, 1, "too many vertices for a .3ds file: 65536 (at most 65535)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TriModel model = makeModel(std::vector<TriVertex>(c.vertices, v),
                                   {std::vector<TriTriangle>(c.triangles, TriTriangle{{0, 1, 2}})});
        test::TempDir dir;
        Status status = model.export3ds(1.0f, "model", dir.folder());
        if (*c.message == '\0') {
            EXPECT_TRUE(status.ok()) << status.message();
            Loaded file(lib3ds_file_load((dir.folder() + "model.3ds").c_str()));
            // A failure here ends the whole test, so later cases don't run.
            ASSERT_TRUE(file && file->meshes);
            EXPECT_EQ(file->meshes->faces, c.triangles);
        } else {
            EXPECT_FALSE(status.ok());
            EXPECT_EQ(status.message(), c.message);
            // Even a partly written file, whatever its name, would fail this.
            EXPECT_TRUE(dir.isEmpty());
        }
    }
}

}  // namespace
}  // namespace vestrel
