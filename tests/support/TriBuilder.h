#pragma once

// Builds .tri model bytes in memory for tests.
//
//   TriBuilder b;
//   b.vertexSize = 48;
//   b.vertices = {TriBuilder::at(0, 0, 0), TriBuilder::at(1, 0, 0), TriBuilder::at(0, 1, 0)};
//   b.surfaces = {TriBuilder::list({0, 1, 2}), TriBuilder::strip({0, 1, 2, 0})};
//   std::vector<std::uint8_t> bytes = b.build();
//
// Counts in the header are taken from the vectors; tests that need a lying
// count patch the bytes afterwards with putU32.

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "model/TriModel.h"
#include "util/ByteWriter.h"

namespace vestrel::test {

struct TriBuilder {
    struct Surface {
        std::uint32_t type = 4;              // 5: strip
        std::uint32_t count = 0;             // primitiveCount as stored
        std::vector<std::uint16_t> indices;  // written as they stand
    };

    std::uint8_t versionMajor = 1;
    std::uint8_t versionMinor = 4;
    std::uint32_t vertexSize = 32;
    float boundsMin[3] = {};
    float boundsMax[3] = {};
    std::vector<TriVertex> vertices;
    std::vector<Surface> surfaces;

    // Header field offsets, for patching.
    static constexpr std::size_t kVertexSizeAt = 14;
    static constexpr std::size_t kVertexCountAt = 18;
    static constexpr std::size_t kSurfaceCountAt = 22;
    static constexpr std::size_t kHeaderSize = 86;

    // One triangle in one list surface: the smallest model that loads.
    static TriBuilder triangle() {
        TriBuilder b;
        b.vertices = {at(0, 0, 0), at(1, 0, 0), at(0, 1, 0)};
        b.surfaces = {list({0, 1, 2})};
        return b;
    }
    static TriVertex at(float x, float y, float z) {
        return TriVertex{{x, y, z}, {0, 0, 1}, {0, 0}};
    }
    static Surface list(std::initializer_list<std::uint16_t> idx) {
        return {4, static_cast<std::uint32_t>(idx.size() / 3), idx};
    }
    static Surface strip(std::initializer_list<std::uint16_t> idx) {
        return {5, static_cast<std::uint32_t>(idx.size() < 2 ? 0 : idx.size() - 2), idx};
    }
    // Byte k (from 32 on) of vertex i in a vertex larger than 32 bytes.
    static std::uint8_t extraByte(std::size_t i, std::size_t k) {
        return static_cast<std::uint8_t>(i * 7 + k);
    }

    // Writes v at byte at, growing bytes when they end before at + 4.
    static void putU32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t v) {
        if (bytes.size() < at + 4)
            bytes.resize(at + 4);
        storeU32(bytes.data() + at, v);
    }

    std::vector<std::uint8_t> build() const {
        TriHeader header;
        header.versionMajor = versionMajor;
        header.versionMinor = versionMinor;
        header.vertexSize = vertexSize;
        header.vertexCount = static_cast<std::uint32_t>(vertices.size());
        header.surfaceCount = static_cast<std::uint32_t>(surfaces.size());
        for (int i = 0; i < 3; ++i) {
            header.boundsMin[i] = boundsMin[i];
            header.boundsMax[i] = boundsMax[i];
        }
        std::vector<std::uint8_t> vertexData;
        for (std::size_t i = 0; i < vertices.size(); ++i) {
            const TriVertex& v = vertices[i];
            for (float f : v.position) appendF32(vertexData, f);
            for (float f : v.normal) appendF32(vertexData, f);
            for (float f : v.uv) appendF32(vertexData, f);
            for (std::size_t k = 32; k < vertexSize; ++k) vertexData.push_back(extraByte(i, k));
        }
        std::vector<TriSurfaceBlock> blocks;
        for (const Surface& s : surfaces) {
            TriSurfaceBlock& block = blocks.emplace_back();
            block.record.primitiveType = s.type;
            block.record.primitiveCount = s.count;
            block.indices = s.indices;
        }
        return encodeTri(header, vertexData, blocks);
    }
};

}  // namespace vestrel::test
