#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace vestrel {

using ByteSpan = std::span<const std::uint8_t>;

// Sequential little-endian reader over a byte span. Every read is checked
// against the bytes that remain; a read that does not fit fails, reads
// nothing and leaves the reader failed, so a parser can check once at the end
// of a block.
class ByteReader {
public:
    explicit ByteReader(ByteSpan bytes) : bytes_(bytes) {}

    std::size_t position() const { return pos_; }
    std::size_t remaining() const { return bytes_.size() - pos_; }
    bool failed() const { return failed_; }

    // True when count records of recordSize bytes still fit, without overflow.
    bool fits(std::uint64_t count, std::uint64_t recordSize) const {
        if (failed_)
            return false;
        if (recordSize != 0 && count > remaining() / recordSize)
            return false;
        return count * recordSize <= remaining();
    }

    bool read(void* out, std::size_t n) {
        if (failed_ || n > remaining()) {
            failed_ = true;
            return false;
        }
        if (n != 0)
            std::memcpy(out, bytes_.data() + pos_, n);
        pos_ += n;
        return true;
    }

    bool skip(std::size_t n) {
        if (failed_ || n > remaining()) {
            failed_ = true;
            return false;
        }
        pos_ += n;
        return true;
    }

    // The next n bytes as a span; empty and failed when they are not there.
    ByteSpan take(std::size_t n) {
        if (failed_ || n > remaining()) {
            failed_ = true;
            return {};
        }
        ByteSpan s = bytes_.subspan(pos_, n);
        pos_ += n;
        return s;
    }

    bool u32(std::uint32_t& v) {
        std::uint8_t b[4];
        if (!read(b, 4))
            return false;
        v = std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
            std::uint32_t(b[3]) << 24;
        return true;
    }

private:
    ByteSpan bytes_;
    std::size_t pos_ = 0;
    bool failed_ = false;
};

// Little-endian loads from a position known to be in range.
inline std::uint32_t loadU32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

}  // namespace vestrel
