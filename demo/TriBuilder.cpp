/*
 * Collects vertices and indexed surfaces in memory and turns them into a model's bytes through
 * encodeTri. The surfaces share one vertex list; a begin call opens a surface, and the add calls
 * after it append to that newest one. Counts, bounds and the extra vertex bytes are worked out
 * only when bytes() runs, which changes nothing in the builder.
 */
#include "demo/TriBuilder.h"

#include <algorithm>

namespace vestrel::demo {

namespace {

constexpr std::uint32_t kList = 4;

}  // namespace

TriBuilder::TriBuilder(std::uint8_t versionMajor, std::uint8_t versionMinor,
                       std::uint32_t vertexSize)
    : versionMajor_(versionMajor), versionMinor_(versionMinor), vertexSize_(vertexSize) {}

std::uint16_t TriBuilder::addVertex(const MeshVertex& vertex) {
    vertices_.push_back(vertex);
    return std::uint16_t(vertices_.size() - 1);
}

void TriBuilder::beginListSurface() {
    surfaces_.push_back({false, {}});
}
void TriBuilder::beginStripSurface() {
    surfaces_.push_back({true, {}});
}

void TriBuilder::addTriangle(std::uint16_t a, std::uint16_t b, std::uint16_t c) {
    // A surface must have been begun, as back() has no meaning on an empty vector.
    surfaces_.back().indices.insert(surfaces_.back().indices.end(), {a, b, c});
}

void TriBuilder::addStrip(const std::vector<std::uint16_t>& strip) {
    std::vector<std::uint16_t>& indices = surfaces_.back().indices;
    if (!indices.empty()) {
        // Odd positions of a strip are turned around; an odd-length strip so
        // far gets one more repeat so that the next strip starts on an even
        // position and keeps its own winding.
        if (indices.size() % 2 != 0)
            indices.push_back(indices.back());
        // Both repeats make triangles with two equal corners. 0 1 2 3 followed by 4 5 6 7 becomes
        // 0 1 2 3 3 4 4 5 6 7, so the second strip starts at position 6. A strip joined here must
        // not be empty, since front() is read.
        indices.push_back(indices.back());
        indices.push_back(strip.front());
    }
    indices.insert(indices.end(), strip.begin(), strip.end());
}

TriHeader TriBuilder::header() const {
    // Starting at the first vertex instead of zero keeps the origin out of the bounds of a model
    // that lies away from it.
    Vec3 lo = vertices_.empty() ? Vec3{} : vertices_.front().position;
    Vec3 hi = lo;
    for (const MeshVertex& v : vertices_) {
        lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y),
              std::min(lo.z, v.position.z)};
        hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y),
              std::max(hi.z, v.position.z)};
    }
    TriHeader h;
    h.versionMajor = versionMajor_;
    h.versionMinor = versionMinor_;
    h.vertexSize = vertexSize_;
    h.vertexCount = vertexCount();
    h.surfaceCount = std::uint32_t(surfaces_.size());
    const float bounds[] = {lo.x, lo.y, lo.z, hi.x, hi.y, hi.z};
    for (int i = 0; i < 3; ++i) {
        h.boundsMin[i] = bounds[i];
        h.boundsMax[i] = bounds[3 + i];
    }
    return h;
}

// Bytes past the first 32 carry what a game keeps there (a tangent, a second
// texture coordinate, a colour); the loader keeps them without looking.
void TriBuilder::appendVertex(Bytes& out, const MeshVertex& v, std::uint32_t index) const {
    for (float f :
         {v.position.x, v.position.y, v.position.z, v.normal.x, v.normal.y, v.normal.z, v.u, v.v}) {
        appendF32(out, f);
    }
    // The first extra float is 1.0; the next one, at byte 36, is (7 + 36) % 16 / 16 = 0.6875 for
    // vertex 1.
    for (std::uint32_t extra = 32; extra < vertexSize_; extra += 4) {
        appendF32(out, extra == 32 ? 1.0f : float((index * 7 + extra) % 16) / 16.0f);
    }
}

Bytes TriBuilder::bytes() const {
    Bytes vertexData;
    for (std::uint32_t i = 0; i < vertexCount(); ++i) appendVertex(vertexData, vertices_[i], i);
    std::vector<TriSurfaceBlock> surfaces;
    for (const Surface& s : surfaces_) {
        std::size_t n = s.indices.size();
        TriSurfaceBlock& block = surfaces.emplace_back();
        block.record.primitiveType = s.strip ? kStripType : kList;
        // Join triangles count too: the 10 indices above make 8. Below two indices the unsigned n
        // - 2 would wrap, hence the test.
        block.record.primitiveCount =
            s.strip ? std::uint32_t(n < 2 ? 0 : n - 2) : std::uint32_t(n / 3);
        block.indices = s.indices;
    }
    return encodeTri(header(), vertexData, surfaces);
}

}  // namespace vestrel::demo
