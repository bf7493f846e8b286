#include "export/OutputFile.h"

#include <cerrno>
#include <cstring>

#include "util/Platform.h"

namespace vestrel {

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {
    file_ = platform::openFile(path_, "wb");
    if (!file_)
        error_ = errno;
    buffer_.reserve(kFlushSize + 4096);
}

OutputFile::~OutputFile() {
    (void)close();
}

void OutputFile::write(const char* data, std::size_t n) {
    buffer_.append(data, n);
    flushIfLarge();
}

void OutputFile::flush() {
    if (file_ && !buffer_.empty() && error_ == 0) {
        if (std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) {
            error_ = errno ? errno : EIO;
        }
    }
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
        error_ = 0;
        path_.clear();
        return s;
    }
    return {};
}

}  // namespace vestrel
