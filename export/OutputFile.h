#pragma once

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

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
    // Appends n bytes; a block of the buffer's size or more is written to
    // the file at once, without a copy.
    void write(const char* data, std::size_t n);
    void flushIfLarge() {
        if (buffer_.size() >= kBlockSize)
            flush();
    }

    // Writes what is buffered and closes the file.
    Status close();

    // What is buffered before it goes to the file.
    static constexpr std::size_t kBlockSize = 1 << 20;

private:
    void flush();
    void writeToFile(const char* data, std::size_t n);

    std::string path_;
    std::FILE* file_ = nullptr;
    std::string buffer_;
    int error_ = 0;
};

// Records formatted straight into a raw block of the file's buffer size; a
// full block goes to the file whole, without a copy. For writers whose lines
// or records are many and short.
class BlockWriter {
public:
    // The largest room() that may be asked for.
    static constexpr std::size_t kMaxRoom = 4096;

    // The block holds a whole buffer's worth and room to spare, so a full
    // block is never less than the file's buffer and goes out without a copy.
    explicit BlockWriter(OutputFile& file)
        : file_(file),
          block_(std::make_unique_for_overwrite<char[]>(OutputFile::kBlockSize + kMaxRoom)) {
        cursor_ = block_.get();
        end_ = cursor_ + OutputFile::kBlockSize + kMaxRoom;
    }
    ~BlockWriter() { flush(); }
    BlockWriter(const BlockWriter&) = delete;
    BlockWriter& operator=(const BlockWriter&) = delete;

    // Room for n bytes (at most kMaxRoom) at the returned pointer; advance()
    // takes the end of what was written there.
    char* room(std::size_t n) {
        if (static_cast<std::size_t>(end_ - cursor_) < n)
            flush();
        return cursor_;
    }
    void advance(char* to) { cursor_ = to; }

    void append(std::string_view text) {
        if (text.size() > kMaxRoom) {
            flush();
            file_.write(text.data(), text.size());
            return;
        }
        char* p = room(text.size());
        std::memcpy(p, text.data(), text.size());
        cursor_ = p + text.size();
    }
    // A value's bytes as they lie in memory.
    template <typename T>
    void put(const T& value) {
        char* p = room(sizeof value);
        std::memcpy(p, &value, sizeof value);
        cursor_ = p + sizeof value;
    }

    // Hands what is gathered to the file.
    void flush() {
        file_.write(block_.get(), static_cast<std::size_t>(cursor_ - block_.get()));
        cursor_ = block_.get();
    }

private:
    OutputFile& file_;
    std::unique_ptr<char[]> block_;
    char* cursor_;
    char* end_;
};

}  // namespace vestrel
