#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>

#include "util/Platform.h"

namespace vestrel {

// Number formatting that never consults the locale: '.' is always the
// decimal point.

// Like printf "%g" (precision 6) of the value widened to double.
void appendGeneral(std::string& out, double value);
// Plain decimal, no sign or padding.
void appendUnsigned(std::string& out, std::uint64_t value);
// Like printf "%.<decimals>f".
void appendFixed(std::string& out, double value, int decimals);
std::string formatFixed(double value, int decimals);

// Writers for text built in a raw block: each writes at out and returns the
// end of what it wrote.
// The longest text writeFixed6 writes: a float's 39 integer digits, its
// sign, the point and six decimals.
constexpr std::size_t kFixed6MaxLength = 48;
// Exactly appendFixed(value widened to double, 6), many times faster.
char* writeFixed6(char* out, float value);
inline char* writeUnsigned(char* out, std::uint32_t value) {
    return std::to_chars(out, out + 10, value).ptr;
}

// printf-style formatting for the window's fixed texts, done in the C locale.
std::string formatC(const char* format, ...) VESTREL_PRINTF(1, 2);

}  // namespace vestrel
