// Importing .glb, .gltf and .obj models into .tri: round trips through our
// own exporters, files written by another tool, and hostile inputs.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "archive/ArchiveSet.h"
#include "export/GltfWriter.h"
#include "util/TinyGltf.h"
#include "model/ModelImport.h"
#include "support/ArchiveBuilder.h"
#include "support/GltfValidator.h"
#include "support/Required.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"
#include "util/ByteWriter.h"

namespace vestrel {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using Bytes = std::vector<std::uint8_t>;

// A triangle by the values of its corners.
using Corner = std::array<float, 8>;  // position, normal, uv
using Face = std::array<Corner, 3>;

// Each surface's triangles by value, degenerate ones left out (the exporters
// drop them), surfaces without any left out (glTF has no empty primitive).
std::vector<std::vector<Face>> facesOf(const TriModel& m) {
    std::vector<std::vector<Face>> surfaces;
    for (std::size_t j = 0; j < m.surfaces.size(); ++j) {
        std::vector<Face> faces;
        for (std::uint32_t t = 0; t < m.surfaces[j].primitiveCount; ++t) {
            const std::uint16_t* idx = m.surfaceTriangles[j][t].index;
            if (idx[0] == idx[1] || idx[1] == idx[2] || idx[0] == idx[2])
                continue;
            Face f;
            for (int k = 0; k < 3; ++k) {
                TriVertex v = m.vertex(idx[k]);
                f[std::size_t(k)] = {v.position[0], v.position[1], v.position[2], v.normal[0],
                                     v.normal[1],   v.normal[2],   v.uv[0],       v.uv[1]};
            }
            faces.push_back(f);
        }
        if (!faces.empty())
            surfaces.push_back(std::move(faces));
    }
    return surfaces;
}

// Equal within tolerance (relative to the value's size, at least absolute).
void expectSameFaces(const TriModel& a, const TriModel& b, float tolerance,
                     const std::string& what) {
    auto fa = facesOf(a), fb = facesOf(b);
    ASSERT_EQ(fa.size(), fb.size()) << what;
    for (std::size_t j = 0; j < fa.size(); ++j) {
        ASSERT_EQ(fa[j].size(), fb[j].size()) << what << " surface " << j;
        for (std::size_t t = 0; t < fa[j].size(); ++t) {
            for (int k = 0; k < 3; ++k) {
                for (int c = 0; c < 8; ++c) {
                    const float x = fa[j][t][k][c], y = fb[j][t][k][c];
                    ASSERT_LE(std::fabs(x - y), tolerance * std::max(1.0f, std::fabs(x)))
                        << what << " surface " << j << " triangle " << t << " corner " << k
                        << " value " << c;
                }
            }
        }
    }
}

// The imported model as Vestrel loads it from the .tri bytes.
TriModel reloaded(const TriModel& imported) {
    TriModel m;
    EXPECT_TRUE(m.loadFromStream(triFileBytes(imported)));
    return m;
}

TriModel importedFile(const std::string& path, const ImportOptions& options = {}) {
    TriModel m;
    Status s = importModelFile(path, options, m);
    EXPECT_TRUE(s) << s.message();
    return reloaded(m);
}

// A reader of side files that has only name, holding text.
ModelFileReader oneFile(const std::string& name, const std::string& text) {
    return [name, text](const std::string& asked, Bytes& bytes) {
        if (asked != name)
            return Status::failure("missing");
        bytes = test::bytesOf(text);
        return Status();
    };
}

TEST(ModelImport, EveryDemoModelComesBackFromGlbAndObjWithTheSameTriangles) {
    ArchiveSet demo;
    demo.openFolder(test::demoGameDir());
    TempDir dir;
    int models = 0;
    for (const ArchiveEntry& entry : demo.entries()) {
        if (!entry.path.ends_with(".tri"))
            continue;
        ++models;
        TriModel original;
        ASSERT_TRUE(original.loadFromEntry(entry)) << entry.path;
        ASSERT_TRUE(exportGltf(original, 1.0f, "m", dir.folder(), {}, true));
        ASSERT_TRUE(original.exportObj(1.0f, "m", dir.folder()));

        const TriModel fromGlb = importedFile(dir / "m.glb");
        expectSameFaces(original, fromGlb, 0, entry.path + " via .glb");
        EXPECT_EQ(fromGlb.vertexCount(), original.vertexCount()) << entry.path;
        // The OBJ text holds six significant digits.
        expectSameFaces(original, importedFile(dir / "m.obj"), 1e-5f, entry.path + " via .obj");
    }
    EXPECT_EQ(models, 3);
}

TEST(ModelImport, HeaderValuesComeFromTheOptionsAndBoundsFromThePositions) {
    const std::string obj = "v 1 2 3\nv -4 5 0.5\nv 0 -1 9\nf 1 2 3\n";
    ImportOptions options;
    options.versionMajor = 1;
    options.versionMinor = 0;
    options.vertexSize = 48;
    options.scale = 0.5f;
    TriModel m;
    ASSERT_TRUE(importObj(test::bytesOf(obj), {}, options, m));
    m = reloaded(m);
    EXPECT_EQ(m.header.versionMajor, 1);
    EXPECT_EQ(m.header.versionMinor, 0);
    ASSERT_EQ(m.vertexSize(), 48u);
    EXPECT_EQ(m.surfaces[0].primitiveType, 4u);
    for (std::size_t i = 0; i < 3; ++i) {
        for (std::size_t b = 32; b < 48; ++b) EXPECT_EQ(m.vertexData[i * 48 + b], 0) << i;
    }
    const float low[3] = {-2, -0.5f, 0.25f}, high[3] = {0.5f, 2.5f, 4.5f};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(float(m.header.boundsMin[k]), low[k]);  // packed: read, never bound
        EXPECT_EQ(float(m.header.boundsMax[k]), high[k]);
    }
}

TEST(ModelImport, ObjFacesGroupsNormalsAndTextures) {
    const std::string obj =
        "mtllib lib.mtl\n"
        "v 0 0 0\nv 2 0 0\nv 2 2 0\nv 0 2 0\nv 0 0 -1\n"
        "vt 0.25 0.75\n"
        "vn 0 0 1\n"
        "f 1 2 3\n"  // before any material: a surface of its own
        "usemtl wood\n"
        "f -5/1/1 -4/1/1 -3/1/1 -2/1/1\n"  // a quad, relative numbers: two triangles
        "usemtl stone\n"
        "f 1//1 3//1 4//1\n"
        "usemtl wood\n"
        "f 1 5 2\r\n";  // back to wood; CR LF
    const std::string mtl = "newmtl wood\nmap_Kd planks.dds\nnewmtl stone\nKd 1 1 1\n";
    const ModelFileReader reader = oneFile("lib.mtl", mtl);
    TriModel m;
    ASSERT_TRUE(importObj(test::bytesOf(obj), reader, {}, m));
    ASSERT_EQ(m.surfaces.size(), 3u);
    EXPECT_EQ(m.surfaces[0].primitiveCount, 1u);
    EXPECT_EQ(m.surfaces[1].primitiveCount, 3u);  // wood, both times
    EXPECT_EQ(m.surfaces[2].primitiveCount, 1u);
    EXPECT_EQ(m.textureNames, (std::vector<std::string>{"", "planks.dds", ""}));
    // The fan around the first corner.
    const TriTriangle& second = m.surfaceTriangles[1][1];
    EXPECT_EQ(m.vertex(second.index[0]).position[0], 0);
    EXPECT_EQ(m.vertex(second.index[2]).position[1], 2);
    // (1, 3, 4) with its normal given and (1, 3, 4) without are different vertices.
    // A vertex without a normal gets its faces' normal: the first triangle
    // lies in z = 0, counter-clockwise seen from +z.
    const TriVertex first = m.vertex(m.surfaceTriangles[0][0].index[2]);
    EXPECT_FLOAT_EQ(first.normal[2], 1.0f);
    // Vertex 2 without normal is shared by (1 2 3) and (1 5 2): area-weighted,
    // so the two faces' normals (0,0,1) with area 2 and (0,-1,0) with area 1
    // give (0, -1, 2) / sqrt(5).
    const TriVertex shared = m.vertex(m.surfaceTriangles[1][2].index[2]);
    EXPECT_NEAR(shared.normal[1], -1 / std::sqrt(5.0f), 1e-6);
    EXPECT_NEAR(shared.normal[2], 2 / std::sqrt(5.0f), 1e-6);
    EXPECT_EQ(m.vertex(m.surfaceTriangles[1][0].index[0]).uv[0], 0.25f);
}

TEST(ModelImport, RefusedObjFilesSayWhyAndLeaveTheModel) {
    std::string many;
    for (int i = 0; i < 65537; ++i) many += "v " + std::to_string(i) + " 0 0\n";
    for (int i = 1; i + 2 <= 65537; i += 3)
        many += "f " + std::to_string(i) + " " + std::to_string(i + 1) + " " +
                std::to_string(i + 2) + "\n";
    many += "f 65535 65536 65537\n";
    std::string listed;
    for (int i = 0; i <= 4 * 65536; ++i) listed += "v 0 0 0\n";
    // One polygon of 4,194,307 corners: one triangle past the limit.
    std::string polygon = "v 0 0 0\nf";
    for (std::size_t i = 0; i < kMaxImportTriangles + 3; ++i) polygon += " 1";
    struct Case {
        const char* what;
        std::string obj;
        const char* says;
    };
    const Case cases[] = {
        {"a line", "v 0 0 0\nv 1 0 0\nl 1 2\n", "lines"},
        {"a point", "v 0 0 0\np 1\n", "points"},
        {"a number past the last vertex", "v 0 0 0\nf 1 2 3\n", "refers to"},
        {"vertex zero", "v 0 0 0\nf 0 1 1\n", "not a vertex number"},
        {"a face of two corners", "v 0 0 0\nv 1 0 0\nf 1 2\n", "three corners"},
        {"not finite", "v nan 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", "not finite"},
        {"huge", "v 1e39 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", "not a number"},
        {"not a number", "v 1 zero 0\n", "not a number"},
        {"too many vertices, counted while reading", many,
         "line 87383: the model has more "
         "than 65536 vertices"},
        {"too many v lines", listed, "more than 262144 v lines"},
        {"too many triangles", polygon, "more than 4194304 triangles"},
        {"an empty file", "", "no faces"},
        {"bytes that are no OBJ", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "no faces"},
        {"vertices only", "v 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl wood\n", "no faces"},
    };
    for (const Case& c : cases) {
        TriModel m;
        m.header.vertexCount = 7;
        Status s = importObj(test::bytesOf(c.obj), {}, {}, m);
        EXPECT_FALSE(s) << c.what;
        EXPECT_NE(s.message().find(c.says), std::string::npos) << c.what << ": " << s.message();
        EXPECT_EQ(std::uint32_t(m.header.vertexCount), 7u) << c.what;
    }
}

// Texture coordinates without normals ("f 1/1 2/2 3/3") leave the normals to
// be computed (taken as given they would be zero: a black model); a texture
// name keeps its spaces.
TEST(ModelImport, ObjTextureCoordinatesWithoutNormalsAndATextureNameWithSpaces) {
    const std::string obj =
        "mtllib my lib.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\n"
        "usemtl old wood\nf 1/1 2/2 3/3\n";
    const std::string mtl = "newmtl old wood\nmap_Kd  old planks.dds \n";
    const ModelFileReader reader = oneFile("my lib.mtl", mtl);
    TriModel m;
    ASSERT_TRUE(importObj(test::bytesOf(obj), reader, {}, m));
    EXPECT_EQ(m.textureNames, std::vector<std::string>{"old planks.dds"});
    for (std::uint16_t i : m.surfaceTriangles[0][0].index) {
        const TriVertex v = m.vertex(i);
        EXPECT_EQ(v.normal[0], 0);
        EXPECT_EQ(v.normal[1], 0);
        EXPECT_EQ(v.normal[2], 1);
        EXPECT_EQ(v.uv[0], v.position[0]);
        EXPECT_EQ(v.uv[1], v.position[1]);
    }
}

// "mtllib" repeated 100,000 times read the library each time; now each name
// once. One that cannot be read is a warning naming it and why.
TEST(ModelImport, EachMaterialLibraryIsReadOnceAndAnUnreadableOneIsAWarning) {
    std::string obj = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
    for (int i = 0; i < 1000; ++i) obj += "mtllib lib.mtl\nmtllib gone.mtl\n";
    obj += "usemtl wood\nf 1 2 3\n";
    std::map<std::string, int> reads;
    ModelFileReader reader = [&](const std::string& name, Bytes& bytes) {
        ++reads[name];
        if (name != "lib.mtl")
            return Status::failure("no such file");
        bytes = test::bytesOf("newmtl wood\nmap_Kd wood.dds\n");
        return Status();
    };
    TriModel m;
    ImportWarnings warnings;
    ASSERT_TRUE(importObj(test::bytesOf(obj), reader, {}, m, &warnings));
    EXPECT_EQ(reads, (std::map<std::string, int>{{"gone.mtl", 1}, {"lib.mtl", 1}}));
    EXPECT_EQ(m.textureNames, std::vector<std::string>{"wood.dds"});
    EXPECT_EQ(warnings, ImportWarnings{"the material library gone.mtl is not read (no such "
                                       "file); its materials get no texture"});
}

// A glTF file of one mesh (by default one triangle) per node instance, for
// the transform and refusal cases: accessor 0 the positions, 1 the indices,
// 2 the normals when given.
struct GltfScene {
    tinygltf::Model model;

    explicit GltfScene(const std::vector<float>& positions = {0, 0, 0, 1, 0, 0, 0, 1, 0},
                       const std::vector<std::uint16_t>& indices = {0, 1, 2},
                       const std::vector<float>& normals = {}) {
        const std::size_t p = positions.size() * 4, i = indices.size() * 2, n = normals.size() * 4;
        tinygltf::Buffer buffer;
        buffer.data.resize(p + i + n);
        std::memcpy(buffer.data.data(), positions.data(), p);
        std::memcpy(buffer.data.data() + p, indices.data(), i);
        if (n != 0)
            std::memcpy(buffer.data.data() + p + i, normals.data(), n);
        model.buffers.push_back(buffer);
        model.bufferViews.push_back(view(0, p));
        model.bufferViews.push_back(view(p, i));
        model.accessors.push_back(
            accessor(0, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, positions.size() / 3));
        model.accessors.push_back(accessor(1, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT,
                                           TINYGLTF_TYPE_SCALAR, indices.size()));
        tinygltf::Primitive primitive;
        primitive.attributes["POSITION"] = 0;
        primitive.indices = 1;
        primitive.mode = TINYGLTF_MODE_TRIANGLES;
        if (n != 0) {
            model.bufferViews.push_back(view(p + i, n));
            model.accessors.push_back(
                accessor(2, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, normals.size() / 3));
            primitive.attributes["NORMAL"] = 2;
        }
        tinygltf::Mesh mesh;
        mesh.primitives.push_back(primitive);
        model.meshes.push_back(mesh);
        tinygltf::Node node;
        node.mesh = 0;
        model.nodes.push_back(node);
        model.scenes.push_back({});
        model.scenes[0].nodes = {0};
        model.defaultScene = 0;
    }
    static tinygltf::BufferView view(std::size_t offset, std::size_t length) {
        tinygltf::BufferView v;
        v.buffer = 0;
        v.byteOffset = offset;
        v.byteLength = length;
        return v;
    }
    static tinygltf::Accessor accessor(int view, int component, int type, std::size_t count) {
        tinygltf::Accessor a;
        a.bufferView = view;
        a.componentType = component;
        a.type = type;
        a.count = count;
        return a;
    }
    // As a .gltf text with its buffer embedded.
    Bytes text() const {
        std::ostringstream out;
        tinygltf::TinyGLTF writer;
        writer.WriteGltfSceneToStream(&model, out, false, false);
        const std::string s = out.str();
        return {s.begin(), s.end()};
    }
};

TEST(ModelImport, GltfNodeTransformsAreAppliedAndAMirrorKeepsTheWinding) {
    GltfScene scene;
    tinygltf::Node parent;
    parent.translation = {10, 0, 0};
    parent.children = {0};
    scene.model.nodes[0].scale = {-2, 2, 2};  // a mirror
    scene.model.nodes.push_back(parent);
    tinygltf::Node second;  // the mesh again, untransformed
    second.mesh = 0;
    scene.model.nodes.push_back(second);
    scene.model.scenes[0].nodes = {1, 2};

    TriModel m;
    Status s = importGltf(scene.text(), false, {}, {}, m);
    ASSERT_TRUE(s) << s.message();
    ASSERT_EQ(m.surfaces.size(), 2u);
    EXPECT_EQ(m.vertexCount(), 6u);  // two instances do not share vertices
    const TriTriangle& t = m.surfaceTriangles[0][0];
    const TriVertex a = m.vertex(t.index[0]), b = m.vertex(t.index[1]), c = m.vertex(t.index[2]);
    EXPECT_EQ(a.position[0], 10);  // (0,0,0) scaled, then moved
    // The winding turned back: the computed normal still faces +z.
    EXPECT_EQ(b.position[1], 2);
    EXPECT_EQ(c.position[0], 8);
    EXPECT_FLOAT_EQ(a.normal[2], 1);
    const TriVertex plain = m.vertex(m.surfaceTriangles[1][0].index[1]);
    EXPECT_EQ(plain.position[0], 1);
    EXPECT_FLOAT_EQ(plain.normal[2], 1);
}

TEST(ModelImport, RefusedGltfFilesSayWhy) {
    struct Case {
        const char* what;
        void (*change)(tinygltf::Model&);
        const char* says;
    };
    const Case cases[] = {
        {"points", [](tinygltf::Model& m) { m.meshes[0].primitives[0].mode = 0; }, "points"},
        {"lines", [](tinygltf::Model& m) { m.meshes[0].primitives[0].mode = 1; }, "lines"},
        {"count past the buffer", [](tinygltf::Model& m) { m.accessors[0].count = 4; }, "outside"},
        {"index past the last vertex", [](tinygltf::Model& m) { m.buffers[0].data[36] = 3; },
         "past the last vertex"},
        {"sparse", [](tinygltf::Model& m) { m.accessors[0].sparse.isSparse = true; }, "sparse"},
        {"line loops", [](tinygltf::Model& m) { m.meshes[0].primitives[0].mode = 2; }, "lines"},
        {"line strips", [](tinygltf::Model& m) { m.meshes[0].primitives[0].mode = 3; }, "lines"},
        {"a node loop", [](tinygltf::Model& m) { m.nodes[0].children = {0}; }, "loops"},
        {"a node listed twice as a child, 40 levels deep (2^40 paths to the mesh)",
         [](tinygltf::Model& m) {
             for (int k = 0; k < 40; ++k) {
                 m.nodes.back().children = {k + 1, k + 1};
                 m.nodes.emplace_back();
             }
             std::swap(m.nodes[0].mesh, m.nodes.back().mesh);
         },
         "node 40 is reached twice"},
        {"a node with two parents",
         [](tinygltf::Model& m) {
             m.nodes.resize(3);
             m.nodes[1].children = {0};
             m.nodes[2].children = {0};
             m.scenes[0].nodes = {1, 2};
         },
         "node 0 is reached twice"},
        {"nodes 300 levels deep",
         [](tinygltf::Model& m) {
             for (int k = 0; k < 300; ++k) {
                 m.nodes.back().children = {k + 1};
                 m.nodes.emplace_back().name = "leaf";  // written as null when empty
             }
         },
         "256 levels"},
        {"no node holds a mesh",
         [](tinygltf::Model& m) {
             m.nodes[0].mesh = -1;
             m.nodes[0].name = "empty";
         },
         "no faces"},
        {"a strip of one degenerate triangle",
         [](tinygltf::Model& m) {
             m.meshes[0].primitives[0].mode = 5;
             m.buffers[0].data[38] = 0;  // indices 0 0 2
         },
         "no faces"},
        {"not finite",
         [](tinygltf::Model& m) {
             const float inf = INFINITY;
             std::memcpy(m.buffers[0].data.data(), &inf, 4);
         },
         "not finite"},
    };
    for (const Case& c : cases) {
        GltfScene scene;
        c.change(scene.model);
        TriModel m;
        Status s = importGltf(scene.text(), false, {}, {}, m);
        EXPECT_FALSE(s) << c.what;
        EXPECT_NE(s.message().find(c.says), std::string::npos) << c.what << ": " << s.message();
    }
    // A buffer in a file the reader cannot give.
    Bytes text = GltfScene().text();
    std::string json(text.begin(), text.end());
    const std::size_t uri = json.find("data:application");
    ASSERT_NE(uri, std::string::npos);
    json.replace(uri, json.find('"', uri) - uri, "missing.bin");
    TriModel m;
    Status s = importGltf(
        test::bytesOf(json), false,
        [](const std::string&, Bytes&) { return Status::failure("missing"); }, {}, m);
    EXPECT_FALSE(s);
    EXPECT_NE(s.message().find("missing.bin"), std::string::npos) << s.message();
    EXPECT_FALSE(importGltf(test::bytesOf("glTF garbage"), true, {}, {}, m));
    EXPECT_FALSE(importGltf(test::bytesOf("{\"asset\": 3"), false, {}, {}, m));
}

// A .glb of json alone (its buffers as data: URIs): the 12-byte header, then
// the JSON chunk, padded with blanks to four bytes.
Bytes glbOf(std::string json) {
    json.resize((json.size() + 3) / 4 * 4, ' ');
    Bytes out;
    auto word = [&out](std::uint32_t v) { appendU32(out, v); };
    out.insert(out.end(), {'g', 'l', 'T', 'F'});
    word(2);
    word(std::uint32_t(20 + json.size()));
    word(std::uint32_t(json.size()));
    out.insert(out.end(), {'J', 'S', 'O', 'N'});
    out.insert(out.end(), json.begin(), json.end());
    return out;
}

// The parser recurses once per level: 20,000 nested arrays overflowed its
// stack. The nesting is counted before parsing; brackets in strings do not
// count.
TEST(ModelImport, GltfJsonNestedPastTheLimitIsRefusedBeforeParsing) {
    const Bytes plain = GltfScene().text();
    const std::string json(plain.begin(), plain.end());
    auto withExtras = [&json](const std::string& extras) {
        return "{\"extras\":" + extras + "," + json.substr(1);
    };
    auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    struct Case {
        const char* what;
        std::string json;
        bool imports;
    };
    const Case cases[] = {
        {"100 levels", withExtras(nested(100)), true},
        {"20,000 levels", withExtras(nested(20000)), false},
        {"20,000 brackets in a string", withExtras("\"\\\"" + std::string(20000, '[') + "\""),
         true},
        {"20,000 levels in an object",
         withExtras(std::string(20000, '[') + "{\"a\":1}" + std::string(20000, ']')), false},
    };
    for (const Case& c : cases) {
        for (bool binary : {false, true}) {
            TriModel m;
            const Status s = binary ? importGltf(glbOf(c.json), true, {}, {}, m)
                                    : importGltf(test::bytesOf(c.json), false, {}, {}, m);
            EXPECT_EQ(bool(s), c.imports) << c.what << (binary ? " (.glb): " : ": ") << s.message();
            if (!c.imports) {
                EXPECT_NE(s.message().find("more than 128 levels"), std::string::npos)
                    << s.message();
            }
        }
    }
}

TEST(ModelImport, GltfRequiredExtensionsAreRefusedByName) {
    const std::pair<const char*, bool> cases[] = {
        {"EXT_meshopt_compression", false},
        {"KHR_draco_mesh_compression", false},
        {"VENDOR_made_up", false},
        {"KHR_mesh_quantization", true},  // attributes are read in any component type
    };
    for (const auto& [extension, imports] : cases) {
        GltfScene scene;
        scene.model.extensionsUsed = {extension};
        scene.model.extensionsRequired = {extension};
        TriModel m;
        const Status s = importGltf(scene.text(), false, {}, {}, m);
        EXPECT_EQ(bool(s), imports) << extension << ": " << s.message();
        if (!imports) {
            EXPECT_EQ(s.message(), std::string("the model requires the extension ") + extension +
                                       ", which the importer cannot read");
        }
    }
    // Named too when the loader fails on the data the extension would give
    // (here a buffer it cannot read).
    GltfScene scene;
    scene.model.extensionsRequired = {"EXT_meshopt_compression"};
    const Bytes text = scene.text();
    std::string json(text.begin(), text.end());
    const std::size_t uri = json.find("data:application");
    ASSERT_NE(uri, std::string::npos);
    json.replace(uri, json.find('"', uri) - uri, "compressed.bin");
    TriModel m;
    const Status s = importGltf(test::bytesOf(json), false, {}, {}, m);
    EXPECT_NE(s.message().find("requires the extension EXT_meshopt_compression"), std::string::npos)
        << s.message();
}

// Many nodes instancing one mesh: each instance counts toward the limits as
// it is read, before its copy is made.
TEST(ModelImport, GltfInstancesPastTheLimitsAreRefusedWhileReading) {
    struct Case {
        const char* what;
        std::vector<float> positions;
        std::vector<std::uint16_t> indices;
        std::size_t instances;
        std::string says;
    };
    std::vector<float> many(3 * 200000, 0.0f);  // the triangle, then unused positions
    many[3] = many[7] = 1;
    std::vector<std::uint16_t> repeated;
    for (int t = 0; t < 4096; ++t) repeated.insert(repeated.end(), {0, 1, 2});
    const Case cases[] = {
        {"three of 200,000 positions used, 21,846 times",
         many,
         {0, 1, 2},
         21846,
         "node 21845: the model has more than 65536 vertices"},
        {"4096 triangles, 1025 times",
         {0, 0, 0, 1, 0, 0, 0, 1, 0},
         repeated,
         kMaxImportTriangles / 4096 + 1,
         "node 1024: the model has more than 4194304 triangles"},
    };
    for (const Case& c : cases) {
        GltfScene scene(c.positions, c.indices);
        const tinygltf::Node instance = scene.model.nodes[0];
        scene.model.nodes.resize(c.instances, instance);
        scene.model.scenes[0].nodes.clear();
        for (std::size_t k = 0; k < c.instances; ++k) scene.model.scenes[0].nodes.push_back(int(k));
        TriModel m;
        const Status s = importGltf(scene.text(), false, {}, {}, m);
        EXPECT_FALSE(s) << c.what;
        EXPECT_NE(s.message().find(c.says), std::string::npos) << c.what << ": " << s.message();
    }
    // One instance fewer than the triangle limit imports.
    GltfScene scene({0, 0, 0, 1, 0, 0, 0, 1, 0}, repeated);
    scene.model.nodes.push_back(scene.model.nodes[0]);
    scene.model.scenes[0].nodes = {0, 1};
    TriModel m;
    ASSERT_TRUE(importGltf(scene.text(), false, {}, {}, m));
    EXPECT_EQ(m.triangleTotal, 2u * 4096u);
}

// The geometric normal of a triangle's corners, unit length.
std::array<double, 3> faceNormal(const TriModel& m, const TriTriangle& t) {
    const TriVertex a = m.vertex(t.index[0]), b = m.vertex(t.index[1]), c = m.vertex(t.index[2]);
    double u[3], v[3];
    for (int k = 0; k < 3; ++k) {
        u[k] = double(b.position[k]) - a.position[k];
        v[k] = double(c.position[k]) - a.position[k];
    }
    std::array<double, 3> n = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                               u[0] * v[1] - u[1] * v[0]};
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (double& x : n) x /= length;
    return n;
}

// A triangle with its normal stored, under rotated, scaled, sheared and
// mirroring nodes: each corner's normal comes out unit length and on the
// side the turned corners face (the winding kept, the normal carried by the
// inverse transpose and made unit length again).
TEST(ModelImport, GltfNodeTransformsCarryNormalsAndKeepTheWinding) {
    struct Case {
        const char* what;
        std::vector<double> rotation, scale, matrix;
    };
    const double w = std::sqrt(1 - 0.04 - 0.16 - 0.36);
    const Case cases[] = {
        {"a turn about (1, 1, 1)", {0.5, 0.5, 0.5, 0.5}, {}, {}},
        {"an oblique turn", {0.2, -0.4, 0.6, w}, {}, {}},
        {"a uniform scale", {}, {4, 4, 4}, {}},
        {"a turn and an uneven scale", {0.2, -0.4, 0.6, w}, {1, 3, 0.5}, {}},
        {"a turn and a mirror", {0.2, -0.4, 0.6, w}, {-1, 2, 1}, {}},
        {"a shear", {}, {}, {1, 0, 0, 0, 2, 1, 0, 0, 0.5, 0, 1, 0, 3, 4, 5, 1}},
        {"a shearing mirror", {}, {}, {1, 0, 0, 0, 2, -1, 0, 0, 0.5, 0, 1, 0, 0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        GltfScene scene({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}, {0, 0, 1, 0, 0, 1, 0, 0, 1});
        scene.model.nodes[0].rotation = c.rotation;
        scene.model.nodes[0].scale = c.scale;
        scene.model.nodes[0].matrix = c.matrix;
        TriModel m;
        const Status s = importGltf(scene.text(), false, {}, {}, m);
        ASSERT_TRUE(s) << c.what << ": " << s.message();
        const TriTriangle& t = m.surfaceTriangles[0][0];
        const std::array<double, 3> face = faceNormal(m, t);
        for (std::uint16_t i : t.index) {
            const TriVertex v = m.vertex(i);
            const float* n = v.normal;
            EXPECT_NEAR(std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]), 1, 1e-6) << c.what;
            EXPECT_NEAR(n[0] * face[0] + n[1] * face[1] + n[2] * face[2], 1, 1e-6) << c.what;
        }
    }
    // The turn about (1, 1, 1) takes x to y and y to z.
    GltfScene scene;
    scene.model.nodes[0].rotation = {0.5, 0.5, 0.5, 0.5};
    TriModel m;
    ASSERT_TRUE(importGltf(scene.text(), false, {}, {}, m));
    const float expected[3][3] = {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int k = 0; k < 3; ++k) {
        const TriVertex v = m.vertex(m.surfaceTriangles[0][0].index[k]);
        for (int r = 0; r < 3; ++r) EXPECT_NEAR(v.position[r], expected[k][r], 1e-7) << k;
    }
}

// Five points in z = 0 drawn by each triangle mode: every triangle imported
// faces +z (a strip's odd triangles turned, a fan about its first corner).
TEST(ModelImport, GltfListsStripsAndFansBecomeTrianglesFacingTheSameWay) {
    const std::vector<float> points = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0, 0, 2, 0};
    struct Case {
        int mode;
        std::vector<std::uint16_t> indices;
        std::uint32_t triangles;
    };
    const Case cases[] = {
        {TINYGLTF_MODE_TRIANGLES, {0, 1, 2, 1, 3, 2, 2, 3, 4}, 3},
        {TINYGLTF_MODE_TRIANGLE_STRIP, {0, 1, 2, 3, 4}, 3},
        {TINYGLTF_MODE_TRIANGLE_STRIP, {0, 1, 2, 2, 2, 3, 4}, 2},  // the joining ones dropped
        {TINYGLTF_MODE_TRIANGLE_FAN, {0, 1, 3, 2}, 2},
    };
    for (const Case& c : cases) {
        GltfScene scene(points, c.indices);
        scene.model.meshes[0].primitives[0].mode = c.mode;
        TriModel m;
        const Status s = importGltf(scene.text(), false, {}, {}, m);
        ASSERT_TRUE(s) << c.mode << ": " << s.message();
        ASSERT_EQ(m.surfaces[0].primitiveCount, c.triangles) << c.mode;
        for (const TriTriangle& t : m.surfaceTriangles[0])
            EXPECT_NEAR(faceNormal(m, t)[2], 1, 1e-6) << c.mode;
    }
}

// assimp writes a .glb of its own from our OBJ: the Khronos validator finds
// no error in it, so the import is checked against a file that follows the
// format, not one program's reading of it; it imports with the faces it has.
TEST(ModelImport, AGlbWrittenByAssimpIsValidAndImportsWithItsFaceCount) {
    VESTREL_LINUX_ONLY(VESTREL_LINUX_CHECKER);
    VESTREL_REQUIRE(test::runCommand("command -v assimp").status == 0,
                    "assimp on PATH (Debian package assimp-utils)");
    VESTREL_REQUIRE_GLTF_VALIDATOR();
    ArchiveSet demo;
    demo.openFolder(test::demoGameDir());
    TempDir dir;
    for (const char* path : {"models/ship/hull.tri", "models/crate.tri"}) {
        SCOPED_TRACE(path);
        TriModel original;
        ASSERT_TRUE(original.loadFromEntry(demo.entries()[std::size_t(demo.findEntry(path))]));
        ASSERT_TRUE(original.exportObj(1.0f, "m", dir.folder()));
        test::ProgramRun r =
            test::runProgram({"assimp", "export", "m.obj", "a.glb", "-fglb2"}, dir.path());
        ASSERT_EQ(r.status, 0) << r.all();
        EXPECT_GLTF_VALID(dir / "a.glb");

        const TriModel imported = importedFile(dir / "a.glb");
        std::size_t faces = 0;
        for (const auto& surface : facesOf(original)) faces += surface.size();
        EXPECT_EQ(imported.triangleTotal, faces);

        // The command line prints each surface's texture and writes a loadable .tri.
        r = test::runProgram({test::cliProgram(), "import", dir / "a.glb", dir / "a.tri"});
        ASSERT_EQ(r.status, 0) << r.all();
        EXPECT_NE(r.out.find("surface 0:"), std::string::npos) << r.out;
        TriModel written;
        EXPECT_TRUE(written.loadFromFile(dir / "a.tri"));
        EXPECT_EQ(written.triangleTotal, faces);
    }
}

// three.js's GLTFExporter, a second outside writer: a box (12 triangles,
// moved) and a torus (192 triangles, below a turned and scaled group) come
// out valid and import as two surfaces with those counts, the box where its
// node put it.
TEST(ModelImport, ThreeJsGlbPassesTheKhronosValidatorAndImportsWithItsFaceCounts) {
    VESTREL_LINUX_ONLY(VESTREL_LINUX_CHECKER);
    VESTREL_REQUIRE_GLTF_VALIDATOR();
    const fs::path three = fs::path(test::cliProgram()).parent_path() / "build-tools" / "three";
    VESTREL_REQUIRE(fs::exists(three / "node_modules" / "three" / "package.json"),
                    "three.js in " << three << " (scripts/install-validator BUILD_DIR)");
    TempDir dir;
    const std::string script = test::sourceRoot() + "/scripts/three-export-glb.mjs";
    const test::ProgramRun r = test::runProgram({"node", script, three.string(), dir / "t.glb"});
    ASSERT_EQ(r.status, 0) << r.all();
    EXPECT_EQ(r.out, "12\n192\n");
    EXPECT_GLTF_VALID(dir / "t.glb");

    const TriModel m = importedFile(dir / "t.glb");
    ASSERT_EQ(m.surfaces.size(), 2u);
    EXPECT_EQ(m.surfaces[0].primitiveCount, 12u);
    EXPECT_EQ(m.surfaces[1].primitiveCount, 192u);
    EXPECT_EQ(m.triangleTotal, 204u);
    EXPECT_EQ(m.vertexCount(), 24u + 9u * 13u);  // the box's 6 x 4, the torus's 9 x 13
    for (const TriTriangle& t : m.surfaceTriangles[0]) {
        for (std::uint16_t i : t.index) {
            const TriVertex v = m.vertex(i);  // a 1 x 2 x 3 box about (1, 0, -2)
            EXPECT_NEAR(std::abs(v.position[0] - 1.0f), 0.5f, 1e-5f);
            EXPECT_NEAR(std::abs(v.position[1]), 1.0f, 1e-5f);
            EXPECT_NEAR(std::abs(v.position[2] + 2.0f), 1.5f, 1e-5f);
        }
    }
}

// A buffer or material library is read only when its real path lies in the
// model's folder: "..", an absolute name and a linked folder leading out are
// refused (a buffer fails the import; a library is a warning), also for files
// that exist and could be read.
TEST(ModelImport, SideFilesAreReadOnlyFromTheModelsFolder) {
    TempDir dir;
    const Bytes buffer = GltfScene().model.buffers[0].data;
    const Bytes mtl = test::bytesOf("newmtl wood\nmap_Kd secret.dds\n");
    fs::create_directories(dir / "m/sub");
    test::writeFile(dir / "outside.bin", buffer);
    test::writeFile(dir / "outside.mtl", mtl);
    test::writeFile(dir / "m/sub/inside.bin", buffer);
    test::writeFile(dir / "m/sub/inside.mtl", mtl);
    struct Case {
        std::string name;
        bool inside;
    };
    std::vector<Case> cases = {
        {"sub/inside", true},         {"sub/../sub/inside", true}, {"../outside", false},
        {"sub/../../outside", false}, {dir / "outside", false},
    };
#ifndef _WIN32
    fs::create_directory_symlink(dir.path(), dir / "m/up");  // a folder beside it, leading out
    fs::create_symlink(dir / "outside.mtl", dir / "m/sub/link.mtl");
    fs::create_symlink(dir / "outside.bin", dir / "m/sub/link.bin");
    mkfifo((dir / "m/pipe.mtl").c_str(), 0644);
    mkfifo((dir / "m/pipe.bin").c_str(), 0644);
    cases.insert(cases.end(), {{"up/outside", false}, {"sub/link", false}, {"pipe", false}});
#endif
    const Bytes text = GltfScene().text();
    const std::string json(text.begin(), text.end());
    const std::size_t uri = json.find("data:application");
    ASSERT_NE(uri, std::string::npos);
    for (const Case& c : cases) {
        std::string gltf = json;
        gltf.replace(uri, json.find('"', uri) - uri, c.name + ".bin");
        test::writeFile(dir / "m/model.gltf", test::bytesOf(gltf));
        TriModel m;
        Status s = importModelFile(dir / "m/model.gltf", {}, m);
        EXPECT_EQ(bool(s), c.inside) << c.name << ": " << s.message();
        if (!c.inside) {
            EXPECT_NE(s.message().find("cannot read " + c.name + ".bin: "), std::string::npos)
                << s.message();
        }

        test::writeFile(dir / "m/model.obj", test::bytesOf("mtllib " + c.name +
                                                           ".mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\n"
                                                           "usemtl wood\nf 1 2 3\n"));
        ImportWarnings warnings;
        s = importModelFile(dir / "m/model.obj", {}, m, &warnings);
        ASSERT_TRUE(s) << c.name << ": " << s.message();
        EXPECT_EQ(m.textureNames[0], c.inside ? "secret.dds" : "") << c.name;
        ASSERT_EQ(warnings.size(), c.inside ? 0u : 1u) << c.name;
        if (!c.inside) {
            EXPECT_NE(warnings[0].find("library " + c.name + ".mtl is not read ("),
                      std::string::npos)
                << warnings[0];
        }
    }
#ifndef _WIN32
    // A device is never read: /dev/zero would never end.
    test::writeFile(dir / "m/model.obj",
                    test::bytesOf("mtllib ../../../../../../../../dev/zero\nv 0 0 0\nv 1 0 0\n"
                                  "v 0 1 0\nf 1 2 3\n"));
    ImportWarnings warnings;
    TriModel m;
    ASSERT_TRUE(importModelFile(dir / "m/model.obj", {}, m, &warnings));
    EXPECT_EQ(warnings.size(), 1u);
#endif
}

TEST(ImportCommand, RefusalsWriteNothing) {
    TempDir dir;
    test::writeFile(dir / "line.obj", test::bytesOf("v 0 0 0\nv 1 0 0\nl 1 2\n"));
#ifndef _WIN32
    mkfifo((dir / "pipe.glb").c_str(), 0644);  // would never end if read
#endif
    struct Case {
        std::vector<std::string> args;
        int status;
    };
    const Case cases[] = {
        {{"import", dir / "line.obj", dir / "out.tri"}, 1},
        {{"import", dir / "missing.glb", dir / "out.tri"}, 1},
#ifndef _WIN32
        {{"import", dir / "pipe.glb", dir / "out.tri"}, 1},  // no FIFOs on Windows
#endif
        {{"import", dir / "line.obj", dir / "out.obj"}, 2},
        {{"import", dir / "line.obj", dir / "out.tri", "--like", dir / "line.obj"}, 1},
        {{"import", dir / "line.obj", dir / "out.tri", "--scale", "x"}, 2},
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv = {test::cliProgram()};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        test::ProgramRun r = test::runProgram(argv);
        EXPECT_EQ(r.status, c.status) << r.all();
        EXPECT_FALSE(fs::exists(dir / "out.tri"));
    }
}

// The command line prints what the import did without and still writes the
// model.
TEST(ImportCommand, AMaterialLibraryThatCannotBeReadIsAWarning) {
    TempDir dir;
    test::writeFile(dir / "m.obj",
                    test::bytesOf("mtllib ../gone.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"));
    const test::ProgramRun r =
        test::runProgram({test::cliProgram(), "import", dir / "m.obj", dir / "m.tri"});
    EXPECT_EQ(r.status, 0) << r.all();
    EXPECT_NE(r.err.find("m.obj: warning: the material library ../gone.mtl is not read ("),
              std::string::npos)
        << r.err;
    TriModel m;
    EXPECT_TRUE(m.loadFromFile(dir / "m.tri"));
}

}  // namespace
}  // namespace vestrel
