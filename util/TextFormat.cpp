/*
 * Turns numbers into text that is the same in every locale. std::to_chars does most of the work,
 * integer arithmetic gives the fast six-decimal form, and printf-style formats go to the platform
 * layer. NaN and infinity are worded in one place, so the string and raw-block writers agree on
 * them. The append functions keep what the string already holds; writeFixed6 writes no terminating
 * zero, and its caller must provide kFixed6MaxLength bytes.
 */
#include "util/TextFormat.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "util/Platform.h"

namespace vestrel {

namespace {

const char* nonFiniteText(double value) {
    if (std::isnan(value))
        return std::signbit(value) ? "-nan" : "nan";
    return value < 0 ? "-inf" : "inf";
}

void appendNonFinite(std::string& out, double value) {
    out += nonFiniteText(value);
}

constexpr std::uint64_t kMillion = 1000000;

}  // namespace

void appendGeneral(std::string& out, double value) {
    if (!std::isfinite(value)) {
        appendNonFinite(out, value);
        return;
    }
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 6);
    out.append(buf, r.ptr);
}

void appendUnsigned(std::string& out, std::uint64_t value) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, r.ptr);
}

void appendFixed(std::string& out, double value, int decimals) {
    if (!std::isfinite(value)) {
        appendNonFinite(out, value);
        return;
    }
    char buf[512];
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    out.append(buf, r.ptr);
}

std::string formatFixed(double value, int decimals) {
    std::string s;
    appendFixed(s, value, decimals);
    return s;
}

// A float is m * 2^e with m below 2^24, so value * 10^6 is m * 10^6 (below
// 2^44) times a power of two: for a negative e the exact quotient and
// remainder of a shift, rounded to nearest with ties to even as printf and
// to_chars round the exact value. Values of 2^40 and more take to_chars.
char* writeFixed6(char* out, float value) {
    if (!std::isfinite(value)) {
        const char* text = nonFiniteText(value);
        const std::size_t n = std::strlen(text);
        std::memcpy(out, text, n);
        return out + n;
    }
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
    const int biased = int(bits >> 23 & 0xFF);
    std::uint64_t mantissa = bits & 0x7FFFFF;
    if (biased != 0)
        mantissa |= 0x800000;
    // For 1.5 biased is 127, mantissa 12582912 and exponent -23, which makes scaled 1500000 and
    // the text "1.500000".
    const int exponent = (biased == 0 ? 1 : biased) - 150;  // value = mantissa * 2^exponent
    if (exponent > 16)
        return std::to_chars(out, out + kFixed6MaxLength, double{value}, std::chars_format::fixed,
                             6)
            .ptr;
    std::uint64_t scaled;  // value * 10^6 rounded
    if (exponent >= 0) {
        // The shifted mantissa is below 2^40 and kMillion below 2^20, so the product fits in 64
        // bits.
        scaled = (mantissa << exponent) * kMillion;
    } else if (exponent <= -64) {
        // Shifting a 64-bit value by 64 or more is undefined, so these exponents must not reach
        // the branch below.
        scaled = 0;  // below 2^-20: rounds to zero
    } else {
        const int shift = -exponent;
        const std::uint64_t exact = mantissa * kMillion;
        scaled = exact >> shift;
        const std::uint64_t rest = exact & ((std::uint64_t{1} << shift) - 1);
        const std::uint64_t half = std::uint64_t{1} << (shift - 1);
        // A tie goes to the even digit: 0.0078125 scales to 7812.5 and stays 7812, while 0.0234375
        // scales to 23437.5 and becomes 23438.
        if (rest > half || (rest == half && (scaled & 1) != 0))
            ++scaled;
    }
    // Taken from the sign bit, so -0.0 and tiny negative values give "-0.000000".
    if (bits >> 31)
        *out++ = '-';
    out = std::to_chars(out, out + 24, scaled / kMillion).ptr;
    *out++ = '.';
    std::uint64_t fraction = scaled % kMillion;
    for (int i = 5; i >= 0; --i) {
        out[i] = char('0' + fraction % 10);
        fraction /= 10;
    }
    return out + 6;
}

std::string formatC(const char* format, ...) {
    char small[256];
    va_list args;
    va_start(args, format);
    va_list copy;
    // The first formatting uses up args, so a second pass needs its own copy.
    va_copy(copy, args);
    int n = platform::formatInCLocale(small, sizeof small, format, args);
    va_end(args);
    std::string out;
    // n leaves out the terminating zero, so 255 characters fit and 256 take the second pass.
    if (n >= 0 && static_cast<size_t>(n) < sizeof small) {
        out.assign(small, n);
    } else if (n >= 0) {
        out.resize(n + 1);
        platform::formatInCLocale(out.data(), out.size(), format, copy);
        out.resize(n);
    }
    va_end(copy);
    return out;
}

}  // namespace vestrel
