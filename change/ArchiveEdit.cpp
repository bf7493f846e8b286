/*
 * Turns requested edits into changed lists of archive records and hands them to a ChangeSet, whose
 * commit carries them out. Each record in a list says where its contents come from: a range of the
 * existing archive, another file or bytes in memory. Single edits go through rewriteArchive as a
 * function on that list, while edits of several archives and restores are queued on a set
 * directly. Rewriting an archive and accepting a file as a backup share one test of wholeness, so
 * a file too damaged for one is refused for the other.
 */
#include "change/ArchiveEdit.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "archive/ArchiveSet.h"
#include "change/ArchiveWriter.h"
#include "change/ChangeSet.h"
#include "util/Platform.h"
#include "util/TextFormat.h"

namespace vestrel {

namespace {

// The new contents as an archive item (its name set by the caller).
Status newContents(const ArchiveEdit& edit, ArchiveItem& item) {
    // The size must be settled here, because the writer puts all sizes into the directory before
    // it copies any contents, and then copies exactly that many bytes.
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
    // Checked in 64 bits before the cast below, which would turn a file of 4294967296 bytes into
    // one of size 0.
    if (size > 0xFFFFFFFFu)
        return Status::failure("the new contents are larger than 4 GiB, the format's limit");
    item.size = std::uint32_t(size);
    return {};
}

// Whether the directory holds every record it claims and the contents fit in
// the file.
bool isWhole(const ArchiveDirectory& dir, std::uint64_t fileSize) {
    // Contents lie back to back after the directory, so their end is the first offset plus all
    // sizes: a first offset of 50 with sizes 10 and 20 needs at least 80 bytes. An archive without
    // entries needs just its 4-byte count. Bytes beyond that end are tolerated.
    std::uint64_t dataEnd = dir.entries.empty() ? 4 : dir.entries.front().dataOffset;
    for (const ArchiveEntry& e : dir.entries) dataEnd += e.size;
    return !dir.truncated && dataEnd <= fileSize;
}

// The archive's records as items that copy themselves from it; refused when
// the archive is damaged.
Status currentItems(const std::string& path, const MappedFile& archive,
                    std::vector<ArchiveItem>& items) {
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
        // Copied into the item, so the name stays valid after the caller's mapping of the archive
        // is gone.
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
    // With sameFile, "Maps\A.txt" and "maps/a.txt" give one key. Without it the stored bytes must
    // match exactly, so of two records that differ only in letter case the one meant is found.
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

}  // namespace

ArchiveEdit editOfEntry(const ArchiveEntry& entry, ArchiveEdit::Kind kind) {
    ArchiveEdit edit;
    edit.kind = kind;
    // Taken from the archive's bytes rather than from a decoded path, since replace and remove
    // look the record up by its exact stored name.
    ByteSpan stored = entry.stream->bytes().subspan(entry.nameOffset, entry.nameLength);
    edit.name.assign(stored.begin(), stored.end());
    return edit;
}

std::string backupPathOf(const std::string& archivePath) {
    return archivePath + ".orig";
}

std::string whyNotAWholeArchive(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // symlink_status looks at the link itself; following it would report the target's type and the
    // link would pass as a regular file. A missing file comes out as not a regular file.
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
    // Not following links matters here too: a link whose target is gone still occupies the
    // backup's name and has to be reported, not taken for an absent backup.
    if (!std::filesystem::exists(std::filesystem::symlink_status(platform::fsPath(backupPath), ec)))
        return {};
    return whyNotAWholeArchive(backupPath);
}

Status readArchiveItems(const std::string& archivePath, const std::string& file,
                        std::vector<ArchiveItem>& items) {
    MappedFile archive;
    if (!archive.open(file))
        return Status::failure(archivePath + ": cannot read the archive");
    // The directory is read from file, but the items name archivePath as their source. Both must
    // therefore lead to the same bytes when the items are copied, or the offsets would not fit.
    return currentItems(archivePath, archive, items);
}

Status applyArchiveEdit(const std::string& archivePath, const ArchiveEdit& edit,
                 std::vector<ArchiveItem>& items) {
    using Kind = ArchiveEdit::Kind;
    if (edit.kind == Kind::kAdd) {
        if (Status s = checkArchiveName(edit.name); !s)
            return s;
        // Add compares names loosely, as two records the game takes for one file must not come
        // about.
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
    // Replace and remove act on the first exact match only. Removing "a" from the records "a",
    // "b", "a" leaves "b", "a".
    std::ptrdiff_t at = findName(items, edit.name, false, edit.names);
    if (at < 0)
        return Status::failure(archivePath + " holds no " + edit.name);
    if (edit.kind == Kind::kRemove) {
        items.erase(items.begin() + at);
        return {};
    }
    // Changed in place, so the record keeps its position. A failure can leave this item partly
    // set, so the list must not be written after one.
    ArchiveItem& item = items[std::size_t(at)];
    return newContents(edit, item);  // the stored name stays as it was
}

Status editArchive(const std::string& archivePath, const ArchiveEdit& edit, bool backup,
                   ArchiveEditResult* result,
                   const std::function<void(const std::string& why)>& waiting) {
    // Capturing by reference is enough, since the set that holds this function lives and commits
    // inside rewriteArchive.
    return rewriteArchive(
        archivePath,
        [&](std::vector<ArchiveItem>& items) { return applyArchiveEdit(archivePath, edit, items); },
        backup, result, waiting);
}

Status rewriteArchive(const std::string& archivePath, const ArchiveChange& change, bool backup,
                      ArchiveEditResult* result,
                      const std::function<void(const std::string& why)>& waiting) {
    ChangeSet set(backup);
    set.rewrite(archivePath, change);
    set.onWaiting(waiting);
    Status s = set.commit();
    // Filled in after a failed commit as well, so the caller must go by the returned status and
    // not by the result.
    if (result != nullptr)
        *result = set.result(archivePath);
    return s;
}

Status editArchives(std::vector<ArchiveChanges>& changes, bool backup, bool* leftChanged) {
    ChangeSet set(backup);
    for (const ArchiveChanges& c : changes) {
        // Queued in order, because a later edit may depend on an earlier one, such as replacing a
        // file that was just added.
        for (const ArchiveEdit& edit : c.edits) set.edit(c.archivePath, edit);
    }
    Status s = set.commit();
    for (ArchiveChanges& c : changes) c.result = set.result(c.archivePath);
    if (leftChanged != nullptr)
        *leftChanged = set.leftChanged();
    return s;
}

Status restoreArchive(const std::string& archivePath, const std::string& source) {
    // No backup is asked for: what gets replaced is the changed archive, and source already is the
    // copy to keep.
    ChangeSet set(false);
    set.restore(archivePath, source);
    return set.commit();
}

}  // namespace vestrel
