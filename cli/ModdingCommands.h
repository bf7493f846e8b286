#pragma once

#include <optional>
#include <string>

#include "cli/Arguments.h"

namespace vestrel::cli {

// --separator: '\\' (the game's, the default) or '/'; nothing, with the
// reason in error, for any other value.
std::optional<char> separatorOption(const Arguments& parsed, std::string& error);

}  // namespace vestrel::cli
