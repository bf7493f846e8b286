/*
 * Exports small models with exportGltf and reads the files back with tinygltf, so that another
 * library judges the result. makeModel and luminanceDds supply the input; readBack, accessorValues
 * and imageOfMaterial take the loaded file apart for the checks. The middle tests cover limits and
 * failures: index width, odd texture names, unreadable textures and files that cannot be written.
 * The PNG encoder is then tested by itself through libpng, and at the end the demo models are
 * handed to the Khronos validator and to assimp.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "support/ModelFixtures.h"
#include "export/GltfWriter.h"
#include "util/TinyGltf.h"
#include "image/PngEncoder.h"
#include "support/GltfValidator.h"
#include "support/Required.h"
#include "support/RunProgram.h"
#include "support/TestPaths.h"
#include "util/ByteWriter.h"

namespace vestrel {
namespace {

namespace fs = std::filesystem;
using test::makeModel;
using test::makeVertex;
using test::TempDir;

// --- fixtures -----------------------------------------------------------------

// A DDS file of 8-bit luminance pixels, the smallest kind the reader takes.
std::vector<std::uint8_t> luminanceDds(std::uint32_t width, std::uint32_t height,
                                       std::uint8_t shade) {
    // 128 bytes are the "DDS " mark and the 124-byte header after it; the pixels follow directly.
    // Fields not set below stay zero.
    std::vector<std::uint8_t> dds(128, 0);
    std::memcpy(dds.data(), "DDS ", 4);
    auto put = [&](std::size_t at, std::uint32_t v) {
        storeU32(dds.data() + at, v);
    };
    put(4, 124);
    put(12, height);
    put(16, width);
    put(20, width * height);
    // The pixel-format flags, here saying luminance. withFlags in the PNG tests overwrites this
    // same word to make other formats.
    put(80, 0x20000);
    // One byte for each pixel. Widening width first makes the product a size_t, so it does not
    // wrap at 32 bits.
    dds.insert(dds.end(), std::size_t{width} * height, shade);
    return dds;
}

// Our own reader: the test helpers' readFile functions differ only in their
// return type, so the linker may hand either to any caller.
std::vector<unsigned char> fileBytes(const std::string& path) {
    // Binary mode keeps line-end bytes unchanged. A file that cannot be opened gives an empty
    // vector, not an error, so callers check the size or the content.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool startsWithPngSignature(const std::vector<unsigned char>& bytes) {
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The size is tested first so that memcmp stays inside the buffer; a bare signature with
    // nothing after it does not count as a PNG.
    return bytes.size() > 8 && std::memcmp(bytes.data(), kSignature, 8) == 0;
}

// Images are kept as the bytes the file holds.
bool keepImageBytes(tinygltf::Image* image, const int, std::string*, std::string*, int, int,
                    const unsigned char* bytes, int size, void*) {
    // Replaces tinygltf's own decoding, which would leave pixels here; the tests look for the PNG
    // signature in these bytes. Returning true lets the load go on.
    image->image.assign(bytes, bytes + size);
    return true;
}

tinygltf::Model readBack(const std::string& path) {
    tinygltf::TinyGLTF loader;
    // Must be set before the load, which calls it for the images it finds.
    loader.SetImageLoader(keepImageBytes, nullptr);
    tinygltf::Model gltf;
    std::string err, warn;
    bool ok = path.ends_with(".glb") ? loader.LoadBinaryFromFile(&gltf, &err, &warn, path)
                                     : loader.LoadASCIIFromFile(&gltf, &err, &warn, path);
    // Not fatal, since the ASSERT macros cannot be used in a function that returns a value. After
    // a failed load the caller gets an incomplete model, and its own checks or an at() call fail
    // next.
    EXPECT_TRUE(ok) << path << ": " << err;
    return gltf;
}

// The elements of a tightly packed accessor, widened to double.
std::vector<double> accessorValues(const tinygltf::Model& gltf, int index) {
    // at() throws on a bad index, so a broken reference in the file fails the test instead of
    // reading outside the arrays.
    const tinygltf::Accessor& a = gltf.accessors.at(index);
    const tinygltf::BufferView& view = gltf.bufferViews.at(a.bufferView);
    // Adds the view's and the accessor's offsets and ignores any byteStride, which is why the
    // accessor has to be tightly packed.
    const unsigned char* p =
        gltf.buffers.at(view.buffer).data.data() + view.byteOffset + a.byteOffset;
    // Counts single numbers, not elements: four VEC3 positions give 12 values.
    const std::size_t n = a.count * tinygltf::GetNumComponentsInType(a.type);
    std::vector<double> values;
    for (std::size_t i = 0; i < n; ++i) {
        if (a.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT) {
            float f;
            // memcpy, because p comes from a byte array and need not be aligned for a float.
            std::memcpy(&f, p + 4 * i, 4);
            values.push_back(f);
        } else if (a.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT) {
            // glTF stores numbers with the low byte first, so the second byte is shifted up: FF FF
            // gives 65535.
            values.push_back(p[2 * i] | p[2 * i + 1] << 8);
        } else {
            // Whatever is neither float nor unsigned short is read as 32-bit, the one other index
            // type these tests expect. A double holds each such integer exactly.
            std::uint32_t v;
            std::memcpy(&v, p + 4 * i, 4);
            values.push_back(v);
        }
    }
    return values;
}

// Follows material to texture to image. A negative texture index is tinygltf's form of "no
// texture" and gives null. The pointer leads into gltf, which must outlive it.
const tinygltf::Image* imageOfMaterial(const tinygltf::Model& gltf, std::size_t material) {
    const int texture = gltf.materials.at(material).pbrMetallicRoughness.baseColorTexture.index;
    if (texture < 0)
        return nullptr;
    return &gltf.images.at(gltf.textures.at(texture).source);
}

// Three surfaces: two triangles of which one degenerate; only degenerate
// ones; one triangle.
TriModel threeSurfaceModel() {
    // The last argument is the distance in bytes from one vertex to the next. 48 instead of the 32
    // used elsewhere here leaves a gap after each vertex, so a writer that assumed packed vertices
    // would read wrong values.
    return makeModel(
        {makeVertex(1.5f, -2, 0.25f, 0.125f, 1, 0, 1, 0), makeVertex(3, 0, 0, 0.5f, 0.5f, 0, 0, 1),
         makeVertex(0, 7, 0, 2, -1, 1, 0, 0), makeVertex(0, 0, -4, 0, 0, 0, -1, 0)},
        {{{0, 1, 2}, {0, 0, 1}}, {{1, 1, 1}, {2, 3, 2}}, {{2, 1, 3}}}, 48);
}

// The list goes by surface and shows the three possible kinds: a name with data, nothing, and a
// name without data.
GltfTextures threeSurfaceTextures() {
    return {{"wood.dds", luminanceDds(4, 2, 200)}, {}, {"metal.dds", std::nullopt}};
}

// --- structure --------------------------------------------------------------

TEST(GltfWriter, GlbHoldsOneMeshWithAPrimitivePerSurfaceThatKeepsATriangle) {
    TempDir dir;
    const TriModel model = threeSurfaceModel();
    ASSERT_TRUE(exportGltf(model, 0.5f, "ship", dir.folder(), threeSurfaceTextures(), true));
    const std::vector<unsigned char> glb = fileBytes(dir.folder() + "ship.glb");
    ASSERT_GT(glb.size(), 4u);
    ASSERT_EQ(std::string(glb.begin(), glb.begin() + 4), "glTF");
    const tinygltf::Model gltf = readBack(dir.folder() + "ship.glb");

    ASSERT_EQ(gltf.meshes.size(), 1u);
    EXPECT_EQ(gltf.meshes[0].name, "shape");
    // A material is written for each surface, even the one without triangles, so a material's
    // index stays equal to its surface's index. That is why the second primitive below refers to
    // material 2.
    ASSERT_EQ(gltf.materials.size(), 3u);
    for (std::size_t j = 0; j < 3; ++j)
        EXPECT_EQ(gltf.materials[j].name, "shape" + std::to_string(j));
    const auto& primitives = gltf.meshes[0].primitives;
    ASSERT_EQ(primitives.size(), 2u);  // surface 1 keeps no triangle
    EXPECT_EQ(primitives[0].material, 0);
    EXPECT_EQ(primitives[1].material, 2);

    // Degenerate triangles dropped; 16-bit indices into the shared vertices.
    const tinygltf::Accessor& indices0 = gltf.accessors[primitives[0].indices];
    EXPECT_EQ(indices0.componentType, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT);
    EXPECT_EQ(accessorValues(gltf, primitives[0].indices), (std::vector<double>{0, 1, 2}));
    EXPECT_EQ(accessorValues(gltf, primitives[1].indices), (std::vector<double>{2, 1, 3}));
    // Equal attribute maps mean that both primitives use the same accessors: the vertices are
    // stored once, and the index lists alone differ.
    EXPECT_EQ(primitives[0].attributes, primitives[1].attributes);

    // Positions are float products with their bounds; the rest as stored.
    const int position = primitives[0].attributes.at("POSITION");
    const std::vector<double> p = accessorValues(gltf, position);
    ASSERT_EQ(p.size(), 12u);
    // The expected product is computed in float and then widened, because the writer scales in
    // float; a product taken in double could differ in the last bits for other values.
    EXPECT_EQ(p[0], double(1.5f * 0.5f));
    EXPECT_EQ(p[1], double(-2.0f * 0.5f));
    EXPECT_EQ(p[2], double(0.25f * 0.5f));
    // Bounds cover the whole shared vertex list after scaling, not one primitive: the lowest z, -4
    // * 0.5 = -2, comes from vertex 3, which surface 0 does not use.
    EXPECT_EQ(gltf.accessors[position].minValues, (std::vector<double>{0, -1, -2}));
    EXPECT_EQ(gltf.accessors[position].maxValues, (std::vector<double>{1.5, 3.5, 0.125}));
    const std::vector<double> uv = accessorValues(gltf, primitives[0].attributes.at("TEXCOORD_0"));
    // The first three UV pairs. They are neither flipped nor clamped: 2 and -1 come back as they
    // were.
    EXPECT_EQ((std::vector<double>(uv.begin(), uv.begin() + 6)),
              (std::vector<double>{0.125, 1, 0.5, 0.5, 2, -1}));
    const std::vector<double> n = accessorValues(gltf, primitives[0].attributes.at("NORMAL"));
    EXPECT_EQ((std::vector<double>(n.begin(), n.begin() + 6)),
              (std::vector<double>{0, 1, 0, 0, 0, 1}));

    // An archive texture is embedded as PNG; a name only is referred to.
    ASSERT_EQ(gltf.images.size(), 2u);
    const tinygltf::Image* wood = imageOfMaterial(gltf, 0);
    ASSERT_NE(wood, nullptr);
    EXPECT_EQ(wood->mimeType, "image/png");
    // A buffer view means that the image is inside the .glb; metal.dds below has a URI instead,
    // since there was no data to embed.
    EXPECT_GE(wood->bufferView, 0);
    EXPECT_TRUE(startsWithPngSignature(wood->image));
    EXPECT_EQ(imageOfMaterial(gltf, 1), nullptr);
    ASSERT_NE(imageOfMaterial(gltf, 2), nullptr);
    EXPECT_EQ(imageOfMaterial(gltf, 2)->uri, "metal.dds");
}

// The .glb is streamed from the model; tinygltf writing back what it read
// from it must give the very same bytes (views, padding, chunk lengths).
TEST(GltfWriter, GlbIsTheFileTinygltfWritesForTheSameModel) {
    TempDir dir;
    // Index 65535 is in use, which calls for 32-bit indices, and {5, 5, 6} is to be dropped, so
    // the lengths the writer works out must leave that triangle out.
    TriModel wide = makeModel(std::vector<TriVertex>(65536, makeVertex(0, 0, 0)),
                              {{{0, 1, 65535}, {5, 5, 6}, {2, 3, 4}}, {{7, 8, 9}}}, 32);
    wide.vertexData[12 * 32] = 1;  // vertex 12 off the origin: bounds of two values
    const struct {
        const char* name;
        TriModel model;
        GltfTextures textures;
    } cases[] = {
        {"three surfaces, textured", threeSurfaceModel(), threeSurfaceTextures()},
        {"32-bit indices, a dropped triangle", wide, {}},
        {"no triangles", makeModel({makeVertex(0, 0, 0)}, {{{0, 0, 0}}}), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(exportGltf(c.model, 0.5f, "m", dir.folder(), c.textures, true));
        const std::vector<unsigned char> written = fileBytes(dir.folder() + "m.glb");
        const tinygltf::Model gltf = readBack(dir.folder() + "m.glb");
        std::ostringstream again;
        tinygltf::TinyGLTF writer;
        // The flags ask for compact JSON and the binary container, the same form as the exported
        // file. Any difference in member order, number format or padding shows up in the
        // comparison below.
        writer.WriteGltfSceneToStream(&gltf, again, false, true);
        EXPECT_EQ(std::string(written.begin(), written.end()), again.str());
    }
}

TEST(GltfWriter, GltfWritesItsBufferAndTexturesBeside) {
    TempDir dir;
    const TriModel model = threeSurfaceModel();
    ASSERT_TRUE(exportGltf(model, 1.0f, "my ship", dir.folder(), threeSurfaceTextures(), false));
    const tinygltf::Model gltf = readBack(dir.folder() + "my ship.gltf");
    ASSERT_EQ(gltf.buffers.size(), 1u);
    // The URI inside the JSON is percent-encoded, while the file on disk keeps the space in its
    // name.
    EXPECT_EQ(gltf.buffers[0].uri, "my%20ship.bin");
    // The loader found the .bin through that URI, so equal sizes show that the reference works and
    // the whole buffer was read.
    EXPECT_EQ(gltf.buffers[0].data.size(), fs::file_size(dir.folder() + "my ship.bin"));
    ASSERT_NE(imageOfMaterial(gltf, 0), nullptr);
    EXPECT_EQ(imageOfMaterial(gltf, 0)->uri, "wood.png");
    EXPECT_TRUE(startsWithPngSignature(fileBytes(dir.folder() + "wood.png")));
    EXPECT_EQ(gltf.meshes.at(0).primitives.size(), 2u);
}

TEST(GltfWriter, TextureFileNamesStayInTheFolderAndDifferentTexturesKeepTheirOwn) {
    TempDir dir;
    // One level below the temporary folder, so that a file written to "../up" would land where the
    // test can still look for it.
    const std::string folder = dir.folder() + "out/";
    fs::create_directories(folder);
    const TriModel model =
        makeModel({makeVertex(0, 0, 0), makeVertex(1, 0, 0), makeVertex(0, 1, 0)},
                  {{{0, 1, 2}}, {{0, 1, 2}}, {{0, 1, 2}}, {{0, 1, 2}}});
    // The data differs in shade, so the two a.dds are different textures and need two files. ".."
    // leaves no usable file name and is replaced by one made from the surface index.
    const GltfTextures textures = {{"..", luminanceDds(1, 1, 1)},
                                   {"../up.dds", luminanceDds(1, 1, 2)},
                                   {"a.dds", luminanceDds(1, 1, 3)},
                                   {"a.dds", luminanceDds(1, 1, 4)}};
    Status s = exportGltf(model, 1.0f, "m", folder, textures, false);
    // A false Status here does not mean that nothing was written: the six files below must exist
    // all the same.
    EXPECT_FALSE(s);  // the renamed textures are told
    EXPECT_NE(s.message().find("written as texture0.png"), std::string::npos) << s.message();
    EXPECT_NE(s.message().find("written as up.png"), std::string::npos) << s.message();
    for (const char* file : {"texture0.png", "up.png", "a.png", "a-2.png", "m.gltf", "m.bin"})
        EXPECT_TRUE(fs::exists(folder + file)) << file;
    EXPECT_FALSE(fs::exists(dir.folder() + "up.png"));
    const tinygltf::Model gltf = readBack(folder + "m.gltf");
    EXPECT_EQ(gltf.images.size(), 4u);
}

// Name and data both match here, so one image serves both surfaces. With different data under one
// name, the test above expects a second image.
TEST(GltfWriter, SameTextureOnTwoSurfacesIsStoredOnce) {
    TempDir dir;
    const TriModel model =
        makeModel({makeVertex(0, 0, 0), makeVertex(1, 0, 0), makeVertex(0, 1, 0)},
                  {{{0, 1, 2}}, {{0, 2, 1}}});
    const GltfTextures textures = {{"a.dds", luminanceDds(2, 2, 9)},
                                   {"a.dds", luminanceDds(2, 2, 9)}};
    ASSERT_TRUE(exportGltf(model, 1.0f, "m", dir.folder(), textures, true));
    const tinygltf::Model gltf = readBack(dir.folder() + "m.glb");
    EXPECT_EQ(gltf.images.size(), 1u);
    EXPECT_EQ(gltf.textures.size(), 1u);
}

// --- refusals and limits -------------------------------------------------------

TEST(GltfWriter, IndexFormsAndNormals) {
    // hasNormals tells whether the NORMAL attribute is expected; glTF demands unit normals, so
    // ones of another length have to be left out.
    struct Case {
        const char* name;
        std::uint32_t vertexCount;
        TriTriangle triangle;
        float normalLength;
        int indexType;
        bool hasNormals;
    };
    // The highest index in use picks the width, not the number of vertices: 70,000 vertices with
    // 65534 as the highest index still fit 16 bits. 65535 does not, because glTF reserves the
    // largest value of an index type for primitive restart.
    const Case cases[] = {
        {"more than 65,536 vertices",
         70000,
         {{0, 1, 65534}},
         1.0f,
         TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT,
         true},
        {"vertex 65,535, the 16-bit restart value",
         65536,
         {{0, 1, 65535}},
         1.0f,
         TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT,
         true},
        {"normals that are not unit vectors",
         3,
         {{0, 1, 2}},
         0.5f,
         TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TriVertex> vertices(c.vertexCount,
                                        makeVertex(0, 0, 0, 0, 0, 0, c.normalLength, 0));
        // Puts the vertices at different points along the x axis. Lifting vertex 1 off that line
        // next gives the triangle of each case an area.
        for (std::uint32_t i = 0; i < c.vertexCount; ++i) vertices[i].position[0] = float(i);
        vertices[1].position[1] = 1;
        TempDir dir;
        ASSERT_TRUE(
            exportGltf(makeModel(vertices, {{c.triangle}}, 32), 1.0f, "m", dir.folder(), {}, true));
        const tinygltf::Model gltf = readBack(dir.folder() + "m.glb");
        const tinygltf::Primitive& primitive = gltf.meshes.at(0).primitives.at(0);
        EXPECT_EQ(gltf.accessors[primitive.indices].componentType, c.indexType);
        // Checks the index values as well as their type, since an index cut to 16 bits would still
        // load.
        EXPECT_EQ(accessorValues(gltf, primitive.indices),
                  (std::vector<double>{double(c.triangle.index[0]), double(c.triangle.index[1]),
                                       double(c.triangle.index[2])}));
        EXPECT_EQ(primitive.attributes.count("NORMAL"), c.hasNormals ? 1u : 0u);
    }
}

TEST(GltfWriter, ModelWithoutTrianglesIsANodeWithoutMesh) {
    TempDir dir;
    // Two surfaces without a usable triangle: one holds a degenerate triangle, the other holds
    // none.
    const TriModel model = makeModel({makeVertex(0, 0, 0)}, {{{0, 0, 0}}, {}});
    ASSERT_TRUE(exportGltf(model, 1.0f, "m", dir.folder(), {}, true));
    const tinygltf::Model gltf = readBack(dir.folder() + "m.glb");
    // glTF requires a mesh to have at least one primitive, so the mesh is left out whole; -1 is
    // tinygltf's value for a node without one.
    EXPECT_TRUE(gltf.meshes.empty());
    ASSERT_EQ(gltf.nodes.size(), 1u);
    EXPECT_EQ(gltf.nodes[0].mesh, -1);
    EXPECT_EQ(gltf.materials.size(), 2u);
}

// Whether bytes are well-formed UTF-8: no stray continuation byte, no cut
// sequence, no overlong form, no surrogate, nothing past U+10FFFF.
bool isUtf8(const std::string& s) {
    // Takes one sequence at a time; i moves on by the length that the lead byte announces. An
    // empty string counts as valid.
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // C0 and C1 are left out because they could only begin overlong forms, and F5 and above
        // because they lie past U+10FFFF. Continuation bytes, 80 to BF, cannot start a sequence.
        // These cases give 0.
        const std::size_t n = c < 0x80                ? 1
                              : c >= 0xC2 && c < 0xE0 ? 2
                              : c >= 0xE0 && c < 0xF0 ? 3
                              : c >= 0xF0 && c < 0xF5 ? 4
                                                      : 0;
        // Tests the length before the bytes are read, so a sequence cut off at the end is rejected
        // without reading past it.
        if (n == 0 || i + n > s.size())
            return false;
        // The shift leaves the data bits of the lead byte: 1F for two bytes, 0F for three, 07 for
        // four. C3 A9 gives 3, then 3 << 6 | 29 hex = E9.
        std::uint32_t cp = n == 1 ? c : c & (0x7F >> n);
        for (std::size_t k = 1; k < n; ++k) {
            const unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80)
                return false;
            cp = cp << 6 | (d & 0x3F);
        }
        // Two-byte forms need no test here, as a lead byte of C2 or more already gives at least 80
        // hex. ED A0 80 comes to D800, a surrogate, and is rejected.
        if ((n == 3 && (cp < 0x800 || (cp >= 0xD800 && cp < 0xE000))) ||
            (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        i += n;
    }
    return true;
}

// Texture names come from archives and command lines as bytes, often not
// UTF-8 (the game's names are in a Windows code page). The JSON carries valid
// UTF-8 whatever they are, and nothing is thrown out of the writer.
TEST(GltfWriter, TextureNamesThatAreNotUtf8ReachTheFileAsUtf8) {
    // Mostly broken UTF-8: stray Latin letters, cut sequences, a surrogate and an overlong form.
    // The last name is valid and contains the same letter as the second.
    const char* names[] = {"\xff",         "caf\xe9.dds",    "textures/caf\xe9.dds",
                           "cut\xc3",      "\xe2\x82.dds",   "\xed\xa0\x80.dds",
                           "\xc0\xaf.dds", "caf\xc3\xa9.dds"};
    const TriModel model = threeSurfaceModel();
    for (const char* name : names) {
        for (bool archive : {true, false}) {
            for (bool binary : {true, false}) {
                SCOPED_TRACE(std::string(name) + (archive ? " from the archives" : " name only") +
                             (binary ? " .glb" : " .gltf"));
                TempDir dir;
                // One texture for three surfaces: a list shorter than the model is allowed, and
                // the surfaces after it have no texture.
                GltfTextures textures = {{name, std::nullopt}};
                if (archive)
                    textures[0].ddsBytes = luminanceDds(2, 2, 90);
                Status s;
                // The assignment stands inside the macro, so s is declared before it, where the
                // checks below can still read it.
                EXPECT_NO_THROW(s = exportGltf(model, 1.0f, "m", dir.folder(), textures, binary));
                const std::string file = dir.folder() + (binary ? "m.glb" : "m.gltf");
                // Tests for the file instead of the Status, because an export that had to rename a
                // texture reports failure and still writes the model.
                ASSERT_TRUE(fs::exists(file)) << s.message();
                const tinygltf::Model gltf = readBack(file);
                ASSERT_NE(imageOfMaterial(gltf, 0), nullptr);
                const tinygltf::Image& image = *imageOfMaterial(gltf, 0);
                EXPECT_TRUE(isUtf8(image.name)) << image.name;
                EXPECT_TRUE(isUtf8(image.uri)) << image.uri;
                // The names on disk are checked too, since a .gltf writes its textures beside it
                // under names taken from these bytes.
                for (const std::string& written : test::filesBelow(dir.path())) {
                    EXPECT_TRUE(isUtf8(written)) << written;
                }
                // Success is demanded only where the texture is embedded: no file name or URI has
                // to be made from the name there, so nothing needs to be renamed.
                if (archive && binary) {
                    EXPECT_TRUE(s) << s.message();
                }
            }
        }
    }
}

// A .gltf that cannot be written takes its .bin and textures with it.
TEST(GltfWriter, GltfThatCannotBeWrittenLeavesNothingBeside) {
    TempDir dir;
    fs::create_directory(dir / "m.gltf");  // cannot be opened as a file
    Status s =
        exportGltf(threeSurfaceModel(), 1.0f, "m", dir.folder(), threeSurfaceTextures(), false);
    EXPECT_FALSE(s);
    EXPECT_NE(s.message().find(dir / "m.gltf"), std::string::npos) << s.message();
    // filesBelow does not list the directory itself, so an empty list means that the .bin and the
    // PNG are gone.
    EXPECT_EQ(test::filesBelow(dir.path()), std::vector<std::string>{});
    // The cleanup must remove only what the export wrote, not the directory that was in its way.
    EXPECT_TRUE(fs::is_directory(dir / "m.gltf"));
}

// An unwritable folder and a model it refuses: tests/unit/WriterFailureTest.cpp.
TEST(GltfWriter, TextureThatCannotBeConvertedIsNamedAndLeftOut) {
    const TriModel model = threeSurfaceModel();
    TempDir dir;
    // The right mark but no header after it, so the data passes for DDS at first sight and fails
    // when it is converted.
    GltfTextures textures = {{"broken.dds", std::vector<std::uint8_t>{'D', 'D', 'S', ' '}}};
    Status s = exportGltf(model, 1.0f, "m", dir.folder(), textures, true);
    EXPECT_FALSE(s);
    EXPECT_NE(s.message().find("broken.dds"), std::string::npos) << s.message();
    // The model is still written, that surface untextured.
    const tinygltf::Model gltf = readBack(dir.folder() + "m.glb");
    EXPECT_EQ(imageOfMaterial(gltf, 0), nullptr);
}

// --- PNG ---------------------------------------------------------------------

TEST(PngEncoder, PixelsComeBackFromLibpng) {
    // Six pixels of four bytes, 24 in all. The third has alpha 0 with full blue, so an encoder
    // that multiplied colour by alpha or cleared transparent pixels would be caught.
    const std::vector<std::uint8_t> rgba = {255, 0,  0,  255, 0,  255, 0,  128, 0,  0,   255, 0,
                                            10,  20, 30, 40,  50, 60,  70, 80,  90, 100, 110, 120};
    std::vector<std::uint8_t> png;
    ASSERT_TRUE(encodePng(3, 2, rgba, png));
    png_image image;
    // libpng's simplified interface needs the structure zeroed and the version set before the
    // first call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size()));
    // Set after the header is read, which stores the file's own format here, and before
    // PNG_IMAGE_SIZE, which works out the buffer size from it.
    image.format = PNG_FORMAT_RGBA;
    EXPECT_EQ(image.width, 3u);
    EXPECT_EQ(image.height, 2u);
    std::vector<std::uint8_t> back(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, back.data(), 0, nullptr));
    EXPECT_EQ(back, rgba);

    // 3 x 3 pixels need 36 bytes and the buffer has 24, so the encoder has to compare the sizes
    // before it reads. A zero width is refused as well.
    EXPECT_FALSE(encodePng(3, 3, rgba, png));
    EXPECT_FALSE(encodePng(0, 2, rgba, png));
}

TEST(PngEncoder, DdsFilesItDoesNotReadAreToldApart) {
    // Starts from a readable file and replaces two header words, so the pixel format is the one
    // thing that can make the conversion fail.
    auto withFlags = [](std::uint32_t flags, std::uint32_t fourCC) {
        std::vector<std::uint8_t> dds = luminanceDds(2, 2, 0);
        std::memcpy(dds.data() + 80, &flags, 4);
        std::memcpy(dds.data() + 84, &fourCC, 4);
        return dds;
    };
    std::vector<std::uint8_t> truncated = luminanceDds(4, 4, 0);
    // A 4 x 4 image needs 128 + 16 = 144 bytes. At 130 the header is whole and two pixels are
    // left, so the failure comes from the image data.
    truncated.resize(130);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* reason;
    };
    // The code in the DX10 row is stored low byte first, as 44 58 31 30, which spells the name the
    // message must repeat. The text row is longer than a header, so it is refused for its content,
    // not its length.
    const Case cases[] = {
        {"text", std::vector<std::uint8_t>(200, 'x'), "not a DDS file"},
        {"empty", {}, "not a DDS file"},
        {"DX10 block", withFlags(0x4, 0x30315844), "compressed format DX10 is not read"},
        {"uncompressed RGB", withFlags(0x40, 0), "pixel format is not read"},
        {"cut short", truncated, "ends before its image"},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> png;
        Status s = convertDdsToPng(c.bytes, png);
        EXPECT_FALSE(s) << c.name;
        EXPECT_NE(s.message().find(c.reason), std::string::npos) << c.name << ": " << s.message();
    }
}

// --- readers no one here wrote ----------------------------------------------

std::string demoDir() {
    return test::demoGameDir();
}

struct DemoModel {
    const char* model;
    const char* texture;
    std::uint32_t faces;  // triangles left after the degenerate ones are dropped
};

// The order matters: writeDemoModels writes the files in this order, and the assimp test finds a
// file's model again from its position.
std::vector<DemoModel> demoModels() {
    return {{"models/ship/hull.tri", "models/ship/hull_d.dds", 224},
            {"models/crate.tri", "textures/crate_d.dds", 12},
            {"models/props/globe.tri", "textures/globe_l.dds", 352}};
}

// Every demo model written textured and untextured, as .glb and .gltf.
std::vector<std::string> writeDemoModels(const std::string& folder) {
    ArchiveSet archives;
    archives.openFolder(demoDir());
    std::vector<std::string> files;
    for (const DemoModel& demo : demoModels()) {
        const std::int32_t model = archives.findEntry(demo.model);
        const std::int32_t texture = archives.findEntry(demo.texture);
        EXPECT_GE(model, 0);
        EXPECT_GE(texture, 0);
        // A negative index means the entry was not found. Skipping it avoids a bad array access,
        // and the shorter list then fails the size check in the calling test.
        if (model < 0 || texture < 0)
            continue;
        TriModel tri;
        EXPECT_TRUE(tri.loadFromEntry(archives.entries()[model]));
        const std::string stem = fs::path(demo.model).stem().string();
        // Repeats the one texture for each surface, so the whole model is textured however many
        // surfaces it has.
        GltfTextures textures(tri.surfaceCount(),
                              {fileNameOf(demo.texture),
                               ArchiveSet::readEntry(archives.entries()[texture])});
        for (bool binary : {true, false}) {
            const std::string ext = binary ? ".glb" : ".gltf";
            EXPECT_TRUE(exportGltf(tri, 0.5f, stem, folder, {}, binary));
            EXPECT_TRUE(exportGltf(tri, 0.5f, stem + "-textured", folder, textures, binary));
            // Four files for each model, in a fixed order: .glb plain and textured, then .gltf
            // plain and textured. The division by 4 in the assimp test relies on this count.
            files.push_back(folder + stem + ext);
            files.push_back(folder + stem + "-textured" + ext);
        }
    }
    return files;
}

TEST(GltfReaders, KhronosValidatorFindsNoErrorInTheDemoModels) {
    VESTREL_LINUX_ONLY(VESTREL_LINUX_CHECKER);
    VESTREL_REQUIRE_GLTF_VALIDATOR();
    ASSERT_FALSE(demoDir().empty()) << "VESTREL_DEMO_DIR is not set";
    TempDir dir;
    std::vector<std::string> files = writeDemoModels(dir.folder());
    // The edge cases of the writer too: no triangle at all, 32-bit indices.
    std::vector<TriVertex> many(65536, makeVertex(0, 0, 0));
    // Moves two of the vertices off the origin so that triangle 0, 1, 65535 has an area instead of
    // being three equal points.
    many[65535] = makeVertex(1, 1, 0);
    many[1] = makeVertex(1, 0, 0);
    ASSERT_TRUE(
        exportGltf(makeModel(many, {{{0, 1, 65535}}, {}}, 32), 1, "wide", dir.folder(), {}, true));
    ASSERT_TRUE(
        exportGltf(makeModel({makeVertex(0, 0, 0)}, {{}}), 1, "empty", dir.folder(), {}, true));
    files.push_back(dir.folder() + "wide.glb");
    files.push_back(dir.folder() + "empty.glb");
    // Three models with four files each make 12, plus the two edge cases. Without this check, a
    // model that was skipped would go unnoticed.
    ASSERT_EQ(files.size(), 14u);
    for (const std::string& file : files) EXPECT_GLTF_VALID(file);
}

TEST(GltfReaders, AssimpOpensTheDemoModelsWithTheirFaceCounts) {
    VESTREL_LINUX_ONLY(VESTREL_LINUX_CHECKER);
    VESTREL_REQUIRE(test::runCommand("assimp version").status == 0,
                    "assimp (Debian package assimp-utils)");
    ASSERT_FALSE(demoDir().empty()) << "VESTREL_DEMO_DIR is not set";
    TempDir dir;
    const std::vector<std::string> files = writeDemoModels(dir.folder());
    ASSERT_EQ(files.size(), 12u);
    for (std::size_t i = 0; i < files.size(); ++i) {
        // Files 0 to 3 belong to model 0, 4 to 7 to model 1 and 8 to 11 to model 2.
        const DemoModel demo = demoModels()[i / 4];
        const test::ProgramRun run = test::runCommand("assimp info " + test::shellQuoted(files[i]));
        const std::string out = run.all();
        ASSERT_EQ(run.status, 0) << files[i] << "\n" << out;
        // Relies on the exact column spacing of assimp's report. The spaces before the number and
        // the line end after it keep 12 from matching 112 or 120.
        EXPECT_NE(out.find("Faces:              " + std::to_string(demo.faces) + "\n"),
                  std::string::npos)
            << files[i] << "\n"
            << out;
    }
}

}  // namespace
}  // namespace vestrel
