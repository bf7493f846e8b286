#pragma once

#include <cstddef>
#include <string>

#include "util/ByteReader.h"

namespace vestrel {

// The SHA-256 of bytes as 64 lower-case hexadecimal digits: what the mod list
// records of every file a mod wrote, and what a mod package records of the
// originals it was made against. Computed by the system's library
// (OpenSSL's libcrypto; Windows' CNG).
std::string contentHash(ByteSpan bytes);

// Whether text looks like a contentHash (64 lower-case hexadecimal digits).
bool isContentHash(const std::string& text);

}  // namespace vestrel
