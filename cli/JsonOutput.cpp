#include "cli/JsonOutput.h"

#include <cstdio>

namespace vestrel::cli {

void printJsonLine(const nlohmann::json& object) {
    std::string line = object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
}

}  // namespace vestrel::cli
