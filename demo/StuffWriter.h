#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "util/ByteWriter.h"

namespace vestrel::demo {

using Bytes = std::vector<std::uint8_t>;

// Builds a .stuff archive in memory: the file count, one directory record
// per file (size, name length, name, a zero byte), then the contents back to
// back in directory order.
class StuffWriter {
public:
    // name is stored exactly as given: letter case and backslashes included.
    void add(std::string name, Bytes contents);
    Bytes bytes() const;

private:
    struct File {
        std::string name;
        Bytes contents;
    };
    std::vector<File> files_;
};

// Writes bytes to path; false when the file cannot be written whole.
bool writeWholeFile(const std::string& path, const Bytes& bytes);

}  // namespace vestrel::demo
