/*
 * Checks the text of exported .x files: the fixed template header, line endings, number format,
 * list separators and the order of the mesh sections. Each test builds a small model, exports it
 * to a temporary folder and reads the file back as one string. The header is checked once by
 * itself; the other tests cut it off and compare only the mesh data. Expected text is put together
 * with plain line feeds and converted just before comparing.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/ModelFixtures.h"
#include "model/TriModel.h"

namespace vestrel {
namespace {

using test::makeModel;
using test::makeVertex;

// Expected texts are written with '\n'; the file has CR LF everywhere.
std::string crlf(const std::string& text) {
    // The input must have bare LFs only; a CR already in front of one would be doubled.
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

std::string exportToString(const TriModel& model, float scale) {
    test::TempDir dir;
    Status status = model.exportX(scale, "model", dir.folder());
    // EXPECT and not ASSERT: gtest's ASSERT macros return without a value, which a function
    // returning a string cannot do.
    EXPECT_TRUE(status.ok()) << status.message();
    return test::readText(dir.folder() + "model.x");
}

// The file from just after the template header ("Mesh {" and its line break).
std::string body(const std::string& file) {
    // The empty lines in front tell the data object from the Mesh template. If they are not found,
    // the whole file is returned, so the caller's comparison fails with the full text to look at.
    const std::string end = "\r\n\r\n\r\nMesh {\r\n";
    const std::size_t at = file.find(end);
    EXPECT_NE(at, std::string::npos);
    return at == std::string::npos ? file : file.substr(at + end.size());
}

const std::string kMaterialHead =
    "  Material {\n"
    "   1.000000;1.000000;1.000000;1.000000;;\n"
    "   256.000000;\n"
    "   1.000000;1.000000;1.000000;;\n"
    "   0.000000;0.000000;0.000000;;\n"
    "\n"
    "   TextureFilename {\n";

// The name goes in verbatim: backslashes are not doubled, and an empty name still gives a complete
// block with "" in it. The result has bare LFs and must go through crlf.
std::string material(const std::string& texture) {
    return kMaterialHead + "    \"" + texture + "\";\n   }\n  }\n";
}

TEST(XWriter, TemplateHeaderIs1493CharactersAndEveryLineEndsWithCrLf) {
    const std::string file = exportToString(makeModel({makeVertex(0, 0, 0)}, {}), 1.0f);
    const std::string headerEnd = "\r\nMesh {\r\n";  // the data object, not its template
    const std::size_t at = file.find(headerEnd);
    ASSERT_NE(at, std::string::npos);
    const std::string header = file.substr(0, at + headerEnd.size());
    std::size_t lineBreaks = 0;
    for (char c : header) lineBreaks += c == '\n';
    EXPECT_EQ(header.size() - lineBreaks, 1493u);  // each CR LF counted once

    // rfind from position 0 can match only at the start, so this tests a prefix.
    EXPECT_EQ(file.rfind("xof 0303txt 0032\r\ntemplate Vector {\r\n"
                         " <3d82ab5e-62da-11cf-ab39-0020af71e433>\r\n FLOAT x;\r\n",
                         0),
              0u);
    EXPECT_NE(header.find(" [Material <3d82ab4d-62da-11cf-ab39-0020af71e433>]\r\n}\r\n\r\n"
                          "template TextureFilename {\r\n"),
              std::string::npos);
    EXPECT_TRUE(header.ends_with(" STRING filename;\r\n}\r\n\r\n\r\nMesh {\r\n"));
    EXPECT_EQ(file.substr(header.size(), 4), "\r\n1;");  // step 1's empty line

    // No bare LF and no bare CR anywhere; the last byte is the closing brace.
    for (std::size_t i = 0; i < file.size(); ++i) {
        const bool lf = file[i] == '\n', cr = file[i] == '\r';
        EXPECT_TRUE(!lf || (i > 0 && file[i - 1] == '\r')) << "LF at " << i;
        EXPECT_TRUE(!cr || (i + 1 < file.size() && file[i + 1] == '\n')) << "CR at " << i;
    }
    EXPECT_TRUE(file.ends_with(" }\r\n}"));
}

// The worked lines: one surface with (0,1,2) and (2,1,3), scale 0.5. The
// vertex (1.5, -2, 0.25) scales to z 0.125: every coordinate is multiplied.
TEST(XWriter, OneSurfaceModelIsWrittenByteForByte) {
    // The arguments are position, texture coordinates, then normal. Only positions are scaled: the
    // first vertex keeps its normal (0, 2, 0), not brought to length 1, and its coordinates
    // (0.125, 1).
    TriModel model = makeModel(
        {makeVertex(1.5f, -2, 0.25f, 0.125f, 1, 0, 2, 0), makeVertex(1, 0, 0, 0, 0, 0, 0, -1),
         makeVertex(0, 1, 0, 1, 0, 1, 0, 0), makeVertex(1, 1, -1, -0.5f, 0.75f, 0, -1, 0)},
        {{{0, 1, 2}, {2, 1, 3}}});
    model.textureNames = {"ship.dds"};
    const std::string expected = crlf(
        "4;\n"
        " 0.750000;-1.000000;0.125000;,\n"
        " 0.500000;0.000000;0.000000;,\n"
        " 0.000000;0.500000;0.000000;,\n"
        " 0.500000;0.500000;-0.500000;;\n"
        "2;\n"
        " 3;0,1,2;,\n"
        " 3;2,1,3;;\n"
        " MeshNormals {\n"
        "  4;\n"
        "  0.000000;2.000000;0.000000;,\n"
        "  0.000000;0.000000;-1.000000;,\n"
        "  1.000000;0.000000;0.000000;,\n"
        "  0.000000;-1.000000;0.000000;;\n"
        "2;\n"
        " 3;0,1,2;,\n"
        " 3;2,1,3;;\n"
        "}\n"
        "\n"
        " MeshTextureCoords {\n"
        "  4;\n"
        "0.125000; 1.000000;,\n"
        "0.000000; 0.000000;,\n"
        "1.000000; 0.000000;,\n"
        "-0.500000; 0.750000;;\n"
        "}\n"
        "\n"
        "MeshMaterialList {\n"
        "1;\n"
        "2;\n"
        "0,\n"
        "0;\n" +
        material("ship.dds") + " }\n}");
    EXPECT_EQ(body(exportToString(model, 0.5f)), "\r\n" + expected);
}

// Face lists and face materials over several surfaces: only the very last
// element of each list is closed differently.
TEST(XWriter, FacesAndMaterialsFollowTheSurfaces) {
    struct Case {
        const char* name;
        std::vector<std::vector<TriTriangle>> surfaces;
        std::vector<std::string> textures;
        // Both texts start with their counts. faceMaterials gives the number of materials, the
        // number of faces, then one surface index per face.
        std::string faces;
        std::string faceMaterials;
    };
    // An empty surface keeps its material slot: in the second case the faces get 0 and 2, not 0
    // and 1. In the third, the lists close at the last face although another surface follows.
    const Case cases[] = {
        {"two surfaces",
         {{{0, 1, 2}, {2, 1, 3}}, {{3, 2, 0}}},
         {"a.dds", "b.dds"},
         "3;\n 3;0,1,2;,\n 3;2,1,3;,\n 3;3,2,0;;\n",
         "2;\n3;\n0,\n0,\n1;\n"},
        {"surface without triangles",
         {{{0, 1, 2}}, {}, {{1, 2, 3}}},
         {"a.dds", "", "c:\\my textures\\c 1.dds"},
         "2;\n 3;0,1,2;,\n 3;1,2,3;;\n",
         "3;\n2;\n0,\n2;\n"},
        {"last surface without triangles",
         {{{0, 1, 2}}, {}},
         {"a.dds", "b.dds"},
         "1;\n 3;0,1,2;;\n",
         "2;\n1;\n0;\n"},
        {"degenerate triangles kept",
         {{{4, 4, 7}, {0, 1, 2}}, {{1, 1, 1}}},
         {"", ""},
         "3;\n 3;4,4,7;,\n 3;0,1,2;,\n 3;1,1,1;;\n",
         "2;\n3;\n0,\n0,\n1;\n"},
    };
    // Eight, because the degenerate case uses index 7. All are alike, so the line that ends the
    // position and normal lists is the same in every case.
    std::vector<TriVertex> vertices(8, makeVertex(0, 0, 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TriModel model = makeModel(vertices, c.surfaces);
        model.textureNames = c.textures;
        const std::string file = body(exportToString(model, 1.0f));
        const std::string faces = crlf(c.faces);
        const std::string facesAndNormals =
            crlf(" 0.000000;0.000000;0.000000;;\n") + faces + crlf(" MeshNormals {\n");
        EXPECT_NE(file.find(facesAndNormals), std::string::npos);
        // The same face list must appear a second time, after the normals and closed by a brace.
        EXPECT_NE(file.find(crlf("  0.000000;1.000000;0.000000;;\n") + faces + crlf("}\n")),
                  std::string::npos);
        std::string materials;
        for (const std::string& texture : c.textures) materials += material(texture);
        EXPECT_TRUE(
            file.ends_with(crlf("MeshMaterialList {\n" + c.faceMaterials + materials + " }\n}")));
    }
}

// One vertex closes all three vertex lists at once; positions are rounded to
// a float before formatting (1e6 * 0.1 in double would read 100000.001490).
TEST(XWriter, SingleVertexWithoutTriangles) {
    // The float nearest 0.1 is slightly larger; the product 100000.00149 rounds to 100000 because
    // floats there are 1/128 apart. The single surface has no triangles, so each face count is 0
    // with nothing after it, yet its material is still written.
    TriModel model = makeModel({makeVertex(1000000.0f, -2, 0.25f, 0.5f, 0.25f)}, {{}});
    const std::string expected = crlf(
        "\n1;\n"
        " 100000.000000;-0.200000;0.025000;;\n"
        "0;\n"
        " MeshNormals {\n"
        "  1;\n"
        "  0.000000;1.000000;0.000000;;\n"
        "0;\n"
        "}\n\n"
        " MeshTextureCoords {\n"
        "  1;\n"
        "0.500000; 0.250000;;\n"
        "}\n\n"
        "MeshMaterialList {\n"
        "1;\n"
        "0;\n" +
        material("") + " }\n}");
    EXPECT_EQ(body(exportToString(model, 0.1f)), expected);
}

}  // namespace
}  // namespace vestrel
