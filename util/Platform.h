#pragma once

// The few operating-system calls the core makes, one implementation per
// system (util/platform/Posix.cpp, util/platform/Windows.cpp). Paths are UTF-8
// everywhere in the program; on Windows they become wide at these calls, so
// names outside the ANSI code page work. Failures leave errno set.

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// printf-style checking of a function's format and arguments: MinGW's own
// printf (C99, %zu) on Windows, the C library's elsewhere.
#ifdef __MINGW32__
#define VESTREL_PRINTF(f, a) __attribute__((format(gnu_printf, f, a)))
#else
#define VESTREL_PRINTF(f, a) __attribute__((format(printf, f, a)))
#endif

namespace vestrel::platform {

// A read-only mapping of a whole regular file. Empty files open without a
// mapping (data stays null).
class FileMap {
public:
    FileMap() = default;
    ~FileMap() { close(); }
    FileMap(const FileMap&) = delete;
    FileMap& operator=(const FileMap&) = delete;

    bool open(const std::string& path);  // false for missing files and folders
    void close();
    const std::uint8_t* data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    void* handle_ = nullptr;  // the mapping object where the system has one
};

// Fresh zero-filled memory of at least n bytes for a large buffer that is
// written at once, placed and advised so that the system may back it with
// large pages: a few page faults instead of one per 4 KiB. null when it cannot
// be had. usable says how many bytes the block holds (at least n; the rest
// of the last large page where that is cheaper than faulting it in small
// pages). Freed with freeBulk(p, usable).
void* allocateBulk(std::size_t n, std::size_t& usable);
void freeBulk(void* p, std::size_t usable);

// The names of the regular files directly in folder (folders and the like left
// out), in the order the system lists them; empty when it cannot be read.
std::vector<std::string> regularFilesIn(const std::string& folder);

// Creates one folder: 0, or the errno value (EEXIST when it is there).
int makeFolder(const std::string& path);

// stdio on a UTF-8 path; the mode should say "b" for bytes.
std::FILE* openFile(const std::string& path, const char* mode);

// A file for writing bytes, created or emptied: a descriptor, or -1.
int createFile(const std::string& path);
bool writeAll(int fd, const void* data, std::size_t n);
bool extendFile(int fd, std::uint64_t size);  // grows with zeros
int closeFile(int fd);

// What an open file or a path is.
enum class FileKind { kRegular, kFolder, kOther };

// Opens path to read bytes, never waiting (a FIFO's open returns at once): a
// descriptor, or -1 (errno EISDIR where the system will not open a folder).
// Other processes may rename or remove the file while it is open.
int openForReading(const std::string& path);
// What the open fd is, and its size: false when it cannot be told.
bool describe(int fd, FileKind& kind, std::uint64_t& size);
// The same for a path, links followed.
bool describePath(const std::string& path, FileKind& kind, std::uint64_t& size);
// Up to n bytes: how many, 0 at the end, -1 on failure.
long long readSome(int fd, void* data, std::size_t n);
// Moves fd's position n bytes on (64-bit offsets everywhere): false on failure.
bool skipAhead(int fd, std::uint64_t n);
// Up to n bytes from offset: how many, 0 at the end, -1 on failure.
long long readAt(int fd, void* data, std::size_t n, std::uint64_t offset);
// Copies up to n bytes of source from offset to out's position inside the
// kernel: how many, 0 at the source's end, -1 on failure (errno ENOSYS,
// EXDEV, EINVAL and the like when the plain road must be taken instead).
long long copyInKernel(int source, std::uint64_t offset, int out, std::size_t n);

// A new file named prefix + six characters, open to read and write, that
// removeIfUnused leaves alone while it is open: a descriptor, or -1. path
// gets the name.
int createTemporary(const std::string& prefix, std::string& path);
// Gives fd the permissions of the file at like, or a new file's when like
// does not exist (nothing to do on Windows).
void copyPermissions(int fd, const std::string& like);
// The file's data on the disk before this returns.
bool flushFile(int fd);
// A rename or a new name in folder on the disk before this returns.
void flushFolder(const std::string& folder);
// Renames the open file from over to, replacing a file there in one step,
// and closes fd: on POSIX after the rename, so its temporary-file lock holds
// until the name is gone; on Windows before it, as an open file cannot be
// renamed there. false leaves from in place (and fd closed on Windows).
bool renameOpenFile(int& fd, const std::string& from, const std::string& to);
bool removeFile(const std::string& path);
// Renames from over to, replacing a file there in one step.
bool renameFile(const std::string& from, const std::string& to);
// Whether the file is marked read-only (no write permission; the read-only
// attribute on Windows).
bool isReadOnly(const std::string& path);
// Files removed when SIGINT, SIGTERM or SIGHUP ends the program, once
// enableRemovalOnInterrupt has run (POSIX; nothing on Windows). path must
// stay valid until it is forgotten; any number are held at a time.
void removeOnInterrupt(const char* path);
void forgetOnInterrupt(const char* path);
void enableRemovalOnInterrupt();
// Removes the regular file folder/name unless a process holds it open as a
// temporary (createTemporary); true when it was removed.
bool removeIfUnused(const std::string& folder, const std::string& name);
// A second name link for target's content: 0, or the errno value (EEXIST
// when link is there; anything else when links are not possible).
int makeHardLink(const std::string& target, const std::string& link);
// What tells one file from another whatever it is named: the device and the
// file's number there (the volume and file index on Windows).
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t file = 0;
    bool operator==(const FileIdentity&) const = default;
};
// The identity of the file at path, a link followed; false when it cannot be
// read.
bool fileIdentity(const std::string& path, FileIdentity& id);
// Opens the regular file at path to read and write unless another process
// holds it open as createTemporary's file: a descriptor whose lock keeps the
// next caller out until closeFile, or -1 (errno EWOULDBLOCK when in use).
int openIfUnused(const std::string& path);
// While deferred, SIGINT, SIGTERM and SIGHUP wait until the deferral ends
// (POSIX; nothing on Windows): the few steps that must run together do.
void deferInterrupts(bool defer);
// Waits for the lock that keeps two changes of the file at path apart
// (readers are not kept out): a descriptor that holds it until closeFile, or
// -1 with errno set (EAGAIN: the file kept being replaced meanwhile;
// ENOLCK: the file system has no locks). waiting (when given) runs once
// before it starts to wait for another process that holds the lock.
// POSIX: an advisory lock on the file itself, taken again when a change
// renamed a new file over it in between. Windows: path + ".vestrel-lock"
// beside it, open without sharing and removed when closed (even by a killed
// process), as Windows renames nothing over a file a handle holds open.
int lockForChange(const std::string& path, const std::function<void()>& waiting = {});

// vsnprintf in the C locale whatever the user's locale, %zu included.
int formatInCLocale(char* out, std::size_t size, const char* format, va_list args);

// Printed bytes reach stdout and stderr unchanged (no "\r\n" for "\n").
void useBinaryOutput();

// Whether stderr is a terminal (for progress bars).
bool stderrIsTerminal();

// A window program's printed lines (--help, --version, messages) reach the
// console it was started from. Windows gives a window program none, so it
// attaches to its parent's where stdout or stderr lead nowhere; output sent
// to a file or a pipe stays there. Elsewhere nothing to do.
void useParentConsole();

// The program's arguments as UTF-8 (on Windows from the wide command line,
// whatever the ANSI code page).
std::vector<std::string> utf8Arguments(int argc, char** argv);

// Whether c ends a folder in a path on this system ('/', and '\\' on Windows).
bool isPathSeparator(char c);

// A std::filesystem path for a UTF-8 path.
inline std::filesystem::path fsPath(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// The UTF-8 text of a std::filesystem path (path::string() would give the
// ANSI code page on Windows).
inline std::string utf8Of(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// Why the system would not keep a file name component as written, or null
// when it would. POSIX keeps every name without '/' and NUL; Windows alters a
// trailing dot or space, reads ':' as a stream, reserves device names (CON,
// PRN, AUX, NUL, COM1-COM9, LPT1-LPT9, with any extension) and forbids <>"|?*
// and '\\'.
const char* unsafeNameReason(const std::string& component);

}  // namespace vestrel::platform

namespace vestrel {

// The part of a path after its last separator: a file's name, or an archive
// entry's ('/' between its folders). Empty when the path ends in a separator.
inline std::string fileNameOf(const std::string& path) {
    std::size_t k = path.size();
    while (k > 0 && !platform::isPathSeparator(path[k - 1])) --k;
    return path.substr(k);
}

}  // namespace vestrel
