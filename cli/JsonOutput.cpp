/*
 * Serialises JSON objects to single lines and gathers output lines into blocks for stdout.
 */
#include "cli/JsonOutput.h"

#include <cstdio>

namespace vestrel::cli {

void printJsonLine(const nlohmann::json& object) {
    // The replace handler matters: by default dump() throws on text that is not valid UTF-8.
    std::string line = object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
}

void BlockOutput::endLine() {
    text_ += '\n';
    if (text_.size() >= blockSize_)
        flush();
}

void BlockOutput::addJson(const nlohmann::json& object) {
    text_ += object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    endLine();
}

bool BlockOutput::finish() {
    flush();
    return ok_ && std::fflush(stdout) == 0;
}

void BlockOutput::flush() {
    // After one short write ok_ stays false, and later text is dropped unwritten.
    if (ok_ && std::fwrite(text_.data(), 1, text_.size(), stdout) != text_.size())
        ok_ = false;
    text_.clear();
}

}  // namespace vestrel::cli
