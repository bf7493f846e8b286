#include "util/TextFormat.h"

#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "util/Platform.h"

namespace vestrel {

namespace {

void appendNonFinite(std::string& out, double value) {
    if (std::isnan(value)) {
        out += std::signbit(value) ? "-nan" : "nan";
    } else {
        out += value < 0 ? "-inf" : "inf";
    }
}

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

std::string formatC(const char* format, ...) {
    char small[256];
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    int n = platform::formatInCLocale(small, sizeof small, format, args);
    va_end(args);
    std::string out;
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
