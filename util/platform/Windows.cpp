/*
 * Provides file, console, locale and name-checking services on Windows through Win32 and C runtime
 * calls. Paths come in as UTF-8 and pass through wide before the system sees them; names handed
 * back pass through narrow. Files opened with CreateFileW are wrapped in C runtime descriptors, so
 * later reads, writes and closes work on a plain int. Win32 failures reach callers as errno values
 * by way of setErrnoFromLastError. Share modes do the coordination between processes:
 * createTemporary withholds delete sharing, so removeIfUnused and openIfUnused fail while a writer
 * still has the file, and lockForChange waits on a lock file opened with no sharing.
 */
#ifdef _WIN32

#include <fcntl.h>
#include <io.h>
#include <locale.h>
#include <sys/stat.h>
#include <windows.h>
// clang-format off
#include <shellapi.h>  // after windows.h, which it builds on
// clang-format on

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "util/Platform.h"

namespace vestrel::platform {

namespace {

std::wstring wide(const std::string& utf8) {
    if (utf8.empty())
        return {};
    // The length is passed explicitly, so n counts no terminator; the wstring supplies its own.
    // The two bytes of "é" give n = 1. Without MB_ERR_INVALID_CHARS, malformed UTF-8 is replaced
    // rather than refused.
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring out(std::size_t(n > 0 ? n : 0), L'\0');
    if (n > 0)
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), out.data(), n);
    return out;
}

std::string narrow(const wchar_t* text) {
    // A length of -1 makes the call count the terminator too: "abc" gives n = 4, and n = 1 means
    // an empty string. Hence the test for n <= 1 and the pop_back at the end.
    int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1)
        return {};
    std::string out(std::size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
    out.pop_back();  // the terminator
    return out;
}

// Call this before any other Win32 call that might replace the last error, CloseHandle included.
// Codes without a case become EIO, so a caller that must tell another failure apart needs a new
// case here.
void setErrnoFromLastError() {
    switch (GetLastError()) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            errno = ENOENT;
            break;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            errno = EACCES;
            break;
        case ERROR_ALREADY_EXISTS:
        case ERROR_FILE_EXISTS:
            errno = EEXIST;
            break;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            errno = ENOSPC;
            break;
        case ERROR_NOT_SAME_DEVICE:
            errno = EXDEV;
            break;
        case ERROR_INVALID_FUNCTION:
        case ERROR_NOT_SUPPORTED:
            errno = ENOSYS;
            break;
        default:
            errno = EIO;
    }
}

HANDLE handleOf(int fd) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

// The C runtime's descriptor for a handle made by CreateFileW with every
// sharing mode, so the file can be renamed over or removed while it is open,
// as on POSIX.
int openShared(const std::string& path, DWORD access, DWORD disposition, int flags) {
    HANDLE h = CreateFileW(wide(path).c_str(), access,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        setErrnoFromLastError();
        return -1;
    }
    // On success the descriptor owns the handle, and _close releases both; calling CloseHandle as
    // well would close it twice. Only when no descriptor could be made is the handle still ours to
    // close.
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), flags | _O_BINARY | _O_NOINHERIT);
    if (fd < 0)
        CloseHandle(h);
    return fd;
}

}  // namespace

// Drops any earlier mapping first, so a failed open leaves the map empty. An empty disk file
// succeeds with data_ null and size_ 0, so callers must go by the return value and not by the
// pointer. Pipes and consoles are refused by the FILE_TYPE_DISK test.
bool FileMap::open(const std::string& path) {
    close();
    // A folder does not open without FILE_FLAG_BACKUP_SEMANTICS.
    HANDLE file = CreateFileW(wide(path).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        setErrnoFromLastError();
        return false;
    }
    LARGE_INTEGER size;
    bool ok = GetFileType(file) == FILE_TYPE_DISK && GetFileSizeEx(file, &size);
    if (ok && size.QuadPart > 0) {
        // A mapping of zero bytes cannot be made, so an empty file has none.
        HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
        void* view = mapping ? MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0) : nullptr;
        if (mapping)
            CloseHandle(mapping);  // the view keeps the mapping
        if (view == nullptr) {
            ok = false;
        } else {
            data_ = static_cast<const std::uint8_t*>(view);
            size_ = std::size_t(size.QuadPart);
        }
    }
    // The view outlives the file handle as well, so nothing but the view has to be released in
    // close().
    CloseHandle(file);
    return ok;
}

// Resetting both fields makes a second call harmless, which open() relies on when it starts with
// close().
void FileMap::close() {
    if (data_ != nullptr)
        UnmapViewOfFile(data_);
    data_ = nullptr;
    size_ = 0;
}

// Committed pages are zero when first touched. Large pages would need a
// privilege users seldom hold, so the block is plain.
void* allocateBulk(std::size_t n, std::size_t& usable) {
    // A request for zero bytes returns null and leaves usable untouched. For other sizes null
    // means the allocation failed, even though usable has been set.
    if (n == 0)
        return nullptr;
    usable = n;
    return VirtualAlloc(nullptr, n, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

// MEM_RELEASE demands a size of 0 and the exact address VirtualAlloc returned, so the caller's
// size goes unused.
void freeBulk(void* p, std::size_t) {
    if (p != nullptr)
        VirtualFree(p, 0, MEM_RELEASE);
}

std::vector<std::string> regularFilesIn(const std::string& folder) {
    std::vector<std::string> names;
    std::wstring pattern = wide(folder);
    if (!pattern.empty() && pattern.back() != L'/' && pattern.back() != L'\\')
        pattern += L'/';
    pattern += L'*';
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW(pattern.c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do {
        // This test also drops the "." and ".." entries, since both are directories.
        if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0)
            names.push_back(narrow(found.cFileName));
    } while (FindNextFileW(find, &found));
    FindClose(find);
    return names;
}

// Returns 0 or the errno value itself, not -1; a folder that already exists gives EEXIST.
int makeFolder(const std::string& path) {
    return _wmkdir(wide(path).c_str()) == 0 ? 0 : errno;
}

std::FILE* openFile(const std::string& path, const char* mode) {
    return _wfopen(wide(path).c_str(), wide(mode).c_str());
}

int createFile(const std::string& path) {
    // Without _O_BINARY every "\n" written would gain a "\r".
    return _wopen(wide(path).c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY | _O_NOINHERIT,
                  _S_IREAD | _S_IWRITE);
}

bool writeAll(int fd, const void* data, std::size_t n) {
    auto p = static_cast<const std::uint8_t*>(data);
    while (n > 0) {
        // _write takes an unsigned count but returns an int, so a chunk stays at 1 GiB or less to
        // keep the result positive. 2.5 GiB goes out as 1, 1 and 0.5 GiB if no write falls short.
        unsigned chunk = unsigned(n < (1u << 30) ? n : (1u << 30));
        int done = _write(fd, p, chunk);
        // Zero counts as failure too: n would not shrink and the loop would never end.
        if (done <= 0)
            return false;
        p += done;
        n -= std::size_t(done);
    }
    return true;
}

// _chsize_s fills the added part with zeros, but it also cuts the file when size is below the
// present length.
bool extendFile(int fd, std::uint64_t size) {
    return _chsize_s(fd, static_cast<long long>(size)) == 0;
}

int closeFile(int fd) {
    return _close(fd);
}

int openForReading(const std::string& path) {
    int fd = openShared(path, GENERIC_READ, OPEN_EXISTING, _O_RDONLY);
    // Opening a folder this way fails with access denied, which has become EACCES by now. The
    // attributes are looked up so the caller gets EISDIR instead; for other paths the errno from
    // openShared stands.
    if (fd < 0) {
        DWORD attributes = GetFileAttributesW(wide(path).c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
            errno = EISDIR;
    }
    return fd;
}

namespace {

void describeStat(const struct _stat64& st, FileKind& kind, std::uint64_t& size) {
    kind = (st.st_mode & _S_IFMT) == _S_IFREG   ? FileKind::kRegular
           : (st.st_mode & _S_IFMT) == _S_IFDIR ? FileKind::kFolder
                                                : FileKind::kOther;
    size = std::uint64_t(st.st_size);
}

}  // namespace

// On failure kind and size keep their old values, so they may be read only after a true result.
bool describe(int fd, FileKind& kind, std::uint64_t& size) {
    struct _stat64 st;
    if (_fstat64(fd, &st) != 0)
        return false;
    describeStat(st, kind, size);
    return true;
}

bool describePath(const std::string& path, FileKind& kind, std::uint64_t& size) {
    struct _stat64 st;
    if (_wstat64(wide(path).c_str(), &st) != 0)
        return false;
    describeStat(st, kind, size);
    return true;
}

// May return fewer bytes than asked, at most 1 GiB; 0 means the end of the file and -1 an error.
// Callers that need all n bytes must loop.
long long readSome(int fd, void* data, std::size_t n) {
    return _read(fd, data, unsigned(n < (1u << 30) ? n : (1u << 30)));
}

// Moves relative to the current position. Seeking beyond the end succeeds, so true does not prove
// that n more bytes exist.
bool skipAhead(int fd, std::uint64_t n) {
    return _lseeki64(fd, static_cast<long long>(n), SEEK_CUR) >= 0;
}

// The offset travels in the OVERLAPPED halves: 5 GiB is 0x140000000, so OffsetHigh is 1 and Offset
// 0x40000000. On a synchronous handle the read moves the file position as well, so do not count on
// the position for a following readSome.
long long readAt(int fd, void* data, std::size_t n, std::uint64_t offset) {
    OVERLAPPED at{};
    at.Offset = DWORD(offset);
    at.OffsetHigh = DWORD(offset >> 32);
    DWORD got = 0;
    if (ReadFile(handleOf(fd), data, DWORD(n < (1u << 30) ? n : (1u << 30)), &got, &at))
        return got;
    // With an explicit offset, reading at or past the end is reported as an error; it is turned
    // into the usual 0.
    if (GetLastError() == ERROR_HANDLE_EOF)
        return 0;
    setErrnoFromLastError();
    return -1;
}

long long copyInKernel(int, std::uint64_t, int, std::size_t) {
    errno = ENOSYS;  // the plain road: read and write
    return -1;
}

// Tries up to 100 names made of prefix plus six characters, and sets path only on success. The
// caller then owns both the descriptor and the file.
int createTemporary(const std::string& prefix, std::string& path) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    static unsigned counter = 0;
    unsigned long long seed = GetTickCount64() ^ (unsigned long long)GetCurrentProcessId() << 20;
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The counter moves on with each attempt, across calls too, so a retry gets another name.
        // The digits are base 36, lowest first: x = 7919 is 35, 3, 6 and then zeros, giving
        // "9dgaaa".
        unsigned long long x = seed + 7919ull * ++counter;
        std::string name = prefix;
        for (int i = 0; i < 6; ++i, x /= 36) name += kLetters[x % 36];
        // Opened without FILE_SHARE_DELETE: no other process removes it while
        // it is open.
        HANDLE h = CreateFileW(wide(name).c_str(), GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            // CREATE_NEW checks and creates in one step, so a name already taken shows up here and
            // never opens someone else's file. Only that error is worth another name.
            if (GetLastError() == ERROR_FILE_EXISTS || GetLastError() == ERROR_ALREADY_EXISTS)
                continue;
            setErrnoFromLastError();
            return -1;
        }
        int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDWR | _O_BINARY | _O_NOINHERIT);
        if (fd < 0) {
            // The handle must be closed before the delete, because it was opened without
            // FILE_SHARE_DELETE.
            CloseHandle(h);
            DeleteFileW(wide(name).c_str());
            return -1;
        }
        path = name;
        return fd;
    }
    errno = EEXIST;
    return -1;
}

void copyPermissions(int, const std::string&) {}

// FlushFileBuffers needs a handle with write access, so a descriptor from openForReading fails
// here.
bool flushFile(int fd) {
    return FlushFileBuffers(handleOf(fd)) != 0;
}

void flushFolder(const std::string&) {}  // MOVEFILE_WRITE_THROUGH flushed the rename

// A file from createTemporary cannot be renamed while open, as it lacks FILE_SHARE_DELETE, so the
// close comes first. The descriptor is gone even if the rename fails; fd = -1 keeps the caller
// from closing it again.
bool renameOpenFile(int& fd, const std::string& from, const std::string& to) {
    _close(fd);
    fd = -1;
    return renameFile(from, to);
}

// Replaces an existing target file. MOVEFILE_COPY_ALLOWED is left out, so a move to another volume
// fails with EXDEV instead of turning into a copy.
bool renameFile(const std::string& from, const std::string& to) {
    if (MoveFileExW(wide(from).c_str(), wide(to).c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    setErrnoFromLastError();
    return false;
}

bool removeFile(const std::string& path) {
    if (DeleteFileW(wide(path).c_str()))
        return true;
    setErrnoFromLastError();
    return false;
}

// A path whose attributes cannot be read, such as a missing file, counts as not read-only.
bool isReadOnly(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(wide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

// A killed program's temporary file cannot be removed while it is open; the
// next change clears it (clearLeftovers).
void removeOnInterrupt(const char*) {}
void forgetOnInterrupt(const char*) {}
void enableRemovalOnInterrupt() {}
void deferInterrupts(bool) {}

bool removeIfUnused(const std::string& folder, const std::string& name) {
    // A temporary file still open in its writer cannot be removed (it was
    // opened without FILE_SHARE_DELETE).
    return DeleteFileW(wide(folder + "/" + name).c_str()) != 0;
}

int makeHardLink(const std::string& target, const std::string& link) {
    // CreateHardLinkW takes the new name first, the reverse of this function's parameters.
    if (CreateHardLinkW(wide(link).c_str(), wide(target).c_str(), nullptr))
        return 0;
    setErrnoFromLastError();
    return errno;
}

bool fileIdentity(const std::string& path, FileIdentity& id) {
    // Zero access asks for metadata only, and FILE_FLAG_BACKUP_SEMANTICS lets folders be opened
    // too. Two paths with the same volume serial number and file index lead to the same file, as
    // with hard links.
    HANDLE h = CreateFileW(wide(path).c_str(), 0,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        setErrnoFromLastError();
        return false;
    }
    BY_HANDLE_FILE_INFORMATION info;
    const bool ok = GetFileInformationByHandle(h, &info) != 0;
    // Done before CloseHandle, which could replace the last error.
    if (!ok)
        setErrnoFromLastError();
    CloseHandle(h);
    if (ok)
        id = {info.dwVolumeSerialNumber,
              (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
    return ok;
}

int openIfUnused(const std::string& path) {
    // Shared with nobody: fails while createTemporary's writer holds it open.
    HANDLE h = CreateFileW(wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        setErrnoFromLastError();
        return -1;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDWR | _O_BINARY | _O_NOINHERIT);
    if (fd < 0)
        CloseHandle(h);
    return fd;
}

// Returns a descriptor that is the lock: closing it releases the lock, and
// FILE_FLAG_DELETE_ON_CLOSE then removes the lock file, even when the process is killed. The
// waiting callback may be empty and runs at most once.
int lockForChange(const std::string& path, const std::function<void()>& waiting) {
    bool told = false;
    FileKind kind;
    std::uint64_t size = 0;
    // Checked first so that a missing target fails at once and leaves no lock file beside it.
    if (!describePath(path, kind, size))
        return -1;
    const std::wstring name = wide(path + ".vestrel-lock");
    // Another change holds it (a sharing violation: wait as long as it
    // takes), or its holder just closed it and it is still being removed
    // (access denied for a moment; for good in a folder that cannot be
    // written).
    for (int denied = 0;;) {
        HANDLE h = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                               FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            const int fd =
                _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDWR | _O_BINARY | _O_NOINHERIT);
            if (fd < 0)
                CloseHandle(h);
            return fd;
        }
        const DWORD error = GetLastError();
        // Sharing violations are retried without limit. Access denied is allowed 250 times in
        // total, about five seconds at 20 ms a try, and the 251st gives up.
        if (error != ERROR_SHARING_VIOLATION && (error != ERROR_ACCESS_DENIED || ++denied > 250)) {
            setErrnoFromLastError();
            return -1;
        }
        if (error == ERROR_SHARING_VIOLATION && !told && waiting) {
            waiting();
            told = true;
        }
        Sleep(20);
    }
}

int formatInCLocale(char* out, std::size_t size, const char* format, va_list args) {
    // MinGW's own printf (%zu, %llu) takes the decimal point from the C
    // runtime's locale: made per thread and set to "C" for the call.
    int mode = _configthreadlocale(_ENABLE_PER_THREAD_LOCALE);
    const char* current = setlocale(LC_NUMERIC, nullptr);
    // Copied because a later setlocale may overwrite the string it returned.
    std::string previous = current ? current : "C";
    bool isC = previous == "C";
    if (!isC)
        setlocale(LC_NUMERIC, "C");
    int n = __mingw_vsnprintf(out, size, format, args);
    // The locale is put back while the thread still has its own; only then is the earlier
    // threading mode restored.
    if (!isC)
        setlocale(LC_NUMERIC, previous.c_str());
    _configthreadlocale(mode);
    return n;
}

void useBinaryOutput() {
    // Text already buffered must go out under the old mode before the switch.
    std::fflush(stdout);
    std::fflush(stderr);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

bool stderrIsTerminal() {
    return _isatty(_fileno(stderr)) != 0;
}

// Lets a program started without standard handles print to the console of its parent. A stream
// that already has a handle, for example one redirected to a file, is left alone.
void useParentConsole() {
    auto nowhere = [](DWORD which) {
        HANDLE h = GetStdHandle(which);
        return h == nullptr || h == INVALID_HANDLE_VALUE;
    };
    const bool out = nowhere(STD_OUTPUT_HANDLE), err = nowhere(STD_ERROR_HANDLE);
    if (!(out || err) || !AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    if (out)
        std::freopen("CONOUT$", "w", stdout);
    if (err)
        std::freopen("CONOUT$", "w", stderr);
}

std::vector<std::string> utf8Arguments(int argc, char** argv) {
    int count = 0;
    LPWSTR* wideArgs = CommandLineToArgvW(GetCommandLineW(), &count);
    // The counts differ when the runtime has expanded wildcards: "*.txt" matching three files
    // makes argc 4 against a count of 2. The expanded argv is then returned with its bytes as they
    // are.
    if (wideArgs == nullptr || count != argc) {
        if (wideArgs)
            LocalFree(wideArgs);
        return {argv, argv + argc};
    }
    std::vector<std::string> args;
    for (int i = 0; i < count; ++i) args.push_back(narrow(wideArgs[i]));
    LocalFree(wideArgs);
    return args;
}

bool isPathSeparator(char c) {
    return c == '/' || c == '\\';
}

// Returns null when the name is acceptable, otherwise a fixed message the caller must not free. It
// expects one path component; "/" is not checked. "." and ".." are rejected by the trailing-dot
// rule.
const char* unsafeNameReason(const std::string& component) {
    if (component.empty())
        return nullptr;
    if (component.back() == '.' || component.back() == ' ')
        return "Windows drops a trailing dot or space from a name";
    if (component.find_first_of("<>:\"|?*\\") != std::string::npos)
        return "the name holds a character Windows does not allow (<>:\"|?*\\)";
    // Unsigned on purpose: as signed chars, UTF-8 bytes from 0x80 up would be negative and pass
    // for control characters.
    for (unsigned char c : component) {
        if (c < 32)
            return "the name holds a control character";
    }
    // Device names, with any extension: the part before the first dot.
    std::string stem = component.substr(0, component.find('.'));
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    // Uppercases ASCII only, so that "nul.tar.gz" and "con .txt" are compared as "NUL" and "CON".
    for (char& c : stem) c = char(c >= 'a' && c <= 'z' ? c - 32 : c);
    static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL"};
    for (const char* device : kDevices) {
        if (stem == device)
            return "the name is a device name on Windows";
    }
    // Exactly one digit from 1 to 9 counts: "com1.log" is refused, while "COM0" and "COM10" pass.
    if (stem.size() == 4 && (stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0) &&
        stem[3] >= '1' && stem[3] <= '9')
        return "the name is a device name on Windows";
    return nullptr;
}

}  // namespace vestrel::platform

#endif
