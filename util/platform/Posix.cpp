#ifndef _WIN32

#include <dirent.h>
#include <pthread.h>
#include <fcntl.h>
#include <locale.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>

#include "util/Platform.h"

namespace vestrel::platform {

bool FileMap::open(const std::string& path) {
    close();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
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

namespace {

constexpr std::size_t kLargePage = std::size_t(2) << 20;

}  // namespace

// An anonymous mapping is already zero, and its large pages are only used
// where a whole aligned 2 MiB lies inside it: the start is aligned, and a
// tail of at least half a large page is rounded up to a whole one (fewer
// than 256 small pages are left to fault in one by one).
void* allocateBulk(std::size_t n, std::size_t& usable) {
    if (n == 0 || n > SIZE_MAX - 2 * kLargePage)
        return nullptr;
    usable = n;
    if (n % kLargePage >= kLargePage / 2)
        usable = n + (kLargePage - n % kLargePage);
    const std::size_t pageSize = std::size_t(sysconf(_SC_PAGESIZE));
    usable = (usable + pageSize - 1) / pageSize * pageSize;
    const std::size_t span = usable + kLargePage;
    void* p = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return nullptr;
    auto* base = static_cast<std::uint8_t*>(p);
    auto* start = reinterpret_cast<std::uint8_t*>(
        (reinterpret_cast<std::uintptr_t>(base) + kLargePage - 1) & ~(kLargePage - 1));
    if (start > base)
        munmap(base, std::size_t(start - base));
    if (base + span > start + usable)
        munmap(start + usable, std::size_t(base + span - (start + usable)));
#ifdef MADV_HUGEPAGE
    madvise(start, usable, MADV_HUGEPAGE);  // a hint: small pages serve as well
#endif
    return start;
}

void freeBulk(void* p, std::size_t usable) {
    if (p != nullptr)
        munmap(p, usable);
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

int openForReading(const std::string& path) {
    return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
}

namespace {

void describeStat(const struct stat& st, FileKind& kind, std::uint64_t& size) {
    kind = S_ISREG(st.st_mode)   ? FileKind::kRegular
           : S_ISDIR(st.st_mode) ? FileKind::kFolder
                                 : FileKind::kOther;
    size = std::uint64_t(st.st_size);
}

}  // namespace

bool describe(int fd, FileKind& kind, std::uint64_t& size) {
    struct stat st;
    if (fstat(fd, &st) != 0)
        return false;
    describeStat(st, kind, size);
    return true;
}

bool describePath(const std::string& path, FileKind& kind, std::uint64_t& size) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return false;
    describeStat(st, kind, size);
    return true;
}

long long readSome(int fd, void* data, std::size_t n) {
    for (;;) {
        ssize_t got = ::read(fd, data, n);
        if (got >= 0 || errno != EINTR)
            return got;
    }
}

bool skipAhead(int fd, std::uint64_t n) {
    return ::lseek(fd, off_t(n), SEEK_CUR) >= 0;
}

long long readAt(int fd, void* data, std::size_t n, std::uint64_t offset) {
    for (;;) {
        ssize_t got = ::pread(fd, data, n, off_t(offset));
        if (got >= 0 || errno != EINTR)
            return got;
    }
}

long long copyInKernel(int source, std::uint64_t offset, int out, std::size_t n) {
    for (;;) {
        loff_t from = loff_t(offset);
        ssize_t done = copy_file_range(source, &from, out, nullptr, n, 0);
        if (done >= 0 || errno != EINTR)
            return done;
    }
}

int createTemporary(const std::string& prefix, std::string& path) {
    std::string pattern = prefix + "XXXXXX";
    int fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        return -1;
    path = pattern;
    // Held until the file is renamed or removed: removeIfUnused leaves it alone.
    flock(fd, LOCK_EX | LOCK_NB);
    return fd;
}

void copyPermissions(int fd, const std::string& like) {
    struct stat st;
    mode_t mode;
    if (::stat(like.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
        // Its owner and group too, where allowed (always for root); before
        // the mode, as a change of owner clears the set-id bits. Where it is
        // not allowed the new file stays the user's own.
        if (fchown(fd, st.st_uid, st.st_gid) != 0)
            errno = 0;
    } else {
        mode_t mask = umask(0);  // what a new file would get from the umask
        umask(mask);
        mode = 0666 & ~mask;
    }
    fchmod(fd, mode);
}

bool flushFile(int fd) {
    return ::fsync(fd) == 0;
}

void flushFolder(const std::string& folder) {
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

bool renameOpenFile(int& fd, const std::string& from, const std::string& to) {
    if (!renameFile(from, to))
        return false;
    ::close(fd);
    fd = -1;
    return true;
}

bool renameFile(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str()) == 0;
}

bool removeFile(const std::string& path) {
    return ::unlink(path.c_str()) == 0;
}

bool isReadOnly(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return false;
    // No write bit at all (chmod 444) counts even for root, who may write anyway.
    return (st.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0;
}

namespace {

// The files to remove on an interrupt: blocks of slots, a new block appended
// when every slot is taken and never freed, so the handler walks them
// without a lock or an allocation.
struct InterruptSlots {
    std::atomic<const char*> paths[16];
    std::atomic<InterruptSlots*> next{nullptr};
};
InterruptSlots gRemoveOnInterrupt;

void removeAndRaise(int signal) {
    for (InterruptSlots* b = &gRemoveOnInterrupt; b != nullptr; b = b->next.load()) {
        for (std::atomic<const char*>& slot : b->paths) {
            if (const char* path = slot.exchange(nullptr))
                ::unlink(path);  // async-signal-safe, as everything here
        }
    }
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

}  // namespace

void removeOnInterrupt(const char* path) {
    for (InterruptSlots* b = &gRemoveOnInterrupt;;) {
        for (std::atomic<const char*>& slot : b->paths) {
            const char* empty = nullptr;
            if (slot.compare_exchange_strong(empty, path))
                return;
        }
        InterruptSlots* next = b->next.load();
        if (next == nullptr) {
            auto* grown = new InterruptSlots;  // kept for the program's life
            if (!b->next.compare_exchange_strong(next, grown))
                delete grown;  // another thread appended one first: next holds it
            else
                next = grown;
        }
        b = next;
    }
}

void forgetOnInterrupt(const char* path) {
    for (InterruptSlots* b = &gRemoveOnInterrupt; b != nullptr; b = b->next.load()) {
        for (std::atomic<const char*>& slot : b->paths) {
            const char* held = path;
            if (slot.compare_exchange_strong(held, nullptr))
                return;
        }
    }
}

void deferInterrupts(bool defer) {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, signal);
    pthread_sigmask(defer ? SIG_BLOCK : SIG_UNBLOCK, &set, nullptr);
}

void enableRemovalOnInterrupt() {
    struct sigaction action {};
    action.sa_handler = removeAndRaise;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction old {};
        // A signal ignored by the caller (nohup) stays ignored.
        if (sigaction(signal, nullptr, &old) == 0 && old.sa_handler != SIG_IGN)
            sigaction(signal, &action, nullptr);
    }
}

bool removeIfUnused(const std::string& folder, const std::string& name) {
    const std::string path = folder + "/" + name;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st;
    // A temporary file whose writer still lives is locked.
    bool removed = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                   flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(path.c_str()) == 0;
    ::close(fd);
    return removed;
}

int makeHardLink(const std::string& target, const std::string& link) {
    return ::link(target.c_str(), link.c_str()) == 0 ? 0 : errno;
}

bool fileIdentity(const std::string& path, FileIdentity& id) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return false;
    id = {std::uint64_t(st.st_dev), std::uint64_t(st.st_ino)};
    return true;
}

int openIfUnused(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = S_ISREG(st.st_mode) ? errno : EINVAL;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

namespace {

// Takes the lock, first without waiting, so that waiting is told before it
// starts. A file system without flock gives ENOLCK.
bool lockExclusive(int fd, const std::function<void()>& waiting, bool& told) {
    for (bool wait = false;;) {
        if (flock(fd, wait ? LOCK_EX : LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK) {
            if (errno == EOPNOTSUPP || errno == ENOSYS || errno == EINVAL)
                errno = ENOLCK;
            return false;
        }
        if (!told && waiting)
            waiting();
        told = true;
        wait = true;
    }
}

// Whether path still names the file fd has open (false once another file
// was renamed over it).
bool isSameFile(int fd, const std::string& path) {
    struct stat held, named;
    return fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 &&
           held.st_ino == named.st_ino && held.st_dev == named.st_dev;
}

}  // namespace

int lockForChange(const std::string& path, const std::function<void()>& waiting) {
    bool told = false;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int fd = openForReading(path);
        if (fd < 0)
            return -1;
        if (!lockExclusive(fd, waiting, told)) {
            const int error = errno;
            ::close(fd);
            errno = error;
            return -1;
        }
        if (isSameFile(fd, path))
            return fd;
        ::close(fd);
    }
    errno = EAGAIN;
    return -1;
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

void useParentConsole() {}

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
