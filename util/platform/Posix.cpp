#ifndef _WIN32

#include <dirent.h>
#include <fcntl.h>
#include <locale.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "util/Platform.h"

namespace vestrel::platform {

bool FileMap::open(const std::string& path) {
    close();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (ok && st.st_size > 0) {
        // mmap cannot map zero bytes, so an empty file stays without a mapping.
        void* p = mmap(nullptr, std::size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (p == MAP_FAILED) {
            ok = false;
        } else {
            data_ = static_cast<const std::uint8_t*>(p);
            size_ = std::size_t(st.st_size);
        }
    }
    ::close(fd);  // the mapping outlives the descriptor
    return ok;
}

void FileMap::close() {
    if (data_ != nullptr)
        munmap(const_cast<std::uint8_t*>(data_), size_);
    data_ = nullptr;
    size_ = 0;
}

std::vector<std::string> regularFilesIn(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return names;
    while (const dirent* d = readdir(dir)) {
        struct stat st;
        if (fstatat(dirfd(dir), d->d_name, &st, 0) == 0 && S_ISREG(st.st_mode))
            names.emplace_back(d->d_name);
    }
    closedir(dir);
    return names;
}

int makeFolder(const std::string& path) {
    return mkdir(path.c_str(), 0777) == 0 ? 0 : errno;
}

std::FILE* openFile(const std::string& path, const char* mode) {
    return std::fopen(path.c_str(), mode);
}

int createFile(const std::string& path) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
}

bool writeAll(int fd, const void* data, std::size_t n) {
    auto p = static_cast<const std::uint8_t*>(data);
    while (n > 0) {
        ssize_t done = ::write(fd, p, n);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        p += done;
        n -= std::size_t(done);
    }
    return true;
}

bool extendFile(int fd, std::uint64_t size) {
    return ftruncate(fd, off_t(size)) == 0;
}

int closeFile(int fd) {
    return ::close(fd);
}

bool replaceFile(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str()) == 0;
}

int formatInCLocale(char* out, std::size_t size, const char* format, va_list args) {
    // newlocale/uselocale keep the user's locale out of this thread's printf.
    static locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    locale_t previous = uselocale(cLocale);
    int n = std::vsnprintf(out, size, format, args);
    uselocale(previous);
    return n;
}

void useBinaryOutput() {}

bool stderrIsTerminal() {
    return isatty(STDERR_FILENO) == 1;
}

std::vector<std::string> utf8Arguments(int argc, char** argv) {
    return {argv, argv + argc};
}

bool isPathSeparator(char c) {
    return c == '/';
}

const char* unsafeNameReason(const std::string&) {
    return nullptr;
}

}  // namespace vestrel::platform

#endif
