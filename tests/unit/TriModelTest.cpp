#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "support/TriBuilder.h"
#include "model/TriModel.h"
#include "support/ArchiveBuilder.h"

namespace vestrel {
namespace {

using test::TriBuilder;
using Tri = std::array<std::uint16_t, 3>;
using Bytes = std::vector<std::uint8_t>;
using test::TempDir;
using test::writeFile;

std::vector<Tri> trianglesOf(const TriModel& m, std::size_t surface) {
    std::vector<Tri> out;
    for (const TriTriangle& t : m.surfaceTriangles[surface]) {
        out.push_back({t.index[0], t.index[1], t.index[2]});
    }
    return out;
}

// A square of four vertices with a list and a strip surface.
TriBuilder square() {
    TriBuilder b;
    b.vertices = {TriBuilder::at(0, 0, 0), TriBuilder::at(1, 0, 0), TriBuilder::at(1, 1, 0),
                  TriBuilder::at(0, 1, 0)};
    b.surfaces = {TriBuilder::list({0, 1, 2}), TriBuilder::strip({0, 1, 3, 2})};
    return b;
}

void expectSameModel(const TriModel& a, const TriModel& b) {
    EXPECT_EQ(std::memcmp(&a.header, &b.header, sizeof a.header), 0);
    EXPECT_EQ(a.vertexData, b.vertexData);
    ASSERT_EQ(a.surfaces.size(), b.surfaces.size());
    for (std::size_t i = 0; i < a.surfaces.size(); ++i) {
        EXPECT_EQ(std::memcmp(&a.surfaces[i], &b.surfaces[i], sizeof(TriSurface)), 0);
        EXPECT_EQ(trianglesOf(a, i), trianglesOf(b, i));
    }
    EXPECT_EQ(a.textureNames, b.textureNames);
    EXPECT_EQ(a.triangleTotal, b.triangleTotal);
}

// --- header rules -----------------------------------------------------------

struct HeaderCase {
    const char* name;
    std::uint8_t major, minor;
    std::uint32_t vertexSize;
    bool loads;
};
void PrintTo(const HeaderCase& c, std::ostream* os) {
    *os << c.name;
}

class TriHeaderRule : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(TriHeaderRule, AcceptsOnlyTheKnownVersionsAndVertexSizes) {
    const HeaderCase& c = GetParam();
    TriBuilder b = square();
    b.versionMajor = c.major;
    b.versionMinor = c.minor;
    b.vertexSize = c.vertexSize;
    TriModel m;
    EXPECT_EQ(m.loadFromStream(b.build()), c.loads);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TriHeaderRule,
    ::testing::Values(HeaderCase{"v1_0", 1, 0, 32, true}, HeaderCase{"v1_4", 1, 4, 32, true},
                      HeaderCase{"v0_4", 0, 4, 32, true}, HeaderCase{"v7_4", 7, 4, 32, true},
                      HeaderCase{"v1_9", 1, 9, 32, true}, HeaderCase{"v2_3", 2, 3, 32, false},
                      HeaderCase{"v0_0", 0, 0, 32, false}, HeaderCase{"size72", 1, 4, 72, true},
                      HeaderCase{"size40", 1, 4, 40, true}, HeaderCase{"size36", 1, 4, 36, false},
                      HeaderCase{"size80", 1, 4, 80, false}, HeaderCase{"size0", 1, 4, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

// --- surfaces ---------------------------------------------------------------

struct SurfaceCase {
    const char* name;
    TriBuilder::Surface surface;
    std::vector<Tri> triangles;
};
void PrintTo(const SurfaceCase& c, std::ostream* os) {
    *os << c.name;
}

class TriSurfaceConversion : public ::testing::TestWithParam<SurfaceCase> {};

// A list surface (1, 2, 3) follows the case's surface, so a wrong index
// consumption shows up in the second surface.
TEST_P(TriSurfaceConversion, GivesTheKeptTrianglesAndConsumesTheBlock) {
    const SurfaceCase& c = GetParam();
    TriBuilder b;
    for (int i = 0; i < 8; ++i) b.vertices.push_back(TriBuilder::at(float(i), 0, 0));
    b.surfaces = {c.surface, TriBuilder::list({1, 2, 3})};
    TriModel m;
    ASSERT_TRUE(m.loadFromStream(b.build()));
    EXPECT_EQ(trianglesOf(m, 0), c.triangles);
    EXPECT_EQ(m.surfaces[0].primitiveCount, c.triangles.size());
    EXPECT_EQ(m.surfaces[0].primitiveType, c.surface.type);
    EXPECT_EQ(trianglesOf(m, 1), (std::vector<Tri>{{1, 2, 3}}));
    EXPECT_EQ(m.triangleTotal, c.triangles.size() + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TriSurfaceConversion,
    ::testing::Values(
        SurfaceCase{"StripAlternatesWinding", {5, 2, {0, 1, 2, 3}}, {{0, 1, 2}, {3, 2, 1}}},
        SurfaceCase{
            "StripDropsDegenerateKeepsPositionParity", {5, 3, {0, 1, 1, 2, 3}}, {{1, 2, 3}}},
        SurfaceCase{"StripOddPositionKeptReversed", {5, 2, {5, 5, 6, 7}}, {{7, 6, 5}}},
        // One kept, one dropped, then position 2: even by position, odd by
        // the count of triangles kept before it.
        SurfaceCase{"StripDropBetweenKeptTrianglesKeepsPositionParity",
                    {5, 3, {0, 1, 2, 1, 3}},
                    {{0, 1, 2}, {2, 1, 3}}},
        SurfaceCase{"StripCountZeroConsumesTwoIndices", {5, 0, {6, 7}}, {}},
        SurfaceCase{"ListCountZeroConsumesNothing", {4, 0, {}}, {}},
        SurfaceCase{"ListKeepsRepeatedIndex", {4, 2, {0, 0, 1, 2, 3, 4}}, {{0, 0, 1}, {2, 3, 4}}},
        SurfaceCase{"OtherTypeIsAList", {7, 1, {6, 5, 4}}, {{6, 5, 4}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TriModel, KeepsHeaderVerticesAndSurfacesAsRead) {
    TriBuilder b;
    b.vertexSize = 48;
    b.boundsMin[0] = -1.5f;
    b.boundsMax[2] = 3.0f;
    b.vertices = {{{1, 2, 3}, {0, 1, 0}, {0.25f, 0.5f}},
                  {{4, 5, 6}, {1, 0, 0}, {1, 0}},
                  TriBuilder::at(7, 8, 9)};
    b.surfaces = {TriBuilder::strip({0, 1, 2, 0}), TriBuilder::list({2, 1, 0}),
                  TriBuilder::list({})};
    Bytes bytes = b.build();
    bytes[2] = 0xAB;  // reserved bytes are carried
    bytes[85] = 0xCD;
    bytes[TriBuilder::kHeaderSize + 3 * 48 + 4] = 0xEF;  // a surface's reserved byte

    TriModel m;
    ASSERT_TRUE(m.loadFromStream(bytes));
    EXPECT_EQ(std::memcmp(&m.header, bytes.data(), sizeof m.header), 0);
    EXPECT_EQ(m.vertexCount(), 3u);
    EXPECT_EQ(m.vertexSize(), 48u);
    EXPECT_EQ(m.surfaceCount(), 3u);
    EXPECT_EQ(float(m.header.boundsMin[0]), -1.5f);  // packed: read, never bound
    EXPECT_EQ(float(m.header.boundsMax[2]), 3.0f);
    EXPECT_EQ(m.surfaces[0].reserved[0], 0xEF);

    // 16 extra bytes per vertex are kept; the leading 32 are read at stride 48.
    ASSERT_EQ(m.vertexData.size(), 3u * 48);
    for (std::size_t i = 0; i < 3; ++i) {
        for (std::size_t k = 32; k < 48; ++k) {
            EXPECT_EQ(m.vertexData[i * 48 + k], TriBuilder::extraByte(i, k));
        }
    }
    TriVertex v1 = m.vertex(1);
    EXPECT_EQ(v1.position[0], 4.0f);
    EXPECT_EQ(v1.position[2], 6.0f);
    EXPECT_EQ(v1.normal[0], 1.0f);
    EXPECT_EQ(v1.uv[0], 1.0f);
    EXPECT_EQ(m.vertex(0).uv[1], 0.5f);
    EXPECT_EQ(m.vertex(2).position[1], 8.0f);

    EXPECT_EQ(trianglesOf(m, 0), (std::vector<Tri>{{0, 1, 2}, {0, 2, 1}}));
    EXPECT_EQ(trianglesOf(m, 1), (std::vector<Tri>{{2, 1, 0}}));
    EXPECT_TRUE(trianglesOf(m, 2).empty());
    EXPECT_EQ(m.triangleTotal, 3u);
    EXPECT_EQ(m.textureNames, (std::vector<std::string>{"", "", ""}));
}

TEST(TriModel, IgnoresBytesAfterTheLastIndexBlock) {
    Bytes bytes = square().build();
    bytes.insert(bytes.end(), {1, 2, 3});
    TriModel m;
    EXPECT_TRUE(m.loadFromStream(bytes));
    EXPECT_EQ(m.triangleTotal, 3u);
}

TEST(TriModel, ReloadReplacesEverything) {
    TriModel m;
    ASSERT_TRUE(m.loadFromStream(square().build()));
    m.textureNames = {"a.dds", "b.dds"};
    TriBuilder small;
    small.vertices = {TriBuilder::at(0, 0, 0)};
    ASSERT_TRUE(m.loadFromStream(small.build()));
    EXPECT_EQ(m.vertexData.size(), 32u);
    EXPECT_TRUE(m.surfaces.empty());
    EXPECT_TRUE(m.surfaceTriangles.empty());
    EXPECT_TRUE(m.textureNames.empty());
    EXPECT_EQ(m.triangleTotal, 0u);
}

// A model of a few megabytes, large enough for the loader's one block of
// memory: 40,000 vertices of 48 bytes, a list of 200,000 triangles, a strip
// of 100,000 positions with a repeated index now and then, and a list of
// 50,000 triangles.
constexpr std::uint16_t kLargeVertices = 40000;

TriBuilder large() {
    TriBuilder b;
    b.vertexSize = 48;
    for (std::uint16_t i = 0; i < kLargeVertices; ++i)
        b.vertices.push_back(TriBuilder::at(float(i), float(i % 7), -float(i)));
    auto list = [](std::uint32_t count, std::uint32_t step) {
        TriBuilder::Surface s{4, count, {}};
        for (std::uint32_t k = 0; k < 3 * count; ++k)
            s.indices.push_back(std::uint16_t(k * step % kLargeVertices));
        return s;
    };
    TriBuilder::Surface strip{5, 100000, {}};
    for (std::uint32_t k = 0; k < 100002; ++k)
        strip.indices.push_back(std::uint16_t((k % 1000 == 999 ? k - 1 : k) % kLargeVertices));
    b.surfaces = {list(200000, 7), strip, list(50000, 13)};
    return b;
}

// The large model loads from a file and from memory into one block for its
// vertices and one for all its triangles; its lists are their index blocks
// as written, and it is the model the small-model path of a strip gives.
TEST(TriModel, LargeModelLoadsIntoBlocksTakenAtTheirFinalSize) {
    const TriBuilder b = large();
    const Bytes bytes = b.build();
    TempDir dir;
    writeFile(dir / "large.tri", bytes);
    TriModel fromFile, fromMemory;
    ASSERT_TRUE(fromFile.readFile(dir / "large.tri"));
    ASSERT_TRUE(fromMemory.readStream(bytes));
    expectSameModel(fromFile, fromMemory);

    const TriModel& m = fromFile;
    ASSERT_EQ(m.vertexData.size(), std::size_t(kLargeVertices) * 48);
    EXPECT_EQ(std::memcmp(m.vertexData.data(), bytes.data() + TriBuilder::kHeaderSize,
                          m.vertexData.size()),
              0);
    for (std::size_t j : {0, 2}) {
        std::vector<std::uint16_t> indices;
        for (const TriTriangle& t : m.surfaceTriangles[j])
            indices.insert(indices.end(), std::begin(t.index), std::end(t.index));
        EXPECT_EQ(indices, b.surfaces[j].indices) << j;
    }
    TriBuilder stripOnly;
    stripOnly.vertices = b.vertices;
    stripOnly.surfaces = {b.surfaces[1]};
    TriModel small;
    ASSERT_TRUE(small.readStream(stripOnly.build()));
    EXPECT_EQ(trianglesOf(m, 1), trianglesOf(small, 0));
    EXPECT_EQ(m.triangleTotal, 250000u + small.triangleTotal);

    const auto block = m.surfaceTriangles[0].get_allocator().block();
    ASSERT_TRUE(m.vertexData.get_allocator().block());
    ASSERT_TRUE(block);
    EXPECT_NE(m.vertexData.get_allocator().block(), block);
    for (const TriangleList& triangles : m.surfaceTriangles) {
        EXPECT_EQ(triangles.get_allocator().block(), block);
        EXPECT_TRUE(block->holds(triangles.data()));
    }
    TriModel squareModel;
    ASSERT_TRUE(squareModel.readStream(square().build()));
    EXPECT_FALSE(squareModel.vertexData.get_allocator().block());  // too small to gain
}

// A copy of a loaded model has memory of its own, so it outlives the
// original's block; a moved model takes the block with it; a list that grows
// past its piece of the block moves to the heap and the block keeps the piece.
TEST(TriModel, LargeModelCopiesMovesAndGrowsSafely) {
    const Bytes bytes = large().build();
    auto loaded = std::make_unique<TriModel>();
    ASSERT_TRUE(loaded->readStream(bytes));
    TriModel expected;
    ASSERT_TRUE(expected.readStream(bytes));

    TriModel copy = *loaded;
    EXPECT_FALSE(copy.vertexData.get_allocator().block());
    TriModel moved = std::move(*loaded);
    loaded.reset();
    expectSameModel(copy, expected);
    expectSameModel(moved, expected);
    copy = TriModel();
    expectSameModel(moved, expected);

    TriangleList& first = moved.surfaceTriangles[0];
    const std::weak_ptr<ModelBlock> triangleBlock = first.get_allocator().block();
    const std::weak_ptr<ModelBlock> vertexBlock = moved.vertexData.get_allocator().block();
    ASSERT_FALSE(triangleBlock.expired());
    ASSERT_FALSE(vertexBlock.expired());
    first.push_back(TriTriangle{{1, 2, 3}});
    EXPECT_FALSE(triangleBlock.lock()->holds(first.data()));
    EXPECT_EQ(first.size(), 200001u);
    EXPECT_EQ(first[199999].index[2], expected.surfaceTriangles[0][199999].index[2]);
    moved.vertexData.assign(10, 0xCD);
    EXPECT_TRUE(vertexBlock.lock()->holds(moved.vertexData.data()));  // its own piece, reused
    EXPECT_EQ(moved.vertexData, (VertexBytes(10, 0xCD)));
    EXPECT_TRUE(triangleBlock.lock()->holds(moved.surfaceTriangles[1].data()));

    // The blocks go with the last lists holding a piece of them.
    moved = TriModel();
    EXPECT_TRUE(triangleBlock.expired());
    EXPECT_TRUE(vertexBlock.expired());
}

// --- damaged and hostile input ----------------------------------------------

struct HostileCase {
    const char* name;
    std::function<Bytes()> bytes;
    const char* reason;  // what the failed load says
};
void PrintTo(const HostileCase& c, std::ostream* os) {
    *os << c.name;
}

Bytes cut(Bytes b, std::size_t size) {
    b.resize(size);
    return b;
}
Bytes patched(Bytes b, std::size_t at, std::uint32_t v) {
    TriBuilder::putU32(b, at, v);
    return b;
}

// square(): header 86, 4 vertices of 32 bytes (to 214), two surface records
// (to 262), the list's 6 index bytes (to 268), the strip's 8 (to 276).
constexpr std::size_t kSurfacesAt = 214;
constexpr std::size_t kIndicesAt = 262;

class TriHostileInput : public ::testing::TestWithParam<HostileCase> {};

// From memory and from a file alike: the load fails with its reason and the
// previous model stays.
TEST_P(TriHostileInput, FailsWithItsReasonAndKeepsThePreviousModel) {
    TriModel m;
    ASSERT_TRUE(m.loadFromStream(square().build()));
    m.textureNames = {"kept.dds", ""};
    TriModel before = m;
    const Bytes bytes = GetParam().bytes();
    Status fromMemory = m.readStream(bytes);
    EXPECT_FALSE(fromMemory);
    EXPECT_EQ(fromMemory.message(), GetParam().reason);
    expectSameModel(m, before);

    test::TempDir dir;
    const std::string file = dir / "hostile.tri";
    test::writeFile(file, bytes);
    Status fromFile = m.readFile(file);
    // The figures alone are checked as a load checks the model.
    TriModel figures;
    EXPECT_EQ(figures.readFigures(file).message(), GetParam().reason);
    std::filesystem::remove(file);
    EXPECT_EQ(fromFile.message(), GetParam().reason);
    expectSameModel(m, before);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TriHostileInput,
    ::testing::Values(
        HostileCase{"NotAModel", [] { return Bytes(200, 'x'); },
                    "not a model: version 120.120 (1.x or x.4 expected)"},
        HostileCase{"UnknownVertexSize",
                    [] { return patched(square().build(), TriBuilder::kVertexSizeAt, 33); },
                    "unknown vertex size 33"},
        HostileCase{"Empty", [] { return Bytes{}; }, "cut short in the header"},
        HostileCase{"TruncatedHeader", [] { return cut(square().build(), 85); },
                    "cut short in the header"},
        HostileCase{"TruncatedVertices", [] { return cut(square().build(), 200); },
                    "cut short in the vertex block (4 vertices)"},
        HostileCase{"TruncatedSurfaceTable", [] { return cut(square().build(), 240); },
                    "cut short in the surface records (2 surfaces)"},
        HostileCase{"TruncatedListIndices", [] { return cut(square().build(), 266); },
                    "cut short in the index block of surface 1"},
        HostileCase{"TruncatedStripIndices", [] { return cut(square().build(), 275); },
                    "cut short in the index block of surface 2"},
        HostileCase{"LyingVertexCount",
                    [] { return patched(square().build(), TriBuilder::kVertexCountAt, 5); },
                    "cut short in the surface records (2 surfaces)"},
        HostileCase{
            "HugeVertexCount",
            [] { return patched(square().build(), TriBuilder::kVertexCountAt, 4000000000u); },
            "cut short in the vertex block (4000000000 vertices)"},
        HostileCase{"HugeVertexBlockOf72ByteVertices",
                    [] {
                        Bytes b = patched(square().build(), TriBuilder::kVertexSizeAt, 72);
                        return patched(b, TriBuilder::kVertexCountAt, 0x40000000u);
                    },
                    "cut short in the vertex block (1073741824 vertices)"},
        HostileCase{
            "HugeSurfaceCount",
            [] { return patched(square().build(), TriBuilder::kSurfaceCountAt, 0xFFFFFFFFu); },
            "cut short in the surface records (4294967295 surfaces)"},
        HostileCase{"HugeListCount",
                    [] { return patched(square().build(), kSurfacesAt + 20, 0xFFFFFFFFu); },
                    "cut short in the index block of surface 1"},
        HostileCase{"StripCountThatWrapsIn32Bits",
                    [] { return patched(square().build(), kSurfacesAt + 44, 0xFFFFFFFFu); },
                    "cut short in the index block of surface 2"},
        HostileCase{"ListIndexEqualToVertexCount",
                    [] {
                        Bytes b = square().build();
                        b[kIndicesAt + 2] = 4;
                        return b;
                    },
                    "surface 1: index 4 past the last vertex (3)"},
        HostileCase{"StripIndexOutOfRange",
                    [] {
                        Bytes b = square().build();
                        b[kIndicesAt + 6 + 7] = 0xFF;  // high byte of the strip's last index
                        return b;
                    },
                    "surface 2: index 65282 past the last vertex (3)"},
        HostileCase{"LargeModelWithAnIndexPastTheEndInItsLastSurface",
                    [] {
                        TriBuilder b = large();
                        b.surfaces[2].indices[1234] = kLargeVertices;
                        return b.build();
                    },
                    "surface 3: index 40000 past the last vertex (39999)"},
        HostileCase{"LargeModelCutInItsLastIndexBlock",
                    [] {
                        Bytes b = large().build();
                        return cut(b, b.size() - 1);
                    },
                    "cut short in the index block of surface 3"},
        HostileCase{"LargeModelWithAStripAtAnIndexPastTheEnd",
                    [] {
                        TriBuilder b = large();
                        b.surfaces[1].indices.back() = 0xFFFF;
                        return b.build();
                    },
                    "surface 2: index 65535 past the last vertex (39999)"},
        HostileCase{"IndexIntoNoVertices",
                    [] {
                        TriBuilder b;
                        b.surfaces = {TriBuilder::list({0, 0, 0})};
                        return b.build();
                    },
                    "surface 1: index 0 but the model has no vertices"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- files and archive entries ----------------------------------------------

TEST(TriModel, LoadsFromFile) {
    TempDir dir;
    writeFile(dir / "square.tri", square().build());
    TriModel m;
    EXPECT_TRUE(m.loadFromFile(dir / "square.tri"));
    EXPECT_EQ(m.triangleTotal, 3u);
    // The figures alone: the same header, surface records and triangle
    // counts (a strip counted by its triangles), no vertices or
    // triangles kept.
    TriModel figures;
    ASSERT_TRUE(figures.readFigures(dir / "square.tri"));
    EXPECT_EQ(std::memcmp(&figures.header, &m.header, sizeof m.header), 0);
    ASSERT_EQ(figures.surfaces.size(), m.surfaces.size());
    for (std::size_t i = 0; i < m.surfaces.size(); ++i)
        EXPECT_EQ(std::memcmp(&figures.surfaces[i], &m.surfaces[i], sizeof m.surfaces[i]), 0);
    EXPECT_EQ(figures.triangleTotal, 3u);
    EXPECT_TRUE(figures.vertexData.empty());
    EXPECT_FALSE(figures.readFigures(dir / ""));
    EXPECT_FALSE(m.loadFromFile(dir / "missing.tri"));
    EXPECT_FALSE(m.loadFromFile(dir / ""));  // a folder
    EXPECT_EQ(m.triangleTotal, 3u);
}

// Only a regular file is read, and only as far as its header asks: a FIFO
// without a writer, a device that never ends and a folder are refused before
// a byte is read; a huge file that is no model stops at its header. Each of
// these answers at once (a hang here times the test out).
TEST(TriModel, RefusesWhatIsNoModelFileWithoutReadingIt) {
    TempDir dir;
#ifndef _WIN32
    const std::string fifo = dir / "pipe.tri";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
#endif
    const std::string zeros = dir / "zeros.bin";  // 3 GiB, sparse
    writeFile(zeros, {});
    std::filesystem::resize_file(zeros, 3ull << 30);
    const std::string lying = dir / "lying.tri";  // a good header, then 3 GiB of zeros
    Bytes header = patched(square().build(), TriBuilder::kVertexCountAt, 0x7FFFFFFF);
    writeFile(lying, patched(header, TriBuilder::kVertexSizeAt, 72));
    std::filesystem::resize_file(lying, 3ull << 30);
    struct Case {
        std::string path;
        const char* reason;
    } cases[] = {
#ifdef _WIN32
        {"NUL", "not a regular file"},  // no FIFOs on Windows
#else
        {fifo, "not a regular file"},
        {"/dev/zero", "not a regular file"},
#endif
        {dir / "", "a folder, not a file"},
        {dir / "missing.tri", "No such file or directory"},
        {zeros, "not a model: version 0.0 (1.x or x.4 expected)"},
        {lying, "cut short in the vertex block (2147483647 vertices)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        TriModel m;
        Status s = m.readFile(c.path);
        EXPECT_FALSE(s);
        EXPECT_EQ(s.message(), c.reason);
        EXPECT_TRUE(m.vertexData.empty());
    }
}

TEST(TriModel, LoadsFromArchiveEntry) {
    Bytes model = square().build();
    Bytes truncated = cut(model, model.size() - 1);
    TempDir dir;
    // a.stuff: the model's stored size is understated; the header decides
    // what is read. b.stuff: the second model runs one byte past the end.
    writeFile(dir / "a.stuff",
              test::stuffBytes({{"junk.txt", {9, 9, 9, 9}}, {"Models\\Square.tri", model, 10}}));
    writeFile(dir / "b.stuff", test::stuffBytes({{"square.tri", model}, {"short.tri", truncated}}));
    ArchiveSet set;
    set.addArchive(dir / "a.stuff");
    set.addArchive(dir / "b.stuff");
    ASSERT_EQ(set.entries().size(), 4u);

    TriModel m;
    EXPECT_TRUE(m.loadFromEntry(set.entries()[1]));
    EXPECT_EQ(m.triangleTotal, 3u);
    TriModel before = m;
    EXPECT_FALSE(m.loadFromEntry(set.entries()[3]));
    expectSameModel(m, before);
    // A failed parse leaves the archive readable.
    TriModel again;
    EXPECT_TRUE(again.loadFromEntry(set.entries()[2]));
    EXPECT_EQ(set.readEntry(set.entries()[0]), (Bytes{9, 9, 9, 9}));
}

}  // namespace
}  // namespace vestrel
