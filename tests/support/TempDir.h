#pragma once

// A fresh empty folder, removed with everything in it when the test is done.
//
//   TempDir dir;
//   writeFile(dir / "data.stuff", bytes);    // dir.path() + "/data.stuff"
//   model.exportObj(1.0f, "m", dir.folder()); // folder() ends with '/'
//
// The path is UTF-8 with '/' between folders on every system (on Windows
// the system's own temporary folder, with '/' for '\').

#include <stdlib.h>

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace vestrel::test {

class TempDir {
public:
    TempDir() {
        std::error_code ec;
        const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
#ifdef _WIN32
        // No mkdtemp: a random name made with create_directory, which fails
        // when the name is taken.
        std::random_device random;
        for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
            const std::filesystem::path dir = base / ("vestrel-test-" + std::to_string(random()));
            if (std::filesystem::create_directory(dir, ec))
                path_ = utf8(dir);
        }
#else
        std::string pattern = (base / "vestrel-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr)
            path_ = pattern;
#endif
    }
    ~TempDir() {
        std::error_code ignored;
        if (!path_.empty())
            std::filesystem::remove_all(fsPath(), ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const {
        return path_;
    }
    // The folder ending with '/', as the writers take it.
    std::string folder() const {
        return path_ + "/";
    }
    std::string operator/(const std::string& name) const {
        return path_ + "/" + name;
    }
    bool isEmpty() const {
        return std::filesystem::is_empty(fsPath());
    }

    // A UTF-8 path as std::filesystem takes it, and back.
    static std::filesystem::path fsPath(const std::string& utf8) {
        return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
    }
    static std::string utf8(const std::filesystem::path& path) {
        const std::u8string s = path.generic_u8string();
        return std::string(s.begin(), s.end());
    }

private:
    std::filesystem::path fsPath() const {
        return fsPath(path_);
    }
    std::string path_;
};

}  // namespace vestrel::test
