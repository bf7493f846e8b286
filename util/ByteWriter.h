#pragma once

#include <bit>
#include <cstdint>
#include <vector>

namespace vestrel {

// Little-endian writes, the counterpart of ByteReader: a byte at a time, so
// a file comes out the same on any machine. append* adds at the end of a
// byte vector; store* writes at a position known to be in range (a count
// patched in once it is known).

inline void storeU16(std::uint8_t* p, std::uint16_t v) {
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
}

inline void storeU32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = std::uint8_t(v >> (8 * i));
}

inline void appendU16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.resize(out.size() + 2);
    storeU16(out.data() + out.size() - 2, v);
}

inline void appendU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.resize(out.size() + 4);
    storeU32(out.data() + out.size() - 4, v);
}

inline void appendF32(std::vector<std::uint8_t>& out, float v) {
    appendU32(out, std::bit_cast<std::uint32_t>(v));
}

}  // namespace vestrel
