#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "archive/ArchiveSet.h"
#include "util/Status.h"

namespace vestrel {

class ChangeSet;

// What two versions of the game's archives differ in, entry by entry.
//
// Entries are matched archive by archive: an archive with the archive of the
// same file name on the other side (letter case ignored), or with its
// original (Data1.stuff with Data1.stuff.orig). Inside a pair of archives an
// entry is matched by its path as the tree shows it (decoded, lower-case,
// '/'), and when an archive holds the same path more than once, its first
// record with the other side's first, its second with the second, and so on.
// So a path held by several archives is compared in each of them.

enum class ChangeKind { kAdded, kRemoved, kChanged };

// "added", "removed" or "changed".
const char* changeKindName(ChangeKind kind);

struct EntryChange {
    ChangeKind kind = ChangeKind::kChanged;
    std::string path;                   // as the tree shows it
    std::string archive;                // the archive's file name (the newer side's when both)
    std::uint32_t copy = 0;             // 0: the archive's first record of path, 1: its second...
    std::uint64_t oldSize = 0;          // removed and changed
    std::uint64_t newSize = 0;          // added and changed
    std::uint64_t firstDifference = 0;  // changed: the first byte that differs
    std::int64_t entry = -1;            // added and changed: the entry's index in the newer set
};

struct ArchiveComparison {
    std::vector<EntryChange> changes;  // pair by pair, each sorted by path
    std::size_t same = 0;              // entries equal on both sides
    std::vector<std::string> damaged;  // archives not read whole, with the reason
    bool equal() const { return changes.empty(); }
};

// One archive and the one it is compared with; either may be missing (null),
// when all of the other's entries are removed or added.
struct ArchivePairing {
    const MappedFile* before = nullptr;
    const MappedFile* after = nullptr;
};

// The archives of two sets paired by file name, letter case ignored: in the
// newer set's order, then the older set's archives the newer one lacks.
std::vector<ArchivePairing> pairArchivesByName(const ArchiveSet& before, const ArchiveSet& after);

// Adds to originals the original (backupPathOf) of each archive of current
// that has one, in current's name code page, and pairs each with its archive.
std::vector<ArchivePairing> openOriginals(const ArchiveSet& current, ArchiveSet& originals);

// Compares the paired archives, the bytes of entries that match with jobs
// threads side by side. An entry whose contents are cut short by a damaged
// archive is compared by the bytes the archive holds.
ArchiveComparison compareArchives(const ArchiveSet& before, const ArchiveSet& after,
                                  const std::vector<ArchivePairing>& pairs, unsigned jobs = 1);

// How one entry of current stands against its archive's original: added or
// changed, or nothing when the original holds the same bytes (or there is no
// original). Reads only that entry and the original's record of its path: for
// one file's menu, without comparing the whole folder.
std::optional<ChangeKind> entryAgainstOriginal(const ArchiveSet& current, std::size_t entry);

// The bytes its archive's original holds for an entry that differs from it
// (nothing when they are the same, when the original lacks the entry, or
// when there is no original): what the viewer compares a changed file with.
std::optional<std::vector<std::uint8_t>> originalOfChangedEntry(const ArchiveSet& current,
                                                                std::size_t entry);

// Why an archive cannot be read whole (it cannot be opened, its directory
// or its files' contents are cut short); empty when it can.
std::string archiveDamage(const MappedFile& archive);

// Whether an entry's path is path itself or lies below the folder path.
bool pathCovers(const std::string& path, const std::string& entryPath);

// Puts back in the archive, in one rewrite, every record whose path one of
// paths covers, as the archive's original (backupPathOf) holds it: contents,
// stored name and place among its neighbours; a record the original lacks is
// removed. The other records stay as they are, the original stays too.
// names: the code page the archive's names are decoded in for matching.
Status revertEntries(const std::string& archivePath, const std::vector<std::string>& paths,
                     CodePage names);
// The same revert as one archive's part of a change of several (a set made
// without backups: the originals are there already).
Status addRevert(ChangeSet& set, const std::string& archivePath,
                 const std::vector<std::string>& paths, CodePage names);

}  // namespace vestrel
