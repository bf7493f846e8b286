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
#include <cstring>
#include <initializer_list>
#include <vector>

#include "model/TriModel.h"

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
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    }

    std::vector<std::uint8_t> build() const {
        std::vector<std::uint8_t> out;
        appendHeader(out);
        for (std::size_t i = 0; i < vertices.size(); ++i) appendVertex(out, i);
        for (const Surface& s : surfaces) {
            appendU32(out, s.type);
            out.insert(out.end(), 16, 0);
            appendU32(out, s.count);
        }
        for (const Surface& s : surfaces) {
            for (std::uint16_t v : s.indices) {
                out.push_back(static_cast<std::uint8_t>(v));
                out.push_back(static_cast<std::uint8_t>(v >> 8));
            }
        }
        return out;
    }

private:
    static void appendU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    static void appendFloats(std::vector<std::uint8_t>& out, const float* f, int n) {
        for (int i = 0; i < n; ++i) {
            std::uint32_t bits;
            std::memcpy(&bits, &f[i], 4);
            appendU32(out, bits);
        }
    }

    void appendHeader(std::vector<std::uint8_t>& out) const {
        out.push_back(versionMajor);
        out.push_back(versionMinor);
        out.insert(out.end(), 12, 0);
        appendU32(out, vertexSize);
        appendU32(out, static_cast<std::uint32_t>(vertices.size()));
        appendU32(out, static_cast<std::uint32_t>(surfaces.size()));
        out.insert(out.end(), 20, 0);
        appendFloats(out, boundsMin, 3);
        appendFloats(out, boundsMax, 3);
        out.insert(out.end(), 16, 0);
    }

    void appendVertex(std::vector<std::uint8_t>& out, std::size_t i) const {
        const TriVertex& v = vertices[i];
        appendFloats(out, v.position, 3);
        appendFloats(out, v.normal, 3);
        appendFloats(out, v.uv, 2);
        for (std::size_t k = 32; k < vertexSize; ++k) out.push_back(extraByte(i, k));
    }
};

}  // namespace vestrel::test
