#pragma once

// Small models for the preview's tests, built straight into a TriModel.

#include <cstring>
#include <vector>

#include "model/TriModel.h"

namespace vestrel::test {

inline TriVertex previewVertex(float x, float y, float z, float nx = 0, float ny = 0, float nz = -1,
                               float u = 0, float v = 0) {
    return {{x, y, z}, {nx, ny, nz}, {u, v}};
}

// The vertices stored with vertexSize bytes each (the bytes after the first
// 32 are filler), one surface per triangle list.
inline TriModel previewModel(const std::vector<TriVertex>& vertices,
                             const std::vector<std::vector<TriTriangle>>& surfaces,
                             std::uint32_t vertexSize = 32) {
    TriModel m;
    m.header.vertexSize = vertexSize;
    m.header.vertexCount = std::uint32_t(vertices.size());
    m.header.surfaceCount = std::uint32_t(surfaces.size());
    m.vertexData.assign(vertices.size() * vertexSize, 0xAB);
    for (std::size_t i = 0; i < vertices.size(); ++i)
        std::memcpy(m.vertexData.data() + i * vertexSize, &vertices[i], sizeof(TriVertex));
    for (const auto& triangles : surfaces) {
        TriSurface s;
        s.primitiveCount = std::uint32_t(triangles.size());
        m.surfaces.push_back(s);
        m.surfaceTriangles.emplace_back(triangles.begin(), triangles.end());
        m.triangleTotal += s.primitiveCount;
    }
    return m;
}

// A square of side 2 x size in the z = 0 plane facing -z (the turntable
// camera at time 0), texture coordinates 0..1 across it; two triangles.
inline TriModel facingSquare(float size = 1) {
    return previewModel({previewVertex(-size, -size, 0, 0, 0, -1, 0, 1),
                         previewVertex(size, -size, 0, 0, 0, -1, 1, 1),
                         previewVertex(size, size, 0, 0, 0, -1, 1, 0),
                         previewVertex(-size, size, 0, 0, 0, -1, 0, 0)},
                        {{{{0, 1, 2}}, {{0, 2, 3}}}});
}

}  // namespace vestrel::test
