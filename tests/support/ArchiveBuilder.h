#pragma once

// Builds .stuff archive bytes in memory, the one archive encoder of the tests,
// and reads and writes whole files.
//
//   std::vector<std::uint8_t> bytes = stuffBytes({{"a/b.txt", bytesOf("hello")}});
//   TempDir dir;
//   writeFile(dir / "data.stuff", bytes);
//
// Damaged archives: a record's declaredSize claims other than its data's
// size, and stuffBytes(records, cut) leaves cut bytes off the end.
//
// RawBytes writes any layout, including damaged ones:
//   RawBytes().u32(4000000000u).u32(5).u32(3).text("abc").byte(0).take()

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "demo/StuffWriter.h"
#include "support/TempDir.h"
#include "util/ByteWriter.h"

namespace vestrel::test {

class RawBytes {
public:
    RawBytes& u32(std::uint32_t v) {
        appendU32(bytes_, v);
        return *this;
    }
    RawBytes& text(std::string_view s) {
        bytes_.insert(bytes_.end(), s.begin(), s.end());
        return *this;
    }
    RawBytes& byte(std::uint8_t b, std::size_t count = 1) {
        bytes_.insert(bytes_.end(), count, b);
        return *this;
    }
    RawBytes& append(const std::vector<std::uint8_t>& b) {
        bytes_.insert(bytes_.end(), b.begin(), b.end());
        return *this;
    }
    std::vector<std::uint8_t> take() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

inline std::vector<std::uint8_t> bytesOf(std::string_view s) {
    return {s.begin(), s.end()};
}

// n bytes that differ from one position to the next and from one seed to another.
inline std::vector<std::uint8_t> patternBytes(std::size_t n, std::uint8_t seed = 1) {
    std::vector<std::uint8_t> b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = std::uint8_t(seed * 31 + i * 7 + (i >> 8));
    return b;
}

// n bytes with no period: unlike patternBytes (which repeats every 64 KiB), a
// copy that repeats or skips a block of any size does not give them back.
inline std::vector<std::uint8_t> noiseBytes(std::size_t n, std::uint32_t seed = 1) {
    std::vector<std::uint8_t> b(n);
    std::uint64_t x = 0x9E3779B97F4A7C15ull * (seed + 1);
    for (std::size_t i = 0; i < n; ++i) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        b[i] = std::uint8_t(x >> 32);
    }
    return b;
}

struct StuffRecord {
    std::string name;  // stored as it stands
    std::vector<std::uint8_t> data;
    std::optional<std::uint32_t> declaredSize = {};  // the directory's size, when it lies
};

// fileCount, one directory record per file (size, name length, name, a zero
// byte), then the contents back to back; cut bytes are left off the end.
inline std::vector<std::uint8_t> stuffBytes(const std::vector<StuffRecord>& records,
                                            std::size_t cut = 0) {
    demo::StuffWriter archive;
    for (const StuffRecord& r : records) archive.add(r.name, r.data);
    std::vector<std::uint8_t> bytes = archive.bytes();
    std::size_t at = 4;  // the first record's size field
    for (const StuffRecord& r : records) {
        if (r.declaredSize) {
            storeU32(bytes.data() + at, *r.declaredSize);
        }
        at += 8 + r.name.size() + 1;
    }
    bytes.resize(bytes.size() - std::min(cut, bytes.size() - at));
    return bytes;
}

inline void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(TempDir::fsPath(path), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline std::vector<std::uint8_t> readFile(const std::string& path) {
    std::ifstream in(TempDir::fsPath(path), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string readText(const std::string& path) {
    const std::vector<std::uint8_t> bytes = readFile(path);
    return {bytes.begin(), bytes.end()};
}

// The same for a std::filesystem path (on Linux it turns into a std::string
// by itself; on Windows its native form is wide).
template <class P>
    requires std::same_as<P, std::filesystem::path>
void writeFile(const P& path, const std::vector<std::uint8_t>& bytes) {
    writeFile(TempDir::utf8(path), bytes);
}
template <class P>
    requires std::same_as<P, std::filesystem::path>
std::vector<std::uint8_t> readFile(const P& path) {
    return readFile(TempDir::utf8(path));
}
template <class P>
    requires std::same_as<P, std::filesystem::path>
std::string readText(const P& path) {
    return readText(TempDir::utf8(path));
}

// Every regular file below root, as paths relative to it, sorted.
inline std::vector<std::string> filesBelow(const std::string& root) {
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
        if (e.is_regular_file()) {
            files.push_back(std::filesystem::relative(e.path(), root).generic_string());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace vestrel::test
