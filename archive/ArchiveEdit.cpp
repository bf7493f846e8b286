/*
 * Changes archives by rewriting them whole: the records become a list of items, the list is
 * altered in memory, and a new file takes the archive's place by a rename. prepareChange takes the
 * lock and checks the file and its backup, readItems makes the list, applyEdit or the caller's
 * function alters it, and writeArchive writes it, with the backup kept just before the rename. The
 * lock is held until the outermost function returns, so the list cannot go stale under another
 * change that takes the lock. restoreArchive needs no list: it copies a file over the archive.
 */
#include "archive/ArchiveEdit.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "archive/ArchiveSet.h"
#include "archive/ArchiveWriter.h"
#include "util/Platform.h"
#include "util/ReplacingFile.h"
#include "util/TextFormat.h"

namespace vestrel {

namespace {

// Holds the archive's lock for one change.
class ArchiveLock {
public:
    // Closing the descriptor gives up the lock, so each early return of a function that owns an
    // ArchiveLock releases it too; -1 means it was never taken.
    ~ArchiveLock() {
        if (fd_ >= 0)
            platform::closeFile(fd_);
    }
    Status take(const std::string& path, const std::function<void()>& waiting) {
        fd_ = platform::lockForChange(path, waiting);
        // The two errno values with a message of their own come before the general case, which
        // would otherwise report them with the system's bare text.
        if (fd_ < 0 && errno == EAGAIN)
            return Status::failure(path + ": the archive keeps changing; try again");
        if (fd_ < 0 && errno == ENOLCK)
            return Status::failure(path +
                                   ": locking is not available on this file system, so another "
                                   "change could run at the same time; not changed");
        if (fd_ < 0)
            return Status::failure(path + ": " + std::strerror(errno));
        // Asked only once the lock is held. A failure from here on leaves fd_ set, and the
        // destructor closes it.
        platform::FileKind kind;
        std::uint64_t size = 0;
        if (!platform::describePath(path, kind, size))
            return Status::failure(path + ": " + std::strerror(errno));
        if (kind != platform::FileKind::kRegular)
            return Status::failure(path + ": not a regular file");
        return {};
    }

private:
    int fd_ = -1;
};

// The new contents as an archive item (its name set by the caller).
Status newContents(const ArchiveEdit& edit, ArchiveItem& item) {
    item.sourcePath = edit.sourcePath;
    item.sourceOffset = 0;
    item.bytes = edit.bytes;
    std::uint64_t size = edit.bytes.size();
    if (!edit.sourcePath.empty()) {
        platform::FileKind kind;
        if (!platform::describePath(edit.sourcePath, kind, size))
            return Status::failure(edit.sourcePath + ": " + std::strerror(errno));
        if (kind != platform::FileKind::kRegular)
            return Status::failure(edit.sourcePath + ": not a regular file");
    }
    // The item's size has 32 bits: 4294967295 bytes still pass, while 4294967296 would become 0 in
    // the cast below.
    if (size > 0xFFFFFFFFu)
        return Status::failure("the new contents are larger than 4 GiB, the format's limit");
    item.size = std::uint32_t(size);
    return {};
}

// Whether the directory holds every record it claims and the contents fit in
// the file.
bool isWhole(const ArchiveDirectory& dir, std::uint64_t fileSize) {
    // Counts the contents as lying one after another from the first entry's offset: with an offset
    // of 100 and sizes 30 and 20 the file needs at least 150 bytes. The sum has 64 bits, so
    // contents of more than 4 GiB together do not wrap. Bytes after the end are allowed.
    std::uint64_t dataEnd = dir.entries.empty() ? 4 : dir.entries.front().dataOffset;
    for (const ArchiveEntry& e : dir.entries) dataEnd += e.size;
    return !dir.truncated && dataEnd <= fileSize;
}

// The archive's records as items that copy themselves from it; refused when
// the archive is damaged.
Status currentItems(const std::string& path, const MappedFile& archive,
                    std::vector<ArchiveItem>& items) {
    // Checked before an item is made: a list from a shortened directory would look complete, and
    // the rewrite would drop the records it lacks.
    ArchiveDirectory dir = parseArchiveDirectory(archive.bytes());
    if (!isWhole(dir, archive.bytes().size())) {
        return Status::failure(path +
                               ": damaged archive (its directory or contents are cut short); "
                               "not changed, as rewriting it would lose files");
    }
    items.resize(dir.entries.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        const ArchiveEntry& e = dir.entries[i];
        ByteSpan name = archive.bytes().subspan(e.nameOffset, e.nameLength);
        // The name is copied out of the mapping, since the items outlive it. The contents stay in
        // the file, and the item holds only where they start and how long they are.
        items[i].name.assign(name.begin(), name.end());
        items[i].size = dir.entries[i].size;
        items[i].sourcePath = path;
        items[i].sourceOffset = dir.entries[i].dataOffset;
    }
    return {};
}

// The first item whose name is name, or (sameFile) whose name the game
// takes for the same file; -1 when there is none.
std::ptrdiff_t findName(const std::vector<ArchiveItem>& items, const std::string& name,
                        bool sameFile, CodePage names) {
    // With sameFile both sides are decoded, normalised and folded before they are compared, so
    // names that differ only in letter case match. Without it the stored bytes must be equal and
    // names is not used.
    auto key = [&](const std::string& stored) {
        return sameFile ? foldLetterCase(normaliseArchivePath(decodeName(stored, names))) : stored;
    };
    const std::string wanted = key(name);
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (key(items[i].name) == wanted)
            return std::ptrdiff_t(i);
    }
    return -1;
}

Status applyEdit(const std::string& archivePath, const ArchiveEdit& edit,
                 std::vector<ArchiveItem>& items) {
    using Kind = ArchiveEdit::Kind;
    // An addition is compared by the folded name, so that the archive does not gain a second
    // record for what the game takes as one file. Replacing and removing compare the exact bytes,
    // which picks out the record meant even where two names fold to the same one.
    if (edit.kind == Kind::kAdd) {
        if (Status s = checkArchiveName(edit.name); !s)
            return s;
        if (std::ptrdiff_t at = findName(items, edit.name, true, edit.names); at >= 0)
            return Status::failure(archivePath + " already holds " + items[std::size_t(at)].name +
                                   "; replace it instead");
        ArchiveItem item;
        item.name = edit.name;
        if (Status s = newContents(edit, item); !s)
            return s;
        items.push_back(std::move(item));
        return {};
    }
    std::ptrdiff_t at = findName(items, edit.name, false, edit.names);
    if (at < 0)
        return Status::failure(archivePath + " holds no " + edit.name);
    if (edit.kind == Kind::kRemove) {
        // Later items move down by one, so positions do not survive an edit; each edit looks its
        // name up afresh.
        items.erase(items.begin() + at);
        return {};
    }
    ArchiveItem& item = items[std::size_t(at)];
    return newContents(edit, item);  // the stored name stays as it was
}

}  // namespace

// Takes the name as the raw bytes in the archive, not as decoded text, because applyEdit finds the
// record by those bytes. The entry's stream must still be open. For a replacement the caller has
// yet to set sourcePath or bytes.
ArchiveEdit editOfEntry(const ArchiveEntry& entry, ArchiveEdit::Kind kind) {
    ArchiveEdit edit;
    edit.kind = kind;
    ByteSpan stored = entry.stream->bytes().subspan(entry.nameOffset, entry.nameLength);
    edit.name.assign(stored.begin(), stored.end());
    return edit;
}

// Appends to the full name: "a.dat" gives "a.dat.orig".
std::string backupPathOf(const std::string& archivePath) {
    return archivePath + ".orig";
}

// An empty result means that the file is a whole archive; otherwise the text completes a sentence
// such as "it is empty".
std::string whyNotAWholeArchive(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // symlink_status looks at the link itself, so a link is turned down before open could follow
    // it. A path with nothing there ends up as "not a regular file".
    const fs::file_status own = fs::symlink_status(platform::fsPath(path), ec);
    if (fs::is_symlink(own))
        return "a symbolic link";
    if (!fs::is_regular_file(own))
        return "not a regular file";
    MappedFile file;
    if (!file.open(path))
        return "not readable";
    if (file.bytes().empty())
        return "empty";
    if (!isWhole(parseArchiveDirectory(file.bytes()), file.bytes().size()))
        return "not a whole archive";
    return {};
}

std::string unusableBackupReason(const std::string& backupPath) {
    std::error_code ec;
    // No backup yet is no obstacle, so the result is empty. The link itself is looked at here too:
    // a link whose target is gone counts as existing and is refused, where a plain exists would
    // report nothing there.
    if (!std::filesystem::exists(std::filesystem::symlink_status(platform::fsPath(backupPath), ec)))
        return {};
    return whyNotAWholeArchive(backupPath);
}

namespace {

// The checks every change makes before it reads the archive, under its lock:
// the file rewritten (a link's target, so the link stays a link), refused
// when read-only or when the backup that exists could not serve; leftovers
// of killed changes cleared.
Status prepareChange(const std::string& archivePath, bool backup, ArchiveLock& lock,
                     ArchiveEditResult& r, std::string& target,
                     const std::function<void(const std::string& why)>& waiting) {
    // A result object used before starts clean, and backupPath is set even when a later check
    // fails. It follows the path as given, so for a link the backup is named after the link and
    // not its target.
    r = {};
    r.backupPath = backupPathOf(archivePath);
    auto tellWaiting = [&] {
        if (waiting)
            waiting(archivePath +
                    ": another program is changing the archive; waiting for it "
                    "to finish");
    };
    if (Status s = lock.take(archivePath, tellWaiting); !s)
        return s;
    std::error_code ec;
    const std::filesystem::path real =
        std::filesystem::canonical(platform::fsPath(archivePath), ec);
    target = ec ? archivePath : platform::utf8Of(real);
    // Asked for explicitly because on POSIX systems a rename over a file depends on the folder's
    // permissions and would replace a read-only archive without complaint.
    if (platform::isReadOnly(target))
        return Status::failure(archivePath +
                               ": the archive is read-only; not changed (make it "
                               "writable to change it)");
    // Refused before anything is written. restoreArchive passes false, so the state of the backup
    // does not stop it.
    if (backup) {
        if (std::string why = unusableBackupReason(r.backupPath); !why.empty())
            return Status::failure(r.backupPath + " cannot serve as the backup: it is " + why +
                                   ". Not changed: move it away (or use --no-backup)");
    }
    r.leftoversCleared = clearLeftovers(folderOf(target));
    return {};
}

// The archive's records as read now; unmapped again before the rename, which
// Windows refuses over a mapped file.
Status readItems(const std::string& archivePath, const std::string& target,
                 std::vector<ArchiveItem>& items) {
    MappedFile archive;
    if (!archive.open(target))
        return Status::failure(archivePath + ": cannot read the archive");
    return currentItems(archivePath, archive, items);
}

}  // namespace

// A single edit is a rewrite whose change function is applyEdit.
Status editArchive(const std::string& archivePath, const ArchiveEdit& edit, bool backup,
                   ArchiveEditResult* result,
                   const std::function<void(const std::string& why)>& waiting) {
    return rewriteArchive(
        archivePath,
        [&](std::vector<ArchiveItem>& items) { return applyEdit(archivePath, edit, items); },
        backup, result, waiting);
}

// The change function gets the records in archive order and may alter the list freely. Nothing has
// been written when it runs, so a failure from it leaves the archive's contents as they were.
// result may be null; the details then go to a local that is dropped.
Status rewriteArchive(const std::string& archivePath, const ArchiveChange& change, bool backup,
                      ArchiveEditResult* result,
                      const std::function<void(const std::string& why)>& waiting) {
    ArchiveEditResult local;
    ArchiveEditResult& r = result != nullptr ? *result : local;
    ArchiveLock lock;
    std::string target;
    if (Status s = prepareChange(archivePath, backup, lock, r, target, waiting); !s)
        return s;
    std::vector<ArchiveItem> items;
    if (Status s = readItems(archivePath, target, items); !s)
        return s;
    if (Status s = change(items); !s)
        return s;

    // Handed to writeArchive to run before the rename, while target still holds the old contents;
    // after it there would be no original left to keep.
    auto keepOriginal = [&]() -> Status {
        if (!backup)
            return {};
        // Of the real file, so the backup holds the bytes, not a second link.
        return keepBackup(target, r.backupPath, &r.backupCreated);
    };
    return writeArchive(items, target, ArchiveCommit::kDurable, {}, true, keepOriginal);
}

namespace {

// One archive of editArchives: locked, read and changed in memory.
struct PendingArchive {
    // Points into the caller's vector, which must keep its size until editArchives returns.
    ArchiveChanges* changes = nullptr;
    ArchiveLock lock;
    std::string target;
    std::vector<ArchiveItem> items;
};

// Writes archive i and, before its rename, every later one: a failure
// anywhere leaves all of them as they were.
Status commitFrom(std::vector<PendingArchive>& pending, std::size_t i, bool backup) {
    // Past the last archive, which ends the recursion and makes an empty list succeed.
    if (i == pending.size())
        return {};
    ArchiveChanges& c = *pending[i].changes;
    const std::string& target = pending[i].target;
    // With three archives, 0, 1 and 2 are written in that order, and the renames follow as the
    // calls return: 2, 1, 0. Archive 0 is not renamed unless the later ones succeeded.
    auto beforeRename = [&]() -> Status {
        if (Status s = commitFrom(pending, i + 1, backup); !s)
            return s;
        if (!backup)
            return {};
        return keepBackup(target, c.result.backupPath, &c.result.backupCreated);
    };
    return writeArchive(pending[i].items, target, ArchiveCommit::kDurable, {}, true,
                        beforeRename);
}

}  // namespace

Status editArchives(std::vector<ArchiveChanges>& changes, bool backup) {
    // Made at its full size at once: an ArchiveLock closes its descriptor when destroyed, so the
    // elements must not be copied by a growing vector.
    std::vector<PendingArchive> pending(changes.size());
    for (std::size_t i = 0; i < changes.size(); ++i) {
        ArchiveChanges& c = changes[i];
        pending[i].changes = &c;
        if (Status s = prepareChange(c.archivePath, backup, pending[i].lock, c.result,
                                     pending[i].target, {});
            !s)
            return s;
        if (Status s = readItems(c.archivePath, pending[i].target, pending[i].items); !s)
            return s;
        // The edits run in order on one list, so a later edit sees the earlier ones: removing a
        // name and then adding it again works.
        for (const ArchiveEdit& edit : c.edits) {
            if (Status s = applyEdit(c.archivePath, edit, pending[i].items); !s)
                return s;
        }
    }
    // Reached only when every archive is locked and all edits have been applied in memory; a
    // failure before this leaves their contents unwritten.
    return commitFrom(pending, 0, backup);
}

Status restoreArchive(const std::string& archivePath, const std::string& source) {
    ArchiveLock lock;
    ArchiveEditResult r;
    std::string target;
    // The original is the backup itself: nothing more is kept.
    if (Status s = prepareChange(archivePath, false, lock, r, target, {}); !s)
        return s;
    const int in = platform::openForReading(source);
    if (in < 0)
        return Status::failure(source + ": " + std::strerror(errno));
    platform::FileKind kind;
    std::uint64_t size = 0;
    // Failures are collected here rather than returned, so that the one closeFile below covers
    // each path once the source is open.
    Status status;
    if (!platform::describe(in, kind, size)) {
        status = Status::failure(source + ": " + std::strerror(errno));
    } else if (kind != platform::FileKind::kRegular) {
        status = Status::failure(source + ": not a regular file");
    } else {
        // Writes to the replacement and not to target itself, so a copy that fails midway is never
        // committed. Each step runs only if the one before it succeeded.
        ReplacingFile out;
        status = out.open(target);
        if (status)
            status = out.copyRange(in, 0, size);
        if (status)
            status = out.commit(true);
    }
    platform::closeFile(in);
    return status;
}

}  // namespace vestrel
