#include "model/TriModel.h"

#include <bit>
#include <cstdio>
#include <cstring>

#include "util/Platform.h"

namespace vestrel {

// The header and surface records are read by copying their bytes into the
// packed structs, which holds only on a little-endian machine.
static_assert(std::endian::native == std::endian::little);

namespace {

constexpr std::uint32_t kVertexSizes[] = {32, 40, 48, 56, 64, 72};

bool versionAccepted(const TriHeader& h) {
    return h.versionMajor == 1 || h.versionMinor == 4;
}

bool vertexSizeAccepted(std::uint32_t size) {
    for (std::uint32_t s : kVertexSizes) {
        if (s == size)
            return true;
    }
    return false;
}

std::uint16_t indexAt(ByteSpan block, std::size_t i) {
    return std::uint16_t(block[2 * i] | block[2 * i + 1] << 8);
}

// Reads one surface's index block; fails on a block the bytes cannot hold or
// an index that names no vertex.
bool readIndices(ByteReader& in, const TriSurface& surface, std::uint32_t vertexCount,
                 std::vector<std::uint16_t>& indices) {
    std::uint64_t n = surface.primitiveCount;
    std::uint64_t count = surface.primitiveType == kStripType ? n + 2 : 3 * n;
    if (!in.fits(count, 2))
        return false;
    ByteSpan block = in.take(static_cast<std::size_t>(count) * 2);
    indices.resize(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < indices.size(); ++i) {
        indices[i] = indexAt(block, i);
        if (indices[i] >= vertexCount)
            return false;
    }
    return true;
}

void listToTriangles(const std::vector<std::uint16_t>& idx, std::vector<TriTriangle>& out) {
    out.resize(idx.size() / 3);
    for (std::size_t t = 0; t < out.size(); ++t) {
        out[t] = {{idx[3 * t], idx[3 * t + 1], idx[3 * t + 2]}};
    }
}

// Triangle k of a strip is (k, k+1, k+2); odd positions are reversed so every
// triangle keeps the winding of the even ones. The parity is that of the
// position in the strip, not of the triangles kept so far.
void stripToTriangles(const std::vector<std::uint16_t>& idx, std::vector<TriTriangle>& out) {
    out.clear();
    out.reserve(idx.size() - 2);
    for (std::size_t k = 0; k + 2 < idx.size(); ++k) {
        std::uint16_t a = idx[k], b = idx[k + 1], c = idx[k + 2];
        if (a == b || a == c || b == c)
            continue;
        if (k % 2 == 0) {
            out.push_back({{a, b, c}});
        } else {
            out.push_back({{c, b, a}});
        }
    }
}

bool readSurfaceTriangles(ByteReader& in, TriModel& m) {
    std::vector<std::uint16_t> indices;
    for (std::size_t i = 0; i < m.surfaces.size(); ++i) {
        TriSurface& s = m.surfaces[i];
        if (!readIndices(in, s, m.header.vertexCount, indices))
            return false;
        if (s.primitiveType == kStripType) {
            stripToTriangles(indices, m.surfaceTriangles[i]);
        } else {
            listToTriangles(indices, m.surfaceTriangles[i]);
        }
        // The count now says how many triangles were kept.
        s.primitiveCount = static_cast<std::uint32_t>(m.surfaceTriangles[i].size());
        m.triangleTotal += s.primitiveCount;
    }
    return true;
}

}  // namespace

// The layout of a .tri model (little-endian; integers unsigned, floats IEEE
// single precision), four sections back to back:
//
//   header, 86 bytes: versionMajor u8, versionMinor u8, 12 reserved bytes,
//       vertexSize u32 (32, 40, 48, 56, 64 or 72), vertexCount u32,
//       surfaceCount u32, 20 reserved bytes, boundsMin f32 x3, boundsMax f32 x3,
//       16 reserved bytes
//   vertexCount vertices of vertexSize bytes: position f32 x3, normal f32 x3,
//       uv f32 x2, then vertexSize - 32 bytes of further data kept as read
//   surfaceCount surface records of 24 bytes: primitiveType u32 (5: strip,
//       anything else: list), 16 reserved bytes, primitiveCount u32
//   one block of u16 vertex indices per surface, in surface order: a strip
//       holds primitiveCount + 2 indices, a list 3 * primitiveCount
//
// A header passes when its major version is 1 or its minor version is 4.
// Every count is checked against the bytes that remain before anything is
// allocated, and an index at or above vertexCount fails the load, so no
// consumer ever reads outside vertexData.
bool TriModel::loadFromStream(ByteSpan bytes) {
    ByteReader in(bytes);
    TriModel m;
    if (!in.read(&m.header, sizeof m.header))
        return false;
    if (!versionAccepted(m.header) || !vertexSizeAccepted(m.header.vertexSize))
        return false;

    const TriHeader& h = m.header;
    if (!in.fits(h.vertexCount, h.vertexSize))
        return false;
    ByteSpan vertices = in.take(std::size_t(h.vertexCount) * h.vertexSize);
    m.vertexData.assign(vertices.begin(), vertices.end());

    if (!in.fits(h.surfaceCount, sizeof(TriSurface)))
        return false;
    m.surfaces.resize(h.surfaceCount);
    in.read(m.surfaces.data(), m.surfaces.size() * sizeof(TriSurface));
    m.surfaceTriangles.resize(h.surfaceCount);
    m.textureNames.assign(h.surfaceCount, std::string());

    if (!readSurfaceTriangles(in, m))
        return false;
    *this = std::move(m);
    return true;
}

bool TriModel::loadFromFile(const std::string& path) {
    std::FILE* f = platform::openFile(path, "rb");
    if (!f)
        return false;
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[1 << 16];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    bool readFailed = std::ferror(f) != 0;
    std::fclose(f);
    return !readFailed && loadFromStream(bytes);
}

// The entry's size is not consulted: the parser reads what the header
// announces, and seekEntry ends at the end of the archive.
bool TriModel::loadFromEntry(const ArchiveEntry& entry) {
    return loadFromStream(ArchiveSet::seekEntry(entry));
}

TriVertex TriModel::vertex(std::uint32_t i) const {
    TriVertex v{};
    std::size_t offset = std::size_t(i) * header.vertexSize;
    if (header.vertexSize >= sizeof v && offset + sizeof v <= vertexData.size()) {
        std::memcpy(&v, vertexData.data() + offset, sizeof v);
    }
    return v;
}

}  // namespace vestrel
