#pragma once

// A fresh empty folder, removed with everything in it when the test is done.
//
//   TempDir dir;
//   writeFile(dir / "data.stuff", bytes);    // dir.path() + "/data.stuff"
//   model.exportObj(1.0f, "m", dir.folder()); // folder() ends with '/'

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace vestrel::test {

class TempDir {
public:
    TempDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "vestrel-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr)
            path_ = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // The folder ending with '/', as the writers take it.
    std::string folder() const { return path_ + "/"; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    bool isEmpty() const { return std::filesystem::is_empty(path_); }

private:
    std::string path_;
};

}  // namespace vestrel::test
