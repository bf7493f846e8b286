// Replacing a file whole: temporary files, locks, flushing, renaming, hard
// links, through the platform layer.
#include "util/ReplacingFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "util/Platform.h"

namespace vestrel {

namespace {

// open() writes this mark and isTemporaryName() looks for it, so files left under a different mark
// would not be found.
constexpr const char* kTemporaryMark = ".vestrel-tmp-";
constexpr std::size_t kCopyChunk = 1 << 20;

ReplaceObserver& observer() {
    static ReplaceObserver o;
    return o;
}

void tell(ReplaceStep step, const std::string& path) {
    if (observer())
        observer()(step, path);
}

Status failure(const std::string& what, int error) {
    return Status::failure(what + ": " + std::strerror(error));
}

bool writeAll(int fd, const std::uint8_t* p, std::size_t n, int& error) {
    if (platform::writeAll(fd, p, n))
        return true;
    // A write that returns 0 sets no errno; EIO keeps such a failure from being worded as success.
    error = errno != 0 ? errno : EIO;
    return false;
}

// The plain road for what copyInKernel cannot do (another file system type,
// an old kernel, Windows).
bool copyByReading(int source, std::uint64_t offset, std::uint64_t length, int out, int& error,
                   bool& shortSource) {
    std::vector<std::uint8_t> buffer(std::min<std::uint64_t>(length, kCopyChunk));
    while (length > 0) {
        std::size_t want = std::size_t(std::min<std::uint64_t>(length, buffer.size()));
        long long r = platform::readAt(source, buffer.data(), want, offset);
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
    std::size_t k = path.size();
    while (k > 0 && !platform::isPathSeparator(path[k - 1])) --k;
    // For "dir/file" k stops at 4 and the result is "dir"; for "/file" it stops at 1 and the root
    // separator is kept.
    if (k == 0)
        return ".";
    return k == 1 ? path.substr(0, 1) : path.substr(0, k - 1);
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
    fd_ = platform::createTemporary(target + kTemporaryMark, temporary_);
    if (fd_ < 0)
        return failure("cannot create a temporary file beside " + target, errno);
    // On POSIX the pointer itself is stored and later found by address, so temporary_ must not
    // change until forgetOnInterrupt().
    platform::removeOnInterrupt(temporary_.c_str());
    // On POSIX mkostemp creates the file for its owner alone (0600), so without this the
    // replacement would lose the target's mode.
    platform::copyPermissions(fd_, target);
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
    while (length > 0) {
        std::size_t want = std::size_t(std::min<std::uint64_t>(length, 1u << 30));
        long long n = platform::copyInKernel(source, offset, fd_, want);
        // These errors mean that the kernel cannot copy between these two files; offset and length
        // hold what is left, and copyByReading goes on from there.
        if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP ||
                      errno == EBADF))
            break;
        if (n < 0)
            return failed("cannot write", errno);
        // Nothing copied means the end of source; without this return the loop would never end.
        if (n == 0)
            return Status::failure("a source file ended early (changed while being read)");
        offset += std::uint64_t(n);
        length -= std::uint64_t(n);
    }
    // Both ways write at fd_'s own position, so the remaining bytes follow those the kernel
    // copied.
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
    if (durable) {
        if (!platform::flushFile(fd_))
            return failed("cannot flush", errno);
        tell(ReplaceStep::kFlushFile, temporary_);
    }
    return {};
}

Status ReplacingFile::rename(bool durable) {
    // On POSIX the descriptor, and with it the lock, is closed only after the rename, so
    // clearLeftovers() cannot take the file while it still has its temporary name.
    if (!platform::renameOpenFile(fd_, temporary_, target_)) {
        // Worded before abandon(), whose own calls can change errno.
        Status s = failure("cannot replace " + target_, errno);
        abandon();
        return s;
    }
    tell(ReplaceStep::kRename, target_);
    platform::forgetOnInterrupt(temporary_.c_str());
    temporary_.clear();
    if (durable) {
        platform::flushFolder(folderOf(target_));  // the rename itself reaches the disk
        tell(ReplaceStep::kFlushFolder, folderOf(target_));
    }
    return {};
}

void ReplacingFile::abandon() {
    if (fd_ >= 0)
        platform::closeFile(fd_);  // Windows removes no file that is open
    fd_ = -1;
    if (!temporary_.empty()) {
        // Removed first, then forgotten: in the other order an interrupt between the two would
        // leave the file behind.
        platform::removeFile(temporary_);
        platform::forgetOnInterrupt(temporary_.c_str());
    }
    temporary_.clear();
}

bool isTemporaryName(const std::string& name) {
    std::size_t mark = name.rfind(kTemporaryMark);
    // The 6 is the length of what createTemporary() puts for XXXXXX: "a.stuff.vestrel-tmp-Ab12Cd"
    // has its mark at 7, and 7 + 13 + 6 = 26 is its size. rfind takes the last mark, in case the
    // target's own name holds one.
    return mark != std::string::npos && name.size() == mark + std::strlen(kTemporaryMark) + 6;
}

std::size_t clearLeftovers(const std::string& folder) {
    std::size_t removed = 0;
    for (const std::string& name : platform::regularFilesIn(folder)) {
        // The name is tested first because removeIfUnused() unlinks any regular file that it can
        // lock.
        if (isTemporaryName(name) && platform::removeIfUnused(folder, name))
            ++removed;
    }
    return removed;
}

void removeTemporariesOnInterrupt() {
    platform::enableRemovalOnInterrupt();
}

void observeReplacing(ReplaceObserver o) {
    observer() = std::move(o);
}

Status replaceWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    ReplacingFile out;
    if (Status s = out.open(path); !s)
        return s;
    if (Status s = out.write(bytes.data(), bytes.size()); !s)
        return s;
    return out.commit(true);
}

Status keepBackup(const std::string& target, const std::string& backup, bool* created) {
    if (created != nullptr)
        *created = false;
    // A link shares the target's content: a later rename over target gives that name a new file
    // and leaves backup on the old one, while writing into target in place would change both.
    const int linked = platform::makeHardLink(target, backup);
    if (linked == 0) {
        if (created != nullptr)
            *created = true;
        return {};
    }
    if (linked == EEXIST)
        return {};
    // No hard links here (a FAT or network file system): a copy.
    int source = platform::openForReading(target);
    if (source < 0)
        return failure("cannot read " + target, errno);
    platform::FileKind kind;
    std::uint64_t size = 0;
    Status s;
    // Through a ReplacingFile the backup gets its name only when complete; a partial one would be
    // met as EEXIST next time and kept.
    ReplacingFile copy;
    if (!platform::describe(source, kind, size)) {
        s = failure("cannot read " + target, errno);
    } else if (s = copy.open(backup); s) {
        s = copy.copyRange(source, 0, size);
        if (s)
            s = copy.commit(true);
    }
    platform::closeFile(source);
    if (!s)
        return Status::failure("cannot keep the backup " + backup + ": " + s.message());
    if (created != nullptr)
        *created = true;
    return {};
}

}  // namespace vestrel
