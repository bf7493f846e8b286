#pragma once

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

// printf-style formatting for the window's fixed texts, done in the C locale.
std::string formatC(const char* format, ...) VESTREL_PRINTF(1, 2);

}  // namespace vestrel
