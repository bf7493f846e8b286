#pragma once

#include <cstdint>
#include <vector>

#include "demo/StuffWriter.h"
#include "model/TriModel.h"

namespace vestrel::demo {

struct Vec3 {
    float x = 0, y = 0, z = 0;
};

struct MeshVertex {
    Vec3 position;
    Vec3 normal;
    float u = 0, v = 0;
};

// Builds the bytes of a .tri model: header, vertex block, surface table and
// one index block per surface. The header's bounds are those of the vertices.
//
// Triangles are given with their corners in the model's winding (the cross
// product of (b - a) and (c - a) points out of the shape). A strip surface
// takes several strips and joins them with repeated indices; the triangles
// of a join are degenerate and the loader drops them.
class TriBuilder {
public:
    TriBuilder(std::uint8_t versionMajor, std::uint8_t versionMinor, std::uint32_t vertexSize);

    std::uint16_t addVertex(const MeshVertex& vertex);
    std::uint32_t vertexCount() const { return std::uint32_t(vertices_.size()); }

    void beginListSurface();
    void beginStripSurface();
    void addTriangle(std::uint16_t a, std::uint16_t b, std::uint16_t c);  // list surface
    void addStrip(const std::vector<std::uint16_t>& strip);               // strip surface

    Bytes bytes() const;

private:
    struct Surface {
        bool strip = false;
        std::vector<std::uint16_t> indices;
    };

    TriHeader header() const;
    void appendVertex(Bytes& out, const MeshVertex& v, std::uint32_t index) const;

    std::uint8_t versionMajor_;
    std::uint8_t versionMinor_;
    std::uint32_t vertexSize_;
    std::vector<MeshVertex> vertices_;
    std::vector<Surface> surfaces_;
};

}  // namespace vestrel::demo
