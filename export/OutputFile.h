#pragma once

#include <cstdio>
#include <string>

#include "util/Status.h"

namespace vestrel {

// A file written through a large buffer. A file that cannot be created takes
// no output and close() reports it, naming the file; so does a failed write.
class OutputFile {
public:
    explicit OutputFile(std::string path);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    bool isOpen() const { return file_ != nullptr; }
    // The text to append; flushed to the file whenever it grows large.
    std::string& buffer() { return buffer_; }
    void write(const char* data, std::size_t n);
    void flushIfLarge() {
        if (buffer_.size() >= kFlushSize)
            flush();
    }

    // Writes what is buffered and closes the file.
    Status close();

private:
    static constexpr std::size_t kFlushSize = 1 << 20;
    void flush();

    std::string path_;
    std::FILE* file_ = nullptr;
    std::string buffer_;
    int error_ = 0;
};

}  // namespace vestrel
