/*
 * Builds small models in memory, exports each one as an OBJ file with its MTL into a temporary
 * folder, and compares both files byte for byte with text spelled out in a table. A model comes
 * either from a built stream that the real loader reads, or from fields filled in directly where
 * the case needs indices or counts that no vertices back up. A last test blocks one of the two
 * output files and checks that the other is still written whole and that the error names only the
 * blocked one.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "support/TriBuilder.h"
#include "model/TriModel.h"
#include "support/ArchiveBuilder.h"

namespace vestrel {
namespace {

using test::TriBuilder;

using test::TempDir;

// Sends the built bytes through the real loader, then puts the given texture names in place of the
// loader's. The check is an EXPECT because gtest's ASSERT macros return without a value and so do
// not compile in a function that returns a model.
TriModel loaded(const TriBuilder& b, std::vector<std::string> textures = {}) {
    TriModel m;
    EXPECT_TRUE(m.loadFromStream(b.build()));
    // An empty list means "keep the loader's names", so it cannot be used to clear them.
    if (!textures.empty())
        m.textureNames = std::move(textures);
    return m;
}

// A model without vertices whose one list surface holds these triangles.
TriModel facesOnly(std::vector<TriTriangle> triangles, std::uint32_t primitiveCount) {
    TriModel m;
    m.header.vertexSize = 32;
    m.header.surfaceCount = 1;
    // The count is passed apart from the triangles, so a case can make it smaller than the list.
    m.surfaces = {TriSurface{4, {}, primitiveCount}};
    m.surfaceTriangles = {TriangleList(triangles.begin(), triangles.end())};
    m.textureNames = {""};
    m.triangleTotal = primitiveCount;
    return m;
}

std::string material(int j, const std::string& texture) {
    // An empty texture still gets its map_Kd line, which then ends in the space after the keyword.
    return "newmtl shape" + std::to_string(j) +
           "\r\nKa 0.5 0.5 0.5\r\nKd 1 1 1\r\nKs 1 1 1\r\nillum 7\r\nNs 256\r\nmap_Kd " + texture +
           "\r\n";
}

// Three vertices, four surfaces: a textured list, an empty list, a strip
// that loses its degenerate second triangle, a list with a degenerate one.
TriModel tinyModel() {
    TriBuilder b;
    // The numbers exercise the formatting at scale 0.5: 2469134 becomes 1234567 and prints with
    // six digits as 1.23457e+06, 2e-5 becomes 1e-05, and -0.0 keeps its sign. Only positions are
    // scaled; the normal's 1e-5 prints as it is.
    b.vertices = {{{1.5f, -2, 0.25f}, {0, 1, 0}, {0.125f, 1}},
                  {{-0.0f, 2e-5f, 2469134}, {-0.5f, 0, 1e-5f}, {0, -0.75f}},
                  {{3, 4, 5}, {0, 0, 1}, {1, 1}}};
    // The strip 2, 1, 0, 1 holds the triangles (2, 1, 0) and (1, 0, 1). The second uses vertex 1
    // twice and is dropped, which leaves the single face 3 2 1 in OBJ's numbering from 1.
    b.surfaces = {TriBuilder::list({0, 1, 2}), TriBuilder::list({}),
                  TriBuilder::strip({2, 1, 0, 1}), TriBuilder::list({0, 1, 2, 1, 1, 2})};
    return loaded(b, {"tex dir/a b.dds", "", "plain.dds", ""});
}

// One table row. The model is a function so that it is built inside the running test, where a
// failed load is reported under that row's name.
struct ObjCase {
    const char* name;
    std::function<TriModel()> model;
    float scale;
    std::string obj;
    std::string mtl;
};
// gtest finds this overload by argument type and prints the row's name instead of a dump of the
// struct's bytes.
void PrintTo(const ObjCase& c, std::ostream* os) {
    *os << c.name;
}

class ObjWriterOutput : public ::testing::TestWithParam<ObjCase> {};

TEST_P(ObjWriterOutput, WritesExactBytes) {
    const ObjCase& c = GetParam();
    TempDir dir;
    Status s = c.model().exportObj(c.scale, "m", dir.folder());
    EXPECT_TRUE(s.ok()) << s.message();
    // The folder and the file name are joined without a separator, so folder() has to end in one.
    EXPECT_EQ(test::readText(dir.folder() + "m.obj"), c.obj);
    EXPECT_EQ(test::readText(dir.folder() + "m.mtl"), c.mtl);
}

// Every expected OBJ starts with this. The library name follows from the base name "m" passed to
// exportObj, so the two must change together.
const std::string kHead = "mtllib m.mtl\r\ng shape\r\n";

// The lambda at the end turns each row's name into part of the test's name, so names must be
// unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, ObjWriterOutput,
    ::testing::Values(ObjCase{"TinyModel", tinyModel, 0.5f,
                              kHead + "v 0.75 -1 0.125\r\n"
                                      "v -0 1e-05 1.23457e+06\r\n"
                                      "v 1.5 2 2.5\r\n"
                                      "vt 0.125 1\r\n"
                                      "vt 0 -0.75\r\n"
                                      "vt 1 1\r\n"
                                      "vn 0 1 0\r\n"
                                      "vn -0.5 0 1e-05\r\n"
                                      "vn 0 0 1\r\n"
                                      "usemtl shape0\r\n"
                                      "f 1/1/1 2/2/2 3/3/3\r\n"
                                      "usemtl shape1\r\n"
                                      "usemtl shape2\r\n"
                                      "f 3/3/3 2/2/2 1/1/1\r\n"
                                      "usemtl shape3\r\n"
                                      "f 1/1/1 2/2/2 3/3/3\r\n",
                              material(0, "tex dir/a b.dds") + material(1, "") +
                                  material(2, "plain.dds") + material(3, "")},
                      ObjCase{"NoSurfacesGivesEmptyMaterialFile",
                              [] {
                                  TriBuilder b;
                                  b.vertices = {{{1, 2, 3}, {0, 0, 1}, {0, 0}}};
                                  return loaded(b);
                              },
                              1.0f, kHead + "v 1 2 3\r\nvt 0 0\r\nvn 0 0 1\r\n", ""},
                      ObjCase{"NoVertices", [] { return loaded(TriBuilder{}); }, 1.0f, kHead, ""},
                      ObjCase{"AllDegenerateSurfaceKeepsItsMaterial",
                              [] {
                                  // Each triangle names one vertex twice, side by side in the
                                  // first and at both ends in the other two. All three are
                                  // dropped, yet the usemtl line and the material stay.
                                  return facesOnly({{{0, 0, 1}}, {{2, 1, 2}}, {{3, 4, 3}}}, 3);
                              },
                              1.0f, kHead + "usemtl shape0\r\n", material(0, "")},
                      ObjCase{"LargestIndex",
                              [] {
                                  // 65535 is the largest 16-bit index. OBJ counts from 1, so it is
                                  // written as 65536, which no longer fits in 16 bits: the
                                  // addition has to be done in a wider type.
                                  return facesOnly({{{0, 65535, 1}}}, 1);
                              },
                              1.0f, kHead + "usemtl shape0\r\nf 1/1/1 65536/65536/65536 2/2/2\r\n",
                              material(0, "")},
                      ObjCase{"OnlyPrimitiveCountTriangles",
                              [] {
                                  // Two triangles are stored but the count is 1, so (3, 4, 5) must
                                  // not appear.
                                  return facesOnly({{{0, 1, 2}}, {{3, 4, 5}}}, 1);
                              },
                              1.0f, kHead + "usemtl shape0\r\nf 1/1/1 2/2/2 3/3/3\r\n",
                              material(0, "")},
                      // In double precision the first product would print as 0.0574503.
                      ObjCase{"ProductRoundedToFloat",
                              [] {
                                  TriBuilder b;
                                  // Only x tells float from double here: 20 and -3 print as 1 and
                                  // -0.15 either way.
                                  b.vertices = {{{1.14900696f, 20, -3}, {0, 0, 1}, {0, 0}}};
                                  return loaded(b);
                              },
                              0.05f, kHead + "v 0.0574504 1 -0.15\r\nvt 0 0\r\nvn 0 0 1\r\n", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ObjWriter, OneUnwritableFileStillWritesTheOther) {
    TempDir good, bad;
    TriModel m = tinyModel();
    // The same model under the same base name gives the reference bytes for the comparison at the
    // end.
    ASSERT_TRUE(m.exportObj(0.5f, "m", good.folder()).ok());
    std::filesystem::create_directory(bad.folder() + "m.mtl");  // cannot be opened as a file

    Status s = m.exportObj(0.5f, "m", bad.folder());
    EXPECT_FALSE(s.ok());
    EXPECT_NE(s.message().find("m.mtl"), std::string::npos) << s.message();
    EXPECT_EQ(s.message().find("m.obj"), std::string::npos) << s.message();
    EXPECT_EQ(test::readText(bad.folder() + "m.obj"), test::readText(good.folder() + "m.obj"));
}

}  // namespace
}  // namespace vestrel
