/*
 * Checks that path names a regular file, then replaces the contents of bytes with the file's.
 */
#include "util/WholeFile.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "util/Platform.h"

namespace vestrel {

bool readWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes) {
    std::error_code ec;
    // Tested before the open, which can itself block on a pipe; with ec an error gives false
    // instead of throwing.
    if (!std::filesystem::is_regular_file(platform::fsPath(path), ec))
        return false;
    std::ifstream in(platform::fsPath(path), std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

}  // namespace vestrel
