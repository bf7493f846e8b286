#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archive/ArchiveSet.h"
#include "model/ModelMemory.h"
#include "util/ByteReader.h"
#include "util/Status.h"

namespace vestrel {

#pragma pack(push, 1)
struct TriHeader {
    std::uint8_t versionMajor = 0;
    std::uint8_t versionMinor = 0;
    std::uint8_t reserved0[12] = {};
    std::uint32_t vertexSize = 0;
    std::uint32_t vertexCount = 0;
    std::uint32_t surfaceCount = 0;
    std::uint8_t reserved1[20] = {};
    float boundsMin[3] = {};
    float boundsMax[3] = {};
    std::uint8_t reserved2[16] = {};
};

struct TriSurface {
    std::uint32_t primitiveType = 0;  // 5: strip; anything else: list
    std::uint8_t reserved[16] = {};
    std::uint32_t primitiveCount = 0;
};
#pragma pack(pop)
static_assert(sizeof(TriHeader) == 86);
static_assert(sizeof(TriSurface) == 24);

// The leading 32 bytes of every vertex.
struct TriVertex {
    float position[3];
    float normal[3];
    float uv[2];
};
static_assert(sizeof(TriVertex) == 32);

struct TriTriangle {
    std::uint16_t index[3];
};

constexpr std::uint32_t kStripType = 5;

// One surface as a .tri file stores it: its record and its indices, written
// as they stand (a strip holds primitiveCount + 2, a list 3 x primitiveCount).
struct TriSurfaceBlock {
    TriSurface record;
    std::vector<std::uint16_t> indices;
};

// The bytes of a .tri file (its layout is drawn above the parser in
// TriModel.cpp): the header as given, counts included, then vertexData
// (vertexCount x vertexSize bytes), the surfaces' records and their indices.
// Nothing is checked, so a test can write a file that lies.
std::vector<std::uint8_t> encodeTri(const TriHeader& header, ByteSpan vertexData,
                                    const std::vector<TriSurfaceBlock>& surfaces);

// A model's vertex bytes and one surface's triangles. A loaded model keeps
// them in one block of memory taken at its final size (see ModelAllocator:
// resize leaves new elements unset).
using VertexBytes = std::vector<std::uint8_t, ModelAllocator<std::uint8_t>>;
using TriangleList = std::vector<TriTriangle, ModelAllocator<TriTriangle>>;

// A .tri model. Every surface is a triangle list once loaded.
class TriModel {
public:
    TriHeader header;
    VertexBytes vertexData;  // vertexCount * vertexSize bytes
    std::vector<TriSurface> surfaces;
    std::vector<TriangleList> surfaceTriangles;
    std::vector<std::string> textureNames;
    std::uint32_t triangleTotal = 0;

    // Parse from bytes starting at the model's first byte. On failure the
    // model is left exactly as it was and the status says why ("cut short in
    // the vertex block", "surface 2: index 70000 past the last vertex (1234)",
    // "not a regular file"), without naming the file: the caller does.
    Status readStream(ByteSpan bytes);
    Status readFile(const std::string& path);
    Status readEntry(const ArchiveEntry& entry);
    // What the information figures need, checked as a read checks the model:
    // the header, the surface records and the triangle counts, with
    // vertexData and surfaceTriangles left empty.
    Status readFigures(const std::string& path);
    Status readEntryFigures(const ArchiveEntry& entry);
    // The same as a bare yes or no.
    bool loadFromStream(ByteSpan bytes);
    bool loadFromFile(const std::string& path);
    bool loadFromEntry(const ArchiveEntry& entry);

    std::uint32_t vertexCount() const { return header.vertexCount; }
    std::uint32_t vertexSize() const { return header.vertexSize; }
    std::uint32_t surfaceCount() const { return header.surfaceCount; }
    // The leading 32 bytes of vertex i; all zero when vertexData does not
    // hold vertex i.
    TriVertex vertex(std::uint32_t i) const;
    // Whether every triangle's indices name a vertex the model holds, as a
    // reader of the file demands; a failure names the first that does not
    // (surfaces and triangles counted from 1, as the reader's messages do).
    Status checkIndices() const;

    // The writers: scale multiplies every position (a 32-bit float product);
    // name is the base name without extension; folder ends with '/' (or is
    // empty for the current folder). A file that cannot be written is a
    // failure naming it; what could be written still is.
    Status exportObj(float scale, const std::string& name, const std::string& folder) const;
    Status exportX(float scale, const std::string& name, const std::string& folder) const;
    Status export3ds(float scale, const std::string& name, const std::string& folder) const;

private:
    Status readModelFile(const std::string& path, bool keep);
};

}  // namespace vestrel
