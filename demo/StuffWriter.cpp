#include "demo/StuffWriter.h"

#include <cstdio>
#include <cstring>

#include "util/Platform.h"

namespace vestrel::demo {

void appendU16(Bytes& out, std::uint16_t v) {
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}

void appendU32(Bytes& out, std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(std::uint8_t(v >> shift));
}

void appendF32(Bytes& out, float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, 4);
    appendU32(out, bits);
}

void StuffWriter::add(std::string name, Bytes contents) {
    files_.push_back({std::move(name), std::move(contents)});
}

Bytes StuffWriter::bytes() const {
    Bytes out;
    appendU32(out, std::uint32_t(files_.size()));
    for (const File& f : files_) {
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
    return std::fclose(file) == 0 && ok;
}

}  // namespace vestrel::demo
