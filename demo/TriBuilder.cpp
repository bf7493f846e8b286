#include "demo/TriBuilder.h"

#include <algorithm>

namespace vestrel::demo {

namespace {

constexpr std::uint32_t kStrip = 5;
constexpr std::uint32_t kList = 4;

void appendZeros(Bytes& out, std::size_t n) {
    out.insert(out.end(), n, 0);
}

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
        indices.push_back(indices.back());
        indices.push_back(strip.front());
    }
    indices.insert(indices.end(), strip.begin(), strip.end());
}

void TriBuilder::appendHeader(Bytes& out) const {
    Vec3 lo = vertices_.empty() ? Vec3{} : vertices_.front().position;
    Vec3 hi = lo;
    for (const MeshVertex& v : vertices_) {
        lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y),
              std::min(lo.z, v.position.z)};
        hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y),
              std::max(hi.z, v.position.z)};
    }
    out.push_back(versionMajor_);
    out.push_back(versionMinor_);
    appendZeros(out, 12);
    appendU32(out, vertexSize_);
    appendU32(out, vertexCount());
    appendU32(out, std::uint32_t(surfaces_.size()));
    appendZeros(out, 20);
    for (float f : {lo.x, lo.y, lo.z, hi.x, hi.y, hi.z}) appendF32(out, f);
    appendZeros(out, 16);
}

// Bytes past the first 32 carry what a game keeps there (a tangent, a second
// texture coordinate, a colour); the loader keeps them without looking.
void TriBuilder::appendVertex(Bytes& out, const MeshVertex& v, std::uint32_t index) const {
    for (float f :
         {v.position.x, v.position.y, v.position.z, v.normal.x, v.normal.y, v.normal.z, v.u, v.v}) {
        appendF32(out, f);
    }
    for (std::uint32_t extra = 32; extra < vertexSize_; extra += 4) {
        appendF32(out, extra == 32 ? 1.0f : float((index * 7 + extra) % 16) / 16.0f);
    }
}

Bytes TriBuilder::bytes() const {
    Bytes out;
    appendHeader(out);
    for (std::uint32_t i = 0; i < vertexCount(); ++i) appendVertex(out, vertices_[i], i);
    for (const Surface& s : surfaces_) {
        std::size_t n = s.indices.size();
        std::uint32_t count = s.strip ? std::uint32_t(n < 2 ? 0 : n - 2) : std::uint32_t(n / 3);
        appendU32(out, s.strip ? kStrip : kList);
        appendZeros(out, 16);
        appendU32(out, count);
    }
    for (const Surface& s : surfaces_) {
        for (std::uint16_t index : s.indices) appendU16(out, index);
    }
    return out;
}

}  // namespace vestrel::demo
