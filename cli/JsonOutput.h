#pragma once

#include <nlohmann/json.hpp>

namespace vestrel::cli {

// --json: what a command prints for scripts. Each object is one line of
// stdout (JSON Lines); text that is not valid UTF-8 has U+FFFD in its place.
void printJsonLine(const nlohmann::json& object);

}  // namespace vestrel::cli
