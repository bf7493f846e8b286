#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>

namespace vestrel::cli {

// --json: what a command prints for scripts. Each object is one line of
// stdout (JSON Lines); text that is not valid UTF-8 has U+FFFD in its place.
void printJsonLine(const nlohmann::json& object);

// Lines of output gathered and written to stdout in large blocks: a command
// that prints one line per file or match does not pay a write per line.
class BlockOutput {
public:
    explicit BlockOutput(std::size_t blockSize) : blockSize_(blockSize) {
        text_.reserve(blockSize + 4096);
    }
    // The line being written; endLine() ends it.
    std::string& text() { return text_; }
    void endLine();
    // A JSON Lines object, as printJsonLine writes it.
    void addJson(const nlohmann::json& object);
    // False when stdout did not take everything.
    bool finish();

private:
    void flush();

    std::size_t blockSize_;
    std::string text_;
    bool ok_ = true;
};

}  // namespace vestrel::cli
