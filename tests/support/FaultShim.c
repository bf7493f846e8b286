// Preloaded into vestrel-cli by the tests (LD_PRELOAD) to bring about what a
// real system does only rarely, at a known moment:
//   VESTREL_SHIM_SIGNAL=N   signal N arrives just before a temporary file is
//                           renamed into place (the file is whole then)
//   VESTREL_SHIM_NO_FLOCK=1 flock fails with ENOLCK, as on a file system
//                           without locks
//   VESTREL_SHIM_NO_COPY_RANGE=1  copy_file_range fails with EXDEV, as between
//                           two file systems: copies take the plain road
//   VESTREL_SHIM_LOG=PATH   each fsync and rename is appended to PATH as a
//                           line ("fsync", "rename"), in the order they run
//   VESTREL_SHIM_RENAME_FAIL=N[,M...]  the process's Nth (and Mth) rename
//                           fails with EIO
//   VESTREL_SHIM_RENAME_KILL=N  the process is killed (SIGKILL) at its Nth
//                           rename, before it is made
//   VESTREL_SHIM_FSYNC_SIGNAL=N  SIGTERM arrives at the process's Nth fsync
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/types.h>
#include <unistd.h>

static void logStep(const char* step) {
    const char* path = getenv("VESTREL_SHIM_LOG");
    if (path == NULL)
        return;
    int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    if (write(fd, step, strlen(step)) < 0 || write(fd, "\n", 1) < 0) {
    }
    close(fd);
}

int rename(const char* from, const char* to) {
    int (*real)(const char*, const char*) =
        (int (*)(const char*, const char*))dlsym(RTLD_NEXT, "rename");
    static int renames = 0;
    ++renames;
    const char* kill = getenv("VESTREL_SHIM_RENAME_KILL");
    if (kill != NULL && atoi(kill) == renames)
        raise(SIGKILL);
    for (const char* fail = getenv("VESTREL_SHIM_RENAME_FAIL"); fail != NULL;
         fail = strchr(fail, ',') != NULL ? strchr(fail, ',') + 1 : NULL) {
        if (atoi(fail) == renames) {
            errno = EIO;
            return -1;
        }
    }
    const char* signal = getenv("VESTREL_SHIM_SIGNAL");
    if (signal != NULL && strstr(from, ".vestrel-tmp-") != NULL)
        raise(atoi(signal));
    logStep("rename");
    return real(from, to);
}

int fsync(int fd) {
    int (*real)(int) = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
    static int fsyncs = 0;
    const char* signal = getenv("VESTREL_SHIM_FSYNC_SIGNAL");
    if (signal != NULL && atoi(signal) == ++fsyncs)
        raise(SIGTERM);
    logStep("fsync");
    return real(fd);
}

int flock(int fd, int operation) {
    int (*real)(int, int) = (int (*)(int, int))dlsym(RTLD_NEXT, "flock");
    if (getenv("VESTREL_SHIM_NO_FLOCK") != NULL) {
        errno = ENOLCK;
        return -1;
    }
    return real(fd, operation);
}

ssize_t copy_file_range(int in, loff_t* inOffset, int out, loff_t* outOffset, size_t n,
                        unsigned flags) {
    ssize_t (*real)(int, loff_t*, int, loff_t*, size_t, unsigned) = (ssize_t(*)(
        int, loff_t*, int, loff_t*, size_t, unsigned))dlsym(RTLD_NEXT, "copy_file_range");
    if (getenv("VESTREL_SHIM_NO_COPY_RANGE") != NULL) {
        errno = EXDEV;
        return -1;
    }
    return real(in, inOffset, out, outOffset, n, flags);
}
