// Importing .glb, .gltf and .obj models into .tri: round trips through our
// own exporters, files written by another tool, and hostile inputs.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "archive/ArchiveSet.h"
#include "export/GltfWriter.h"
#include "export/TinyGltf.h"
#include "model/ModelImport.h"
#include "support/ArchiveBuilder.h"
#include "support/GltfValidator.h"
#include "support/Required.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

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
    ModelFileReader reader = [&](const std::string& name) -> std::optional<Bytes> {
        if (name == "lib.mtl")
            return test::bytesOf(mtl);
        return std::nullopt;
    };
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
        {"too many vertices", many, "65536"},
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

// A glTF file of one triangle per node instance, for the transform and
// refusal cases.
struct GltfScene {
    tinygltf::Model model;

    GltfScene() {
        const float positions[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
        const std::uint16_t indices[] = {0, 1, 2};
        tinygltf::Buffer buffer;
        buffer.data.resize(sizeof positions + sizeof indices);
        std::memcpy(buffer.data.data(), positions, sizeof positions);
        std::memcpy(buffer.data.data() + sizeof positions, indices, sizeof indices);
        model.buffers.push_back(buffer);
        model.bufferViews.push_back(view(0, sizeof positions));
        model.bufferViews.push_back(view(sizeof positions, sizeof indices));
        model.accessors.push_back(
            accessor(0, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, 3));
        model.accessors.push_back(
            accessor(1, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, TINYGLTF_TYPE_SCALAR, 3));
        tinygltf::Primitive p;
        p.attributes["POSITION"] = 0;
        p.indices = 1;
        p.mode = TINYGLTF_MODE_TRIANGLES;
        tinygltf::Mesh mesh;
        mesh.primitives.push_back(p);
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
        {"a node loop", [](tinygltf::Model& m) { m.nodes[0].children = {0}; }, "loops"},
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
        test::bytesOf(json), false, [](const std::string&) { return std::optional<Bytes>(); }, {},
        m);
    EXPECT_FALSE(s);
    EXPECT_NE(s.message().find("missing.bin"), std::string::npos) << s.message();
    EXPECT_FALSE(importGltf(test::bytesOf("glTF garbage"), true, {}, {}, m));
    EXPECT_FALSE(importGltf(test::bytesOf("{\"asset\": 3"), false, {}, {}, m));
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

}  // namespace
}  // namespace vestrel
