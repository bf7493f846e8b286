#pragma once

#include <optional>
#include <string>

#include "archive/ArchiveSet.h"
#include "cli/Arguments.h"
#include "image/TextureImport.h"

namespace vestrel::cli {

// --separator: '\\' (the game's, the default) or '/'; nothing, with the
// reason in error, for any other value.
std::optional<char> separatorOption(const Arguments& parsed, std::string& error);

// Follows the reason when the texture an image would replace is not read.
inline const std::string kRawHint = " (--raw stores the file as it is)";

}  // namespace vestrel::cli
