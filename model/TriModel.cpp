#include "model/TriModel.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <functional>
#include <system_error>

#include "util/ByteWriter.h"
#include "util/Platform.h"
#include "util/TextFormat.h"

namespace vestrel {

// The header, surface records and index blocks are read by copying their
// bytes into the structs, which holds only on a little-endian machine.
static_assert(std::endian::native == std::endian::little);
static_assert(sizeof(TriTriangle) == 6);

namespace {

constexpr std::uint32_t kVertexSizes[] = {32, 40, 48, 56, 64, 72};

bool versionAccepted(const TriHeader& h) {
    return h.versionMajor == 1 || h.versionMinor == 4;
}

bool vertexSizeAccepted(std::uint32_t size) {
    return std::find(std::begin(kVertexSizes), std::end(kVertexSizes), size) !=
           std::end(kVertexSizes);
}

std::string osReason(int error) {
    return std::generic_category().message(error);
}

// Where a model's bytes come from: a span in memory or an open file, read in
// order. remaining() is known before anything is read, so every count is
// checked against it before anything is allocated. A block whose bytes are
// kept as they are is read straight into its final place; a block that is
// reshaped is handed to a sink in whole records, straight from the span or
// from one small reused buffer. Either way each byte is copied once.
class ModelSource {
public:
    using Sink = std::function<void(const std::uint8_t* records, std::size_t count)>;

    virtual ~ModelSource() = default;
    virtual std::uint64_t remaining() const = 0;
    // count records of recordSize bytes to sink, or false: the bytes ended
    // (or error() says what else went wrong).
    virtual bool readRecords(std::size_t count, std::size_t recordSize, const Sink& sink) = 0;
    // count records of recordSize bytes into out, or false as readRecords
    // (out then holds any part of them).
    virtual bool readInto(void* out, std::size_t count, std::size_t recordSize) = 0;
    // Passes over count records of recordSize bytes, or false as readRecords.
    virtual bool skipRecords(std::size_t count, std::size_t recordSize) {
        return readRecords(count, recordSize, [](const std::uint8_t*, std::size_t) {});
    }
    virtual std::string error() const { return {}; }

    // count records of recordSize bytes are still there (no overflow).
    bool fits(std::uint64_t count, std::uint64_t recordSize) const {
        return recordSize == 0 || count <= remaining() / recordSize;
    }
    bool read(void* out, std::size_t n) { return readInto(out, 1, n); }
};

class SpanSource : public ModelSource {
public:
    explicit SpanSource(ByteSpan bytes) : in_(bytes) {}
    std::uint64_t remaining() const override { return in_.remaining(); }
    bool readRecords(std::size_t count, std::size_t recordSize, const Sink& sink) override {
        if (!fits(count, recordSize))
            return false;
        ByteSpan block = in_.take(count * recordSize);
        if (count > 0 && recordSize > 0)
            sink(block.data(), count);
        return true;
    }
    bool readInto(void* out, std::size_t count, std::size_t recordSize) override {
        if (!fits(count, recordSize))
            return false;
        ByteSpan block = in_.take(count * recordSize);
        if (!block.empty())
            std::memcpy(out, block.data(), block.size());
        return true;
    }

private:
    ByteReader in_;
};

// An open regular file of a size known from fstat, read through one buffer
// that stays in the cache.
class FileSource : public ModelSource {
public:
    FileSource(int fd, std::uint64_t size) : fd_(fd), left_(size) {}
    std::uint64_t remaining() const override { return left_; }
    bool readRecords(std::size_t count, std::size_t recordSize, const Sink& sink) override {
        if (!fits(count, recordSize))
            return false;
        if (count == 0 || recordSize == 0)
            return true;
        const std::size_t perRead = std::max<std::size_t>(1, kBufferSize / recordSize);
        buffer_.resize(std::max(buffer_.size(), std::min(perRead, count) * recordSize));
        while (count > 0) {
            const std::size_t n = std::min(perRead, count);
            if (!readExactly(buffer_.data(), n * recordSize))
                return false;
            sink(buffer_.data(), n);
            count -= n;
        }
        return true;
    }
    bool readInto(void* out, std::size_t count, std::size_t recordSize) override {
        if (!fits(count, recordSize))
            return false;
        return readExactly(static_cast<std::uint8_t*>(out), count * recordSize);
    }
    // The size from fstat vouches for the bytes skipped; a file that shrinks
    // meanwhile ends a later read.
    bool skipRecords(std::size_t count, std::size_t recordSize) override {
        if (!fits(count, recordSize))
            return false;
        const std::uint64_t n = std::uint64_t(count) * recordSize;
        if (n > 0 && !platform::skipAhead(fd_, n)) {
            error_ = osReason(errno);
            return false;
        }
        left_ -= n;
        return true;
    }
    std::string error() const override { return error_; }

private:
    static constexpr std::size_t kBufferSize = std::size_t(1) << 17;

    bool readExactly(std::uint8_t* p, std::size_t n) {
        while (n > 0) {
            const long long got = platform::readSome(fd_, p, n);
            if (got < 0) {
                error_ = osReason(errno);
                return false;
            }
            if (got == 0) {
                left_ = 0;  // the file shrank while it was read
                return false;
            }
            p += got;
            n -= std::size_t(got);
            left_ -= std::uint64_t(got);
        }
        return true;
    }

    int fd_;
    std::uint64_t left_;
    std::vector<std::uint8_t> buffer_;
    std::string error_;
};

// A read that failed: the source's own error when it has one, else the bytes
// ended inside the named block.
Status cutShort(const ModelSource& in, const std::string& block) {
    const std::string error = in.error();
    if (!error.empty())
        return Status::failure("cannot read the " + block + ": " + error);
    return Status::failure("cut short in the " + block);
}

Status indexPastTheEnd(unsigned index, std::uint32_t vertexCount) {
    if (vertexCount == 0)
        return Status::failure(formatC("index %u but the model has no vertices", index));
    return Status::failure(formatC("index %u past the last vertex (%u)", index, vertexCount - 1));
}

std::uint16_t u16At(const std::uint8_t* p) {
    return std::uint16_t(p[0] | p[1] << 8);
}

// The largest of count indices at p, in lanes of 16 the compiler can do at
// once.
unsigned highestIndex(const std::uint8_t* p, std::size_t count) {
    constexpr std::size_t kLanes = 16;
    std::uint16_t lanes[kLanes] = {};
    std::size_t i = 0;
    for (; i + kLanes <= count; i += kLanes) {
        std::uint16_t block[kLanes];
        std::memcpy(block, p + 2 * i, sizeof block);
        for (std::size_t k = 0; k < kLanes; ++k) lanes[k] = std::max(lanes[k], block[k]);
    }
    unsigned highest = *std::max_element(std::begin(lanes), std::end(lanes));
    for (; i < count; ++i) highest = std::max<unsigned>(highest, u16At(p + 2 * i));
    return highest;
}

// Triangle k of a strip is (k, k+1, k+2); odd positions are reversed so every
// triangle keeps the winding of the even ones. The parity is that of the
// position in the strip, not of the triangles kept so far. Indices arrive in
// pieces, so the strip keeps the last two.
// Without out, the triangles are only counted.
struct StripAssembler {
    TriangleList* out;
    std::size_t kept = 0;
    std::size_t position = 0;  // of the next index in the strip
    std::uint16_t a = 0, b = 0;

    void add(std::uint16_t c) {
        if (position >= 2 && a != b && a != c && b != c) {
            ++kept;
            if (out)
                out->push_back(position % 2 == 0 ? TriTriangle{{a, b, c}} : TriTriangle{{c, b, a}});
        }
        a = b;
        b = c;
        ++position;
    }
};

// One surface's index block into its triangles, taken at their final count:
// a list's bytes are its triangles as they are, read straight into place and
// then checked; a strip is assembled as it is read. Without keep, the
// triangles are checked and counted only.
Status readSurfaceIndices(ModelSource& in, std::size_t number, TriSurface& s,
                          std::uint32_t vertexCount, TriangleList& triangles, bool keep) {
    const std::uint64_t n = s.primitiveCount;
    const bool isStrip = s.primitiveType == kStripType;
    const std::uint64_t count = isStrip ? n + 2 : 3 * n;
    const std::string block = formatC("index block of surface %zu", number);
    if (!in.fits(count, 2))
        return cutShort(in, block);
    unsigned highest = 0;  // the largest index seen: one past the end fails the load
    triangles.clear();
    bool whole = false;
    std::size_t kept = 0;
    if (isStrip) {
        if (keep)
            triangles.reserve(std::size_t(n));
        StripAssembler strip{keep ? &triangles : nullptr};
        whole = in.readRecords(std::size_t(count), 2, [&](const std::uint8_t* p, std::size_t k) {
            for (std::size_t i = 0; i < k; ++i) {
                const std::uint16_t index = u16At(p + 2 * i);
                highest = std::max<unsigned>(highest, index);
                strip.add(index);
            }
        });
        kept = strip.kept;
    } else if (!keep) {
        whole = in.readRecords(std::size_t(n), 2 * 3, [&](const std::uint8_t* p, std::size_t k) {
            highest = std::max(highest, highestIndex(p, 3 * k));
        });
        kept = std::size_t(n);
    } else {
        triangles.resize(std::size_t(n));
        kept = std::size_t(n);
        whole = in.readInto(triangles.data(), std::size_t(n), sizeof(TriTriangle));
        if (whole)
            highest = highestIndex(reinterpret_cast<const std::uint8_t*>(triangles.data()),
                                   std::size_t(count));
    }
    if (!whole)
        return cutShort(in, block);
    if (count > 0 && highest >= vertexCount)
        return Status::failure(formatC("surface %zu: ", number) +
                               indexPastTheEnd(highest, vertexCount).message());
    // The count now says how many triangles were kept.
    s.primitiveCount = static_cast<std::uint32_t>(kept);
    return {};
}

// Where the surfaces' triangles are kept: one block for them all when every
// index block is there (else the read fails on the way, and the heap serves
// the surfaces read until then).
ModelAllocator<TriTriangle> triangleAllocator(const ModelSource& in,
                                              const std::vector<TriSurface>& surfaces, bool keep) {
    if (!keep)
        return {};
    std::uint64_t indexBytes = 0, triangleBytes = 0;
    for (const TriSurface& s : surfaces) {
        const std::uint64_t n = s.primitiveCount;
        indexBytes += 2 * (s.primitiveType == kStripType ? n + 2 : 3 * n);
        triangleBytes += n * sizeof(TriTriangle);
        if (indexBytes > in.remaining())
            return {};
    }
    return ModelAllocator<TriTriangle>(ModelBlock::make(std::size_t(triangleBytes)));
}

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
// The header is read first; every count is checked against the bytes that
// remain before anything is allocated or read, each block is read once into
// its final place, and an index at or above vertexCount fails the load, so no
// consumer ever reads outside vertexData.
//
// Without keep, the vertices are passed over and the triangles only checked
// and counted: vertexData and surfaceTriangles stay empty.
Status parseModel(ModelSource& in, TriModel& m, bool keep) {
    if (!in.read(&m.header, sizeof m.header))
        return cutShort(in, "header");
    const TriHeader& h = m.header;
    if (!versionAccepted(h)) {
        return Status::failure(formatC("not a model: version %u.%u (1.x or x.4 expected)",
                                       unsigned(h.versionMajor), unsigned(h.versionMinor)));
    }
    // Copied out of the packed header: its fields may sit at any address.
    const std::uint32_t vertexSize = h.vertexSize, vertexCount = h.vertexCount;
    const std::uint32_t surfaceCount = h.surfaceCount;
    if (!vertexSizeAccepted(vertexSize))
        return Status::failure(formatC("unknown vertex size %u", vertexSize));
    if (!in.fits(vertexCount, vertexSize))
        return cutShort(in, formatC("vertex block (%u vertices)", vertexCount));
    bool verticesRead = false;
    if (keep) {
        const std::size_t bytes = std::size_t(vertexCount) * vertexSize;
        m.vertexData = VertexBytes(bytes, ModelAllocator<std::uint8_t>(ModelBlock::make(bytes)));
        verticesRead = in.readInto(m.vertexData.data(), vertexCount, vertexSize);
    } else {
        verticesRead = in.skipRecords(vertexCount, vertexSize);
    }
    if (!verticesRead)
        return cutShort(in, "vertex block");

    if (!in.fits(surfaceCount, sizeof(TriSurface)))
        return cutShort(in, formatC("surface records (%u surfaces)", surfaceCount));
    m.surfaces.resize(surfaceCount);
    std::size_t surfacesRead = 0;
    const bool recordsRead =
        in.readRecords(surfaceCount, sizeof(TriSurface), [&](const std::uint8_t* p, std::size_t k) {
            std::memcpy(&m.surfaces[surfacesRead], p, k * sizeof(TriSurface));
            surfacesRead += k;
        });
    if (!recordsRead)
        return cutShort(in, "surface records");
    const ModelAllocator<TriTriangle> triangles = triangleAllocator(in, m.surfaces, keep);
    m.surfaceTriangles.reserve(surfaceCount);
    for (std::size_t i = 0; i < surfaceCount; ++i) m.surfaceTriangles.emplace_back(triangles);
    m.textureNames.assign(surfaceCount, std::string());

    for (std::size_t i = 0; i < m.surfaces.size(); ++i) {
        Status s =
            readSurfaceIndices(in, i + 1, m.surfaces[i], vertexCount, m.surfaceTriangles[i], keep);
        if (!s)
            return s;
        m.triangleTotal += m.surfaces[i].primitiveCount;
    }
    return {};
}

Status parseInto(ModelSource& in, TriModel& model, bool keep = true) {
    TriModel m;
    Status s = parseModel(in, m, keep);
    if (s)
        model = std::move(m);
    return s;
}

}  // namespace

Status TriModel::readStream(ByteSpan bytes) {
    SpanSource in(bytes);
    return parseInto(in, *this);
}

// Only a regular file is read: a FIFO, device or folder is refused before a
// byte is read (the open does not wait for a FIFO's writer), and the file's
// size bounds every count of the header.
Status TriModel::readFile(const std::string& path) {
    return readModelFile(path, true);
}

Status TriModel::readFigures(const std::string& path) {
    return readModelFile(path, false);
}

Status TriModel::readEntryFigures(const ArchiveEntry& entry) {
    SpanSource in(ArchiveSet::seekEntry(entry));
    return parseInto(in, *this, false);
}

Status TriModel::readModelFile(const std::string& path, bool keep) {
    const int fd = platform::openForReading(path);
    if (fd < 0 && errno == EISDIR)
        return Status::failure("a folder, not a file");
    if (fd < 0)
        return Status::failure(osReason(errno));
    platform::FileKind kind;
    std::uint64_t size = 0;
    Status status;
    if (!platform::describe(fd, kind, size)) {
        status = Status::failure(osReason(errno));
    } else if (kind == platform::FileKind::kFolder) {
        status = Status::failure("a folder, not a file");
    } else if (kind != platform::FileKind::kRegular) {
        status = Status::failure("not a regular file");
    } else {
        FileSource in(fd, size);
        status = parseInto(in, *this, keep);
    }
    platform::closeFile(fd);
    return status;
}

// The entry's size is not consulted: the parser reads what the header
// announces, and seekEntry ends at the end of the archive.
Status TriModel::readEntry(const ArchiveEntry& entry) {
    return readStream(ArchiveSet::seekEntry(entry));
}

bool TriModel::loadFromStream(ByteSpan bytes) {
    return bool(readStream(bytes));
}

bool TriModel::loadFromFile(const std::string& path) {
    return bool(readFile(path));
}

bool TriModel::loadFromEntry(const ArchiveEntry& entry) {
    return bool(readEntry(entry));
}

Status TriModel::checkIndices() const {
    const std::uint32_t count = vertexCount();
    for (std::size_t j = 0; j < surfaceTriangles.size(); ++j) {
        const TriangleList& triangles = surfaceTriangles[j];
        for (std::size_t t = 0; t < triangles.size(); ++t) {
            for (std::uint16_t index : triangles[t].index) {
                if (index >= count)
                    return Status::failure(formatC("surface %zu, triangle %zu: ", j + 1, t + 1) +
                                           indexPastTheEnd(index, count).message());
            }
        }
    }
    return {};
}

TriVertex TriModel::vertex(std::uint32_t i) const {
    TriVertex v{};
    const std::uint32_t size = header.vertexSize;
    std::size_t offset = std::size_t(i) * size;
    if (size >= sizeof v && offset + sizeof v <= vertexData.size()) {
        std::memcpy(&v, vertexData.data() + offset, sizeof v);
    }
    return v;
}

std::vector<std::uint8_t> encodeTri(const TriHeader& header, ByteSpan vertexData,
                                    const std::vector<TriSurfaceBlock>& surfaces) {
    std::vector<std::uint8_t> out;
    auto appendBytes = [&out](const std::uint8_t* bytes, std::size_t n) {
        out.insert(out.end(), bytes, bytes + n);
    };
    // Field by field: the packed header's fields may sit at any address.
    out.push_back(header.versionMajor);
    out.push_back(header.versionMinor);
    appendBytes(header.reserved0, sizeof header.reserved0);
    appendU32(out, header.vertexSize);
    appendU32(out, header.vertexCount);
    appendU32(out, header.surfaceCount);
    appendBytes(header.reserved1, sizeof header.reserved1);
    for (int i = 0; i < 3; ++i) appendF32(out, header.boundsMin[i]);
    for (int i = 0; i < 3; ++i) appendF32(out, header.boundsMax[i]);
    appendBytes(header.reserved2, sizeof header.reserved2);
    appendBytes(vertexData.data(), vertexData.size());
    for (const TriSurfaceBlock& s : surfaces) {
        appendU32(out, s.record.primitiveType);
        appendBytes(s.record.reserved, sizeof s.record.reserved);
        appendU32(out, s.record.primitiveCount);
    }
    for (const TriSurfaceBlock& s : surfaces) {
        for (std::uint16_t index : s.indices) appendU16(out, index);
    }
    return out;
}

}  // namespace vestrel
