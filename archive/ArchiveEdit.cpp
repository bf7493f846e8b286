#include "archive/ArchiveEdit.h"

#include <cerrno>
#include <cstring>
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
    ~ArchiveLock() {
        if (fd_ >= 0)
            platform::closeFile(fd_);
    }
    Status take(const std::string& path) {
        fd_ = platform::lockForChange(path);
        if (fd_ < 0 && errno == EAGAIN)
            return Status::failure(path + ": the archive keeps changing; try again");
        if (fd_ < 0)
            return Status::failure(path + ": " + std::strerror(errno));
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
    if (size > 0xFFFFFFFFu)
        return Status::failure("the new contents are larger than 4 GiB, the format's limit");
    item.size = std::uint32_t(size);
    return {};
}

// The archive's records as items that copy themselves from it; refused when
// the archive is damaged.
Status currentItems(const std::string& path, const MappedFile& archive,
                    std::vector<ArchiveItem>& items) {
    ArchiveDirectory dir = parseArchiveDirectory(archive.bytes());
    std::uint64_t dataEnd = dir.entries.empty() ? 4 : std::uint64_t(dir.entries.front().dataOffset);
    for (const ArchiveEntry& e : dir.entries) dataEnd += e.size;
    if (dir.truncated || dataEnd > archive.bytes().size()) {
        return Status::failure(path +
                               ": damaged archive (its directory or contents are cut short); "
                               "not changed, as rewriting it would lose files");
    }
    items.resize(dir.entries.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        const ArchiveEntry& e = dir.entries[i];
        ByteSpan name = archive.bytes().subspan(e.nameOffset, e.nameLength);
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
                        bool sameFile) {
    const std::string wanted = sameFile ? normaliseArchivePath(name) : name;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if ((sameFile ? normaliseArchivePath(items[i].name) : items[i].name) == wanted)
            return std::ptrdiff_t(i);
    }
    return -1;
}

Status applyEdit(const std::string& archivePath, const ArchiveEdit& edit,
                 std::vector<ArchiveItem>& items) {
    using Kind = ArchiveEdit::Kind;
    if (edit.kind == Kind::kAdd) {
        if (Status s = checkArchiveName(edit.name); !s)
            return s;
        if (std::ptrdiff_t at = findName(items, edit.name, true); at >= 0)
            return Status::failure(archivePath + " already holds " + items[std::size_t(at)].name +
                                   "; replace it instead");
        ArchiveItem item;
        item.name = edit.name;
        if (Status s = newContents(edit, item); !s)
            return s;
        items.push_back(std::move(item));
        return {};
    }
    std::ptrdiff_t at = findName(items, edit.name, false);
    if (at < 0)
        return Status::failure(archivePath + " holds no " + edit.name);
    if (edit.kind == Kind::kRemove) {
        items.erase(items.begin() + at);
        return {};
    }
    ArchiveItem& item = items[std::size_t(at)];
    return newContents(edit, item);  // the stored name stays as it was
}

}  // namespace

ArchiveEdit editOfEntry(const ArchiveEntry& entry, ArchiveEdit::Kind kind) {
    ArchiveEdit edit;
    edit.kind = kind;
    ByteSpan stored = entry.stream->bytes().subspan(entry.nameOffset, entry.nameLength);
    edit.name.assign(stored.begin(), stored.end());
    return edit;
}

std::string backupPathOf(const std::string& archivePath) {
    return archivePath + ".orig";
}

Status editArchive(const std::string& archivePath, const ArchiveEdit& edit, bool backup,
                   ArchiveEditResult* result) {
    return rewriteArchive(
        archivePath,
        [&](std::vector<ArchiveItem>& items) { return applyEdit(archivePath, edit, items); },
        backup, result);
}

Status rewriteArchive(const std::string& archivePath, const ArchiveChange& change, bool backup,
                      ArchiveEditResult* result) {
    ArchiveEditResult local;
    ArchiveEditResult& r = result != nullptr ? *result : local;
    r = {};
    r.backupPath = backupPathOf(archivePath);

    ArchiveLock lock;
    if (Status s = lock.take(archivePath); !s)
        return s;
    r.leftoversCleared = clearLeftovers(folderOf(archivePath));

    std::vector<ArchiveItem> items;
    {
        // Unmapped before the rename, which Windows refuses over a mapped file.
        MappedFile archive;
        if (!archive.open(archivePath))
            return Status::failure(archivePath + ": cannot read the archive");
        if (Status s = currentItems(archivePath, archive, items); !s)
            return s;
    }
    if (Status s = change(items); !s)
        return s;

    auto keepOriginal = [&]() -> Status {
        if (!backup)
            return {};
        return keepBackup(archivePath, r.backupPath, &r.backupCreated);
    };
    return writeArchive(items, archivePath, ArchiveCommit::kDurable, {}, true, keepOriginal);
}

namespace {

// One archive of editArchives: locked, read and changed in memory.
struct PendingArchive {
    ArchiveChanges* changes = nullptr;
    ArchiveLock lock;
    std::vector<ArchiveItem> items;
};

// Writes archive i and, before its rename, every later one: a failure
// anywhere leaves all of them as they were.
Status commitFrom(std::vector<PendingArchive>& pending, std::size_t i, bool backup) {
    if (i == pending.size())
        return {};
    ArchiveChanges& c = *pending[i].changes;
    auto beforeRename = [&]() -> Status {
        if (Status s = commitFrom(pending, i + 1, backup); !s)
            return s;
        if (!backup)
            return {};
        return keepBackup(c.archivePath, c.result.backupPath, &c.result.backupCreated);
    };
    return writeArchive(pending[i].items, c.archivePath, ArchiveCommit::kDurable, {}, true,
                        beforeRename);
}

}  // namespace

Status editArchives(std::vector<ArchiveChanges>& changes, bool backup) {
    std::vector<PendingArchive> pending(changes.size());
    for (std::size_t i = 0; i < changes.size(); ++i) {
        ArchiveChanges& c = changes[i];
        c.result = {};
        c.result.backupPath = backupPathOf(c.archivePath);
        pending[i].changes = &c;
        if (Status s = pending[i].lock.take(c.archivePath); !s)
            return s;
        c.result.leftoversCleared = clearLeftovers(folderOf(c.archivePath));
        {
            // Unmapped before the rename, which Windows refuses over a mapped file.
            MappedFile archive;
            if (!archive.open(c.archivePath))
                return Status::failure(c.archivePath + ": cannot read the archive");
            if (Status s = currentItems(c.archivePath, archive, pending[i].items); !s)
                return s;
        }
        for (const ArchiveEdit& edit : c.edits) {
            if (Status s = applyEdit(c.archivePath, edit, pending[i].items); !s)
                return s;
        }
    }
    return commitFrom(pending, 0, backup);
}

Status restoreArchive(const std::string& archivePath, const std::string& source) {
    ArchiveLock lock;
    if (Status s = lock.take(archivePath); !s)
        return s;
    clearLeftovers(folderOf(archivePath));
    const int in = platform::openForReading(source);
    if (in < 0)
        return Status::failure(source + ": " + std::strerror(errno));
    platform::FileKind kind;
    std::uint64_t size = 0;
    Status status;
    if (!platform::describe(in, kind, size)) {
        status = Status::failure(source + ": " + std::strerror(errno));
    } else if (kind != platform::FileKind::kRegular) {
        status = Status::failure(source + ": not a regular file");
    } else {
        ReplacingFile out;
        status = out.open(archivePath);
        if (status)
            status = out.copyRange(in, 0, size);
        if (status)
            status = out.commit(true);
    }
    platform::closeFile(in);
    return status;
}

}  // namespace vestrel
