#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "util/Status.h"

namespace vestrel {

// A file that replaces target as a whole or not at all: the new content is
// written to a temporary file beside target and renamed over it by commit().
// Until then target is untouched; destruction without a commit removes the
// temporary file.
//
// The temporary file is named target + ".vestrel-tmp-" + six characters, so
// it never ends in ".stuff" and the folder scan never takes it for an
// archive. It is locked while its writer lives: clearLeftovers() removes only
// the ones whose writer is gone (a process killed part-way).
class ReplacingFile {
public:
    ReplacingFile() = default;
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    Status open(const std::string& target);
    int descriptor() const { return fd_; }
    const std::string& temporaryPath() const { return temporary_; }

    // Writes all n bytes; the first failure is kept and reported by commit().
    Status write(const void* data, std::size_t n);
    // Copies length bytes of source from offset, in the kernel where it can.
    // A source shorter than that is a failure.
    Status copyRange(int source, std::uint64_t offset, std::uint64_t length);

    // durable: the data (and the rename) reach the disk before this returns,
    // so a crash leaves either the old or the new target, never a short one.
    // Before the rename, beforeRename (when given) runs; its failure cancels.
    template <class BeforeRename>
    Status commit(bool durable, BeforeRename beforeRename) {
        if (Status s = finish(durable); !s)
            return abandon(s);
        if (Status s = beforeRename(); !s)
            return abandon(s);
        return rename(durable);
    }
    Status commit(bool durable) {
        return commit(durable, [] { return Status(); });
    }

    // Closes and removes the temporary file.
    void abandon();

    // commit's two halves, for a caller that renames several files as one
    // change: finish flushes (durable) and keeps the temporary file; rename
    // puts it in place (its failure removes the temporary file; finish's is
    // the caller's to abandon).
    Status finish(bool durable);
    Status rename(bool durable);

private:
    Status abandon(Status why) {
        abandon();
        return why;
    }
    Status failed(const std::string& what, int error);

    std::string target_;
    std::string temporary_;
    int fd_ = -1;
};

// Removes the temporary files of ReplacingFile in folder whose writer is gone;
// gives how many. One still held open by its writer (another change at work)
// is left alone.
std::size_t clearLeftovers(const std::string& folder);

// Whether a file name is one of ReplacingFile's temporary files.
bool isTemporaryName(const std::string& name);

// From now on SIGINT, SIGTERM and SIGHUP remove the temporary files being
// written before the program ends (POSIX; on Windows the next change clears
// them with clearLeftovers).
void removeTemporariesOnInterrupt();

// Replaces the file at path with bytes in one step, flushed to the disk first.
Status replaceWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

// Makes backup a second name of target's current content (a hard link, or a
// copy where links are not possible). An existing backup is kept as it is.
// created (when given) tells whether a backup was made now.
Status keepBackup(const std::string& target, const std::string& backup, bool* created = nullptr);

// The steps that make a replacement durable, in the order they ran, for the
// tests that check the order: the data must reach the disk before the rename.
enum class ReplaceStep { kFlushFile, kRename, kFlushFolder };
using ReplaceObserver = std::function<void(ReplaceStep step, const std::string& path)>;
// Each later step of every ReplacingFile is told to observer (empty: none).
void observeReplacing(ReplaceObserver observer);

// The folder part of a path ("." for a bare name).
std::string folderOf(const std::string& path);

}  // namespace vestrel
