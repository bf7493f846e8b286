/*
 * Lays named byte blocks out as one archive image and writes byte vectors to disk.
 */
#include "demo/StuffWriter.h"

#include <cstdio>

#include "util/Platform.h"

namespace vestrel::demo {

void StuffWriter::add(std::string name, Bytes contents) {
    files_.push_back({std::move(name), std::move(contents)});
}

Bytes StuffWriter::bytes() const {
    Bytes out;
    appendU32(out, std::uint32_t(files_.size()));
    for (const File& f : files_) {
        // Records hold no offset; contents are found by summing the sizes before them, so both
        // loops must walk files_ in the same order.
        appendU32(out, std::uint32_t(f.contents.size()));
        appendU32(out, std::uint32_t(f.name.size()));
        out.insert(out.end(), f.name.begin(), f.name.end());
        out.push_back(0);
    }
    for (const File& f : files_) out.insert(out.end(), f.contents.begin(), f.contents.end());
    return out;
}

bool writeWholeFile(const std::string& path, const Bytes& bytes) {
    std::FILE* file = platform::openFile(path, "wb");
    if (!file)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes first in the test so that the file is closed even after a short write.
    return std::fclose(file) == 0 && ok;
}

}  // namespace vestrel::demo
