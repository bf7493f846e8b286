/*
 * Gathers output in memory and passes it to a stdio file in large blocks. The first failure stays
 * in error_ and stops further writing until close() returns it as a Status. The destructor
 * discards that Status, so call close() first to learn the outcome.
 */
#include "export/OutputFile.h"

#include <cerrno>
#include <cstring>

#include "util/Platform.h"

namespace vestrel {

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {
    file_ = platform::openFile(path_, "wb");
    if (!file_)
        error_ = errno;
    // The extra 4096 bytes let a short append cross kBlockSize before the flush without
    // reallocating.
    buffer_.reserve(kBlockSize + 4096);
}

OutputFile::~OutputFile() {
    (void)close();
}

void OutputFile::write(const char* data, std::size_t n) {
    if (n < kBlockSize) {
        buffer_.append(data, n);
        flushIfLarge();
        return;
    }
    // A large block goes to the file as it is, after what is buffered.
    flush();
    writeToFile(data, n);
}

void OutputFile::writeToFile(const char* data, std::size_t n) {
    if (file_ && n != 0 && error_ == 0) {
        if (std::fwrite(data, 1, n, file_) != n)
            error_ = errno ? errno : EIO;
    }
}

void OutputFile::flush() {
    writeToFile(buffer_.data(), buffer_.size());
    buffer_.clear();
}

Status OutputFile::close() {
    if (file_) {
        flush();
        if (std::fclose(file_) != 0 && error_ == 0)
            error_ = errno ? errno : EIO;
        file_ = nullptr;
    } else {
        buffer_.clear();
    }
    if (error_ != 0) {
        Status s = Status::failure("cannot write " + path_ + ": " + std::strerror(error_));
        // A repeated close(), such as the destructor's, then reports success.
        error_ = 0;
        path_.clear();
        return s;
    }
    return {};
}

}  // namespace vestrel
