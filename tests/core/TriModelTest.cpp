/*
 * Loads TRI models built in memory and compares what TriModel keeps with what was written.
 * TriBuilder describes a model, build() turns it into bytes, and a test may cut or overwrite some
 * of them before a TriModel reads the result. Tables cover header values, the turning of strips
 * and lists into triangles, and input that must fail and leave the earlier model as it was. The
 * last tests send the same bytes through files and archive entries.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "core/TriBuilder.h"
#include "model/TriModel.h"
#include "tests/support/TestSystem.h"

namespace vestrel {
namespace {

using test::TriBuilder;
using Tri = std::array<std::uint16_t, 3>;
using Bytes = std::vector<std::uint8_t>;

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
    // The list gives one triangle and the strip two, (0, 1, 3) and the reversed (2, 3, 1), hence
    // the total of 3 in other tests. The offsets counted by hand further down depend on this exact
    // shape.
    b.surfaces = {TriBuilder::list({0, 1, 2}), TriBuilder::strip({0, 1, 3, 2})};
    return b;
}

// Header and surface records are compared as raw bytes, so reserved bytes count too. The loop
// needs equal sizes; the ASSERT for that ends only this helper, not the calling test.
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
// gtest finds this by the argument's type, so it must stay in the namespace of HeaderCase; without
// it a failing case is printed as raw bytes.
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

// The accepted versions here have major 1 or minor 4: 7.4 and 1.9 load, 2.3 and 0.0 do not.
// Version rows keep size 32 and size rows keep version 1.4, so a failing row points at one rule.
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
    // The count becomes the number of triangles kept: a strip written with count 3 that loses two
    // degenerate ones ends with 1. The type stays as read.
    EXPECT_EQ(m.surfaces[0].primitiveCount, c.triangles.size());
    EXPECT_EQ(m.surfaces[0].primitiveType, c.surface.type);
    // A strip of count 0 still has two indices, 6 and 7 in the table; left unread, they would turn
    // this surface into (6, 7, 1).
    EXPECT_EQ(trianglesOf(m, 1), (std::vector<Tri>{{1, 2, 3}}));
    EXPECT_EQ(m.triangleTotal, c.triangles.size() + 1);
}

// Type 5 is a strip of count + 2 indices; 4, and 7 too, is read as a list of count * 3. Triangles
// at odd strip positions are reversed, and dropped ones still count as positions. In 5, 5, 6, 7
// position 0 (5, 5, 6) is dropped and position 1 (5, 6, 7) comes out as (7, 6, 5). A list keeps
// its repeated indices.
INSTANTIATE_TEST_SUITE_P(
    Table, TriSurfaceConversion,
    ::testing::Values(
        SurfaceCase{"StripAlternatesWinding", {5, 2, {0, 1, 2, 3}}, {{0, 1, 2}, {3, 2, 1}}},
        SurfaceCase{
            "StripDropsDegenerateKeepsPositionParity", {5, 3, {0, 1, 1, 2, 3}}, {{1, 2, 3}}},
        SurfaceCase{"StripOddPositionKeptReversed", {5, 2, {5, 5, 6, 7}}, {{7, 6, 5}}},
        SurfaceCase{"StripCountZeroConsumesTwoIndices", {5, 0, {6, 7}}, {}},
        SurfaceCase{"ListCountZeroConsumesNothing", {4, 0, {}}, {}},
        SurfaceCase{"ListKeepsRepeatedIndex", {4, 2, {0, 0, 1, 2, 3, 4}}, {{0, 0, 1}, {2, 3, 4}}},
        SurfaceCase{"OtherTypeIsAList", {7, 1, {6, 5, 4}}, {{6, 5, 4}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TriModel, KeepsHeaderVerticesAndSurfacesAsRead) {
    TriBuilder b;
    // 48 rather than 32, so a reader that steps by 32 bytes would find vertex 1 in the wrong
    // place.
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
    // 85 is the last byte of the 86-byte header, so this also shows that the header is read to its
    // end.
    bytes[85] = 0xCD;
    bytes[TriBuilder::kHeaderSize + 3 * 48 + 4] = 0xEF;  // a surface's reserved byte

    TriModel m;
    ASSERT_TRUE(m.loadFromStream(bytes));
    // Holds only while the header struct has the file's exact byte layout, with no padding.
    EXPECT_EQ(std::memcmp(&m.header, bytes.data(), sizeof m.header), 0);
    EXPECT_EQ(m.vertexCount(), 3u);
    EXPECT_EQ(m.vertexSize(), 48u);
    EXPECT_EQ(m.surfaceCount(), 3u);
    EXPECT_EQ(m.header.boundsMin[0], -1.5f);
    EXPECT_EQ(m.header.boundsMax[2], 3.0f);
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
    // Loading makes one empty name per surface, even for a surface with no triangles.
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

// --- damaged and hostile input ----------------------------------------------

struct HostileCase {
    const char* name;
    // A function, so the bytes are built when the case runs and not while the table is registered.
    std::function<Bytes()> bytes;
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
// 214 plus two records of 24 bytes. The count is at offset 20 of a record, so the table below
// reaches the list's count at kSurfacesAt + 20 and the strip's at 24 + 20 = 44.
constexpr std::size_t kIndicesAt = 262;

class TriHostileInput : public ::testing::TestWithParam<HostileCase> {};

TEST_P(TriHostileInput, FailsAndKeepsThePreviousModel) {
    TriModel m;
    ASSERT_TRUE(m.loadFromStream(square().build()));
    // Set by hand after loading, so a failed load that cleared the names would show up as a
    // difference.
    m.textureNames = {"kept.dds", ""};
    TriModel before = m;
    EXPECT_FALSE(m.loadFromStream(GetParam().bytes()));
    expectSameModel(m, before);
}

// The cuts end in different parts: 240, for instance, lies in the second surface record and 275 is
// one byte short of the strip's end. A vertex count of 5 moves the surface table to 246, from
// where its 48 bytes would reach 294 in a file of 276. A strip count of 0xFFFFFFFF plus 2 is 1 in
// 32 bits, which would look like a tiny block.
INSTANTIATE_TEST_SUITE_P(
    Table, TriHostileInput,
    ::testing::Values(
        HostileCase{"Empty", [] { return Bytes{}; }},
        HostileCase{"TruncatedHeader", [] { return cut(square().build(), 85); }},
        HostileCase{"TruncatedVertices", [] { return cut(square().build(), 200); }},
        HostileCase{"TruncatedSurfaceTable", [] { return cut(square().build(), 240); }},
        HostileCase{"TruncatedListIndices", [] { return cut(square().build(), 266); }},
        HostileCase{"TruncatedStripIndices", [] { return cut(square().build(), 275); }},
        HostileCase{"LyingVertexCount",
                    [] { return patched(square().build(), TriBuilder::kVertexCountAt, 5); }},
        HostileCase{
            "HugeVertexCount",
            [] { return patched(square().build(), TriBuilder::kVertexCountAt, 4000000000u); }},
        HostileCase{"HugeVertexBlockOf72ByteVertices",
                    [] {
                        Bytes b = patched(square().build(), TriBuilder::kVertexSizeAt, 72);
                        // 72 * 0x40000000 is 18 * 2^32, which is 0 in 32 bits; the size must be
                        // computed wider for the block to be seen as too large.
                        return patched(b, TriBuilder::kVertexCountAt, 0x40000000u);
                    }},
        HostileCase{
            "HugeSurfaceCount",
            [] { return patched(square().build(), TriBuilder::kSurfaceCountAt, 0xFFFFFFFFu); }},
        HostileCase{"HugeListCount",
                    [] { return patched(square().build(), kSurfacesAt + 20, 0xFFFFFFFFu); }},
        HostileCase{"StripCountThatWrapsIn32Bits",
                    [] { return patched(square().build(), kSurfacesAt + 44, 0xFFFFFFFFu); }},
        HostileCase{"ListIndexEqualToVertexCount",
                    [] {
                        Bytes b = square().build();
                        // Low byte of the list's second index, turning 1 into 4; with four
                        // vertices the last valid index is 3.
                        b[kIndicesAt + 2] = 4;
                        return b;
                    }},
        HostileCase{"StripIndexOutOfRange",
                    [] {
                        Bytes b = square().build();
                        b[kIndicesAt + 6 + 7] = 0xFF;  // high byte of the strip's last index
                        return b;
                    }},
        HostileCase{"IndexIntoNoVertices",
                    [] {
                        TriBuilder b;
                        // With no vertices even index 0 is out of range.
                        b.surfaces = {TriBuilder::list({0, 0, 0})};
                        return b.build();
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

// --- files and archive entries ----------------------------------------------

class TempDir {
public:
    TempDir() { path_ = test::makeTempFolder("vestrel-tri-"); }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

void writeFile(const std::string& path, const Bytes& bytes) {
    // The temporary stream closes at the end of the statement, so the file is complete when the
    // function returns.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

TEST(TriModel, LoadsFromFile) {
    TempDir dir;
    writeFile(dir.file("square.tri"), square().build());
    TriModel m;
    EXPECT_TRUE(m.loadFromFile(dir.file("square.tri")));
    EXPECT_EQ(m.triangleTotal, 3u);
    EXPECT_FALSE(m.loadFromFile(dir.file("missing.tri")));
    EXPECT_FALSE(m.loadFromFile(dir.file("")));  // a folder
    EXPECT_EQ(m.triangleTotal, 3u);
}

// A .stuff archive: fileCount, then per file dataSize, nameLength, the name
// and a zero byte, then the contents back to back.
Bytes stuffArchive(const std::vector<std::pair<std::string, Bytes>>& files,
                   const std::vector<std::uint32_t>& storedSizes) {
    // storedSizes needs one entry per file. It is written as given and may differ from the real
    // size, while the contents go in whole.
    Bytes out(4);
    TriBuilder::putU32(out, 0, std::uint32_t(files.size()));
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string& name = files[i].first;
        std::size_t at = out.size();
        out.resize(at + 8);
        TriBuilder::putU32(out, at, storedSizes[i]);
        TriBuilder::putU32(out, at + 4, std::uint32_t(name.size()));
        out.insert(out.end(), name.begin(), name.end());
        out.push_back(0);
    }
    for (const auto& f : files) out.insert(out.end(), f.second.begin(), f.second.end());
    return out;
}

TEST(TriModel, LoadsFromArchiveEntry) {
    Bytes model = square().build();
    // Loses the high byte of the strip's last index. It must be the last file in b.stuff, or the
    // read would go on into the next file's bytes.
    Bytes truncated = cut(model, model.size() - 1);
    TempDir dir;
    // a.stuff: the model's stored size is understated; the header decides
    // what is read. b.stuff: the second model runs one byte past the end.
    writeFile(dir.file("a.stuff"),
              stuffArchive({{"junk.txt", {9, 9, 9, 9}}, {"Models\\Square.tri", model}}, {4, 10}));
    writeFile(dir.file("b.stuff"),
              stuffArchive({{"square.tri", model}, {"short.tri", truncated}},
                           {std::uint32_t(model.size()), std::uint32_t(truncated.size())}));
    ArchiveSet set;
    set.addArchive(dir.file("a.stuff"));
    set.addArchive(dir.file("b.stuff"));
    ASSERT_EQ(set.entries().size(), 4u);

    TriModel m;
    // Entries are numbered in the order added: 0 and 1 from a.stuff, 2 and 3 from b.stuff.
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
