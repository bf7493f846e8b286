// The POSIX calls behind replacing a file whole: temporary files, locks,
// flushing, renaming, hard links.
#include "util/ReplacingFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace vestrel {

namespace {

constexpr const char* kTemporaryMark = ".vestrel-tmp-";
constexpr std::size_t kCopyChunk = 1 << 20;

Status failure(const std::string& what, int error) {
    return Status::failure(what + ": " + std::strerror(error));
}

// The permissions a new file would get from the process's umask.
mode_t defaultMode() {
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

bool writeAll(int fd, const std::uint8_t* p, std::size_t n, int& error) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0) {
            error = w < 0 ? errno : EIO;
            return false;
        }
        p += w;
        n -= std::size_t(w);
    }
    return true;
}

// The plain road for what copy_file_range cannot do (another file system
// type, an old kernel).
bool copyByReading(int source, std::uint64_t offset, std::uint64_t length, int out, int& error,
                   bool& shortSource) {
    std::vector<std::uint8_t> buffer(std::min<std::uint64_t>(length, kCopyChunk));
    while (length > 0) {
        std::size_t want = std::size_t(std::min<std::uint64_t>(length, buffer.size()));
        ssize_t r = ::pread(source, buffer.data(), want, off_t(offset));
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0) {
            error = errno;
            return false;
        }
        if (r == 0) {
            shortSource = true;
            return false;
        }
        if (!writeAll(out, buffer.data(), std::size_t(r), error))
            return false;
        offset += std::uint64_t(r);
        length -= std::uint64_t(r);
    }
    return true;
}

}  // namespace

std::string folderOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

ReplacingFile::~ReplacingFile() {
    abandon();
}

Status ReplacingFile::failed(const std::string& what, int error) {
    return failure(what + " " + temporary_, error);
}

Status ReplacingFile::open(const std::string& target) {
    abandon();
    target_ = target;
    std::string pattern = target + kTemporaryMark + "XXXXXX";
    fd_ = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd_ < 0)
        return failure("cannot create a temporary file beside " + target, errno);
    temporary_ = pattern;
    // Held until the file is renamed or removed: clearLeftovers leaves it alone.
    flock(fd_, LOCK_EX | LOCK_NB);
    struct stat st;
    mode_t mode = ::stat(target.c_str(), &st) == 0 ? (st.st_mode & 07777) : defaultMode();
    fchmod(fd_, mode);
    return {};
}

Status ReplacingFile::write(const void* data, std::size_t n) {
    int error = 0;
    if (!writeAll(fd_, static_cast<const std::uint8_t*>(data), n, error))
        return failed("cannot write", error);
    return {};
}

Status ReplacingFile::copyRange(int source, std::uint64_t offset, std::uint64_t length) {
    int error = 0;
    bool shortSource = false;
    bool inKernel = true;
    while (length > 0 && inKernel) {
        loff_t from = loff_t(offset);
        std::size_t want = std::size_t(std::min<std::uint64_t>(length, 1u << 30));
        ssize_t n = copy_file_range(source, &from, fd_, nullptr, want, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP ||
                      errno == EBADF)) {
            inKernel = false;
            break;
        }
        if (n < 0)
            return failed("cannot write", errno);
        if (n == 0)
            return Status::failure("a source file ended early (changed while being read)");
        offset += std::uint64_t(n);
        length -= std::uint64_t(n);
    }
    if (length > 0 && !copyByReading(source, offset, length, fd_, error, shortSource)) {
        if (shortSource)
            return Status::failure("a source file ended early (changed while being read)");
        return failed("cannot write", error);
    }
    return {};
}

Status ReplacingFile::finish(bool durable) {
    if (fd_ < 0)
        return Status::failure("nothing to commit for " + target_);
    if (durable && ::fsync(fd_) != 0)
        return failed("cannot flush", errno);
    return {};
}

Status ReplacingFile::rename(bool durable) {
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
        Status s = failure("cannot replace " + target_, errno);
        abandon();
        return s;
    }
    temporary_.clear();
    ::close(fd_);  // releases the lock only now that the name is gone
    fd_ = -1;
    if (durable) {
        // The rename itself reaches the disk with the folder.
        int dir = ::open(folderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
    }
    return {};
}

void ReplacingFile::abandon() {
    if (!temporary_.empty())
        ::unlink(temporary_.c_str());
    temporary_.clear();
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

std::size_t clearLeftovers(const std::string& folder) {
    std::size_t removed = 0;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return 0;
    std::vector<std::string> candidates;
    while (const dirent* d = readdir(dir)) {
        std::string name = d->d_name;
        std::size_t mark = name.rfind(kTemporaryMark);
        if (mark != std::string::npos && name.size() == mark + std::strlen(kTemporaryMark) + 6)
            candidates.push_back(std::move(name));
    }
    for (const std::string& name : candidates) {
        // A temporary file whose writer still lives is locked: leave it.
        int fd = openat(dirfd(dir), name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            continue;
        struct stat st;
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            unlinkat(dirfd(dir), name.c_str(), 0) == 0) {
            ++removed;
        }
        ::close(fd);
    }
    closedir(dir);
    return removed;
}

Status keepBackup(const std::string& target, const std::string& backup, bool* created) {
    if (created != nullptr)
        *created = false;
    if (::link(target.c_str(), backup.c_str()) == 0) {
        if (created != nullptr)
            *created = true;
        return {};
    }
    if (errno == EEXIST)
        return {};
    // No hard links here (a FAT or network file system): a copy.
    int source = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
    if (source < 0)
        return failure("cannot read " + target, errno);
    struct stat st;
    Status s;
    ReplacingFile copy;
    if (fstat(source, &st) != 0) {
        s = failure("cannot read " + target, errno);
    } else if (s = copy.open(backup); s) {
        s = copy.copyRange(source, 0, std::uint64_t(st.st_size));
        if (s)
            s = copy.commit(true);
    }
    ::close(source);
    if (!s)
        return Status::failure("cannot keep the backup " + backup + ": " + s.message());
    if (created != nullptr)
        *created = true;
    return {};
}

}  // namespace vestrel
