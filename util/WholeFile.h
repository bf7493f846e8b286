#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vestrel {

// The whole regular file at path; false when it cannot be read (a pipe or a
// device is refused: it might never end).
bool readWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes);

}  // namespace vestrel
