/*
 * Compares archives record by record, answers how one entry differs from its original, and puts
 * chosen records back from the backup copy beside an archive. A comparison takes pairs of
 * archives, made by name or by looking for backups, matches their records by path and copy number,
 * and then lets a pool of threads look for the first differing byte of each match. The results
 * hold entry indices and pointers into the sets passed in, so those sets must outlive them. A
 * revert reads the original's directory first and then hands the change set a rewrite that merges
 * the two lists of records.
 */
#include "change/ArchiveChanges.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <limits>
#include <list>
#include <memory>
#include <thread>
#include <unordered_map>

#include "change/ArchiveEdit.h"
#include "change/ChangeSet.h"
#include "util/Platform.h"
#include "util/TextFormat.h"

namespace vestrel {

namespace {

// Folds A to Z only, byte by byte. Bytes of other letters stay as they are, so archive names that
// differ in the case of such a letter do not pair.
std::string lowerAscii(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return s;
}

// The entries of each archive of a set, in entry order.
std::unordered_map<const MappedFile*, std::vector<std::uint32_t>> entriesByArchive(
    const ArchiveSet& set) {
    // An archive without entries gets no key here, so a lookup must allow for a missing one, as
    // entriesOf in compareArchives does.
    std::unordered_map<const MappedFile*, std::vector<std::uint32_t>> by;
    for (std::uint32_t i = 0; i < set.entries().size(); ++i)
        by[set.entries()[i].stream].push_back(i);
    return by;
}

// What identifies a record inside its archive: its path and which of the
// archive's records of that path it is.
std::string recordKey(const std::string& path, std::uint32_t copy) {
    // The NUL keeps path and number apart: without it, copy 12 of "a" and copy 2 of "a1" would
    // both give "a12".
    return path + '\0' + std::to_string(copy);
}

// Gives each of the entries its copy number (0 for the first of its path).
std::vector<std::uint32_t> copyNumbers(const ArchiveSet& set,
                                       const std::vector<std::uint32_t>& entries) {
    std::unordered_map<std::string, std::uint32_t> seen;
    std::vector<std::uint32_t> copies;
    copies.reserve(entries.size());
    // A path not seen before starts at 0 in the map, so the entries a, b, a get the copies 0, 0,
    // 1.
    for (std::uint32_t i : entries) copies.push_back(seen[set.entries()[i].path]++);
    return copies;
}

// Bytes compared in one piece of work: large entries are split so that the
// threads share them.
constexpr std::size_t kChunk = 4 << 20;

// One matched record whose bytes are still to be compared. The archives are kept beside the spans
// because PieceReader needs their paths, and the start of their maps to work out file offsets. The
// change is named by index, since the list of changes still grows and may move its elements.
struct ByteComparison {
    ByteSpan before, after;  // inside the maps of these archives
    const MappedFile* beforeArchive;
    const MappedFile* afterArchive;
    std::size_t change;  // index into the comparison's changes
};

// Being the largest value, it loses to every real position when the threads keep the lowest one.
constexpr std::uint64_t kNoDifference = std::numeric_limits<std::uint64_t>::max();

// The first position in [offset, offset + length) where a and b differ, or
// kNoDifference.
std::uint64_t firstMismatch(const std::uint8_t* a, const std::uint8_t* b, std::size_t length) {
    // The whole-block memcmp settles the common case of equal bytes quickly; the search for the
    // exact position runs only in a block known to differ.
    if (std::memcmp(a, b, length) == 0)
        return kNoDifference;
    return std::uint64_t(std::mismatch(a, a + length, b).first - a);
}

// Reads both sides of a piece through two small buffers that stay in the
// processor's cache, as cmp does, rather than through the maps: touching a
// cold map costs a page fault per few pages and a cache miss per line, about
// three times cmp's time. One per thread; falls back to the maps when a file
// cannot be read.
class PieceReader {
public:
    // A negative value marks a file that could not be opened, and there is nothing to close for
    // it.
    ~PieceReader() {
        for (const auto& [archive, fd] : files_) {
            if (fd >= 0)
                platform::closeFile(fd);
        }
    }

    // Compares one piece block by block and stops at the first block that differs. The offset and
    // the result both count from the start of the entry, not of the piece or the archive: a
    // difference 10 bytes into the second block of the piece at 4194304 is returned as 4194304 +
    // 131072 + 10 = 4325386. A length of 0 reads nothing and gives kNoDifference.
    std::uint64_t firstMismatch(const ByteComparison& w, std::size_t offset, std::size_t length) {
        const int fa = file(w.beforeArchive), fb = file(w.afterArchive);
        // The distance of the entry's bytes from the start of the map is also their offset in the
        // file, which readAt needs. This holds only while the span lies inside this archive's map.
        const std::uint64_t baseA =
            std::uint64_t(w.before.data() - w.beforeArchive->bytes().data());
        const std::uint64_t baseB = std::uint64_t(w.after.data() - w.afterArchive->bytes().data());
        for (std::size_t at = offset; at < offset + length; at += kBlock) {
            const std::size_t n = std::min(kBlock, offset + length - at);
            std::uint64_t found;
            // Both reads must deliver all n bytes. A short or failed read leaves the buffer partly
            // stale, so this block is compared through the maps instead, and the next one tries
            // the files again.
            if (fa >= 0 && fb >= 0 &&
                platform::readAt(fa, a_.data(), n, baseA + at) == static_cast<long long>(n) &&
                platform::readAt(fb, b_.data(), n, baseB + at) == static_cast<long long>(n))
                found = vestrel::firstMismatch(a_.data(), b_.data(), n);
            else
                found = vestrel::firstMismatch(w.before.data() + at, w.after.data() + at, n);
            if (found != kNoDifference)
                return at + found;
        }
        return kNoDifference;
    }

private:
    static constexpr std::size_t kBlock = 128 << 10;

    // Opens each archive once per reader. A failed open is remembered as well, so it is not tried
    // again for each block.
    int file(const MappedFile* archive) {
        auto it = files_.find(archive);
        if (it == files_.end())
            it = files_.emplace(archive, platform::openForReading(archive->path())).first;
        return it->second;
    }

    std::unordered_map<const MappedFile*, int> files_;
    // Both buffers hold exactly one block, and n above never exceeds kBlock.
    std::vector<std::uint8_t> a_ = std::vector<std::uint8_t>(kBlock);
    std::vector<std::uint8_t> b_ = std::vector<std::uint8_t>(kBlock);
};

// Runs the byte comparisons in chunks on jobs threads; each change gets the
// first difference found, or none (max) when its bytes are equal.
std::vector<std::uint64_t> compareBytes(const std::vector<ByteComparison>& work, unsigned jobs) {
    // A stretch of one comparison: work is its index in the list, and offset and length count from
    // the start of the entry.
    struct Piece {
        std::size_t work;
        std::size_t offset, length;
    };
    std::vector<Piece> pieces;
    for (std::size_t w = 0; w < work.size(); ++w) {
        // Only the length both sides have can be compared; a difference in length is dealt with
        // after the threads are done.
        const std::size_t common = std::min(work[w].before.size(), work[w].after.size());
        // A common length of 10 MiB gives pieces at 0, 4 and 8 MiB, of 4, 4 and 2 MiB. A common
        // length of 0 still gives one empty piece, which finds no difference.
        for (std::size_t at = 0; at < common || at == 0; at += kChunk) {
            pieces.push_back({w, at, std::min(kChunk, common - at)});
            if (common == 0)
                break;
        }
    }
    std::vector<std::atomic<std::uint64_t>> first(work.size());
    for (auto& f : first) f = kNoDifference;
    // Hands out the pieces: each increment gives an index to one thread alone, and a thread stops
    // when its index is past the end.
    std::atomic<std::size_t> next{0};
    auto worker = [&] {
        // One reader per thread, because its buffers and its table of open files are used without
        // a lock.
        PieceReader reader;
        for (std::size_t p; (p = next++) < pieces.size();) {
            const Piece& piece = pieces[p];
            const ByteComparison& w = work[piece.work];
            const std::uint64_t at = reader.firstMismatch(w, piece.offset, piece.length);
            std::uint64_t known = first[piece.work];
            // Keeps the lowest position whatever order the pieces finish in: if one thread reports
            // 5000000 and another 300, 300 stays. A failed exchange reloads known, so the loop
            // ends as soon as another thread has stored a lower or equal position.
            while (at < known && !first[piece.work].compare_exchange_weak(known, at)) {
            }
        }
    };
    // At least one thread, even for 0 jobs or no pieces, and never more than there are pieces or
    // than 64.
    const unsigned threads =
        std::max(1u, std::min<unsigned>(jobs, unsigned(std::min<std::size_t>(pieces.size(), 64))));
    std::vector<std::thread> pool;
    // Counts from 1 because the calling thread does a share of the work itself.
    for (unsigned t = 1; t < threads; ++t) pool.emplace_back(worker);
    worker();
    // The positions are final only once all threads have ended, so the joins come before they are
    // read.
    for (std::thread& t : pool) t.join();

    std::vector<std::uint64_t> result(work.size());
    for (std::size_t w = 0; w < work.size(); ++w) {
        result[w] = first[w];
        const std::size_t a = work[w].before.size(), b = work[w].after.size();
        // With 100 bytes before and 120 after, the first 100 being equal, the first difference is
        // at 100.
        if (result[w] == kNoDifference && a != b)
            result[w] = std::min(a, b);  // one is the other's beginning
    }
    return result;
}

struct PairResult {
    std::vector<EntryChange> changes;
    std::vector<ByteComparison> work;  // change indices local to changes
};

// Matches the records of one pair of archives; the bytes of matched records
// of equal size are left to compare.
void matchPair(const ArchiveSet& beforeSet, const std::vector<std::uint32_t>& before,
               const ArchiveSet& afterSet, const std::vector<std::uint32_t>& after,
               const std::string& archive, ArchiveComparison& out,
               std::vector<ByteComparison>& work) {
    // Copies are numbered on each side separately, so the second record of a path is matched with
    // the second record of that path on the other side.
    const std::vector<std::uint32_t> beforeCopies = copyNumbers(beforeSet, before);
    const std::vector<std::uint32_t> afterCopies = copyNumbers(afterSet, after);
    std::unordered_map<std::string, std::size_t> unmatched;  // key -> position in before
    unmatched.reserve(before.size());
    for (std::size_t k = 0; k < before.size(); ++k)
        unmatched.emplace(recordKey(beforeSet.entries()[before[k]].path, beforeCopies[k]), k);

    // Each record of the newer archive takes its partner out of unmatched, so what is left there
    // after the loop exists only in the older one.
    for (std::size_t k = 0; k < after.size(); ++k) {
        const ArchiveEntry& e = afterSet.entries()[after[k]];
        EntryChange change;
        change.path = e.path;
        change.archive = archive;
        change.copy = afterCopies[k];
        change.newSize = e.size;
        change.entry = after[k];
        auto it = unmatched.find(recordKey(e.path, afterCopies[k]));
        if (it == unmatched.end()) {
            change.kind = ChangeKind::kAdded;
            out.changes.push_back(std::move(change));
            continue;
        }
        const ArchiveEntry& b = beforeSet.entries()[before[it->second]];
        // The iterator is not valid after this, so the older entry is looked up first.
        unmatched.erase(it);
        // Provisional: a match is entered as changed whatever its size, and compareArchives drops
        // it later if the bytes turn out equal.
        change.kind = ChangeKind::kChanged;
        change.oldSize = b.size;
        // Compared as far as the archives hold the bytes; the sizes too.
        work.push_back({ArchiveSet::entryBytes(b), ArchiveSet::entryBytes(e), b.stream, e.stream,
                        out.changes.size()});
        // Has to come after the comparison was queued, which took the length of the list as the
        // index this change is about to get.
        out.changes.push_back(std::move(change));
    }
    // The map gives these in no fixed order; the sort in compareArchives puts them in place.
    for (const auto& [key, k] : unmatched) {
        const ArchiveEntry& b = beforeSet.entries()[before[k]];
        EntryChange change;
        change.kind = ChangeKind::kRemoved;
        change.path = b.path;
        change.archive = archive;
        change.copy = beforeCopies[k];
        change.oldSize = b.size;
        out.changes.push_back(std::move(change));
    }
}

}  // namespace

// kChanged leaves the switch for the last return, which also gives a value outside the enum a
// name.
const char* changeKindName(ChangeKind kind) {
    switch (kind) {
        case ChangeKind::kAdded:
            return "added";
        case ChangeKind::kRemoved:
            return "removed";
        case ChangeKind::kChanged:
            break;
    }
    return "changed";
}

// Returns why an archive cannot be relied on as complete, or an empty string when nothing was
// found. The first scan checks the directory and finds where it ends; the second adds up the file
// sizes from there.
std::string archiveDamage(const MappedFile& archive) {
    if (!archive.isOpen())
        return "cannot read the archive";
    std::uint64_t end = 0;
    std::size_t past = 0;
    const ArchiveDirectoryScan scan = scanArchiveDirectory(archive.bytes(), {});
    // Checked before the contents, whose positions can be worked out only from the end of a
    // complete directory.
    if (scan.truncated) {
        return formatC("damaged archive: its directory is cut short (%zu of %u files read)",
                       scan.records, scan.fileCount);
    }
    end = scan.directoryEnd;
    // The contents follow the directory one after another in record order. With a directory ending
    // at 100, sizes of 300 and 150 and an archive of 500 bytes, the files end at 400 and 550, so
    // one is cut short. The sum never falls, so each record after the first one past the end
    // counts too.
    scanArchiveDirectory(archive.bytes(), [&](const ArchiveRecord& r) {
        end += r.size;
        if (end > archive.bytes().size())
            ++past;
    });
    if (past != 0)
        return formatC("damaged archive: the contents of %zu file(s) are cut short", past);
    return {};
}

// Tells whether a path names the entry itself or a folder above it. "dir/sub" covers "dir/sub" and
// "dir/sub/a.tri" but not "dir/subway.tri"; "dir/" covers what is in the folder. An empty path
// covers nothing, so it cannot select a whole archive by accident. Case counts.
bool pathCovers(const std::string& path, const std::string& entryPath) {
    if (path.empty())
        return false;
    if (entryPath.size() == path.size())
        return entryPath == path;
    // The length is tested first, which keeps the index of the character after the prefix in
    // range.
    return entryPath.size() > path.size() && entryPath.compare(0, path.size(), path) == 0 &&
           (path.back() == '/' || entryPath[path.size()] == '/');
}

// Pairs come in the order of the newer set, with a null before where no archive has the name,
// followed by archives found only in the older set, with a null after.
std::vector<ArchivePairing> pairArchivesByName(const ArchiveSet& before, const ArchiveSet& after) {
    std::vector<ArchivePairing> pairs;
    std::unordered_map<std::string, const MappedFile*> byName;
    for (const auto& s : before.streams())
        byName.emplace(lowerAscii(fileNameOf(s->path())), s.get());
    for (const auto& s : after.streams()) {
        auto it = byName.find(lowerAscii(fileNameOf(s->path())));
        const MappedFile* match = it == byName.end() ? nullptr : it->second;
        // Taken out so that an older archive is paired once, and so that the last loop finds only
        // names that met no partner.
        if (match != nullptr)
            byName.erase(it);
        pairs.push_back({match, s.get()});
    }
    for (const auto& s : before.streams()) {
        if (byName.count(lowerAscii(fileNameOf(s->path()))) != 0)
            pairs.push_back({s.get(), nullptr});
    }
    return pairs;
}

// Fills originals with the backups that exist and pairs each with its current archive. Archives
// without a regular backup file are left out of the pairs. The set must come in empty, because the
// pairs are made by position in it.
std::vector<ArchivePairing> openOriginals(const ArchiveSet& current, ArchiveSet& originals) {
    // Names of both sides have to be decoded alike, or the paths of the same record would not
    // match.
    originals.setNameCodePage(current.nameCodePage());
    std::vector<ArchivePairing> pairs;
    std::vector<const MappedFile*> withOriginal;
    for (const auto& s : current.streams()) {
        platform::FileKind kind;
        std::uint64_t size = 0;
        if (platform::describePath(backupPathOf(s->path()), kind, size) &&
            kind == platform::FileKind::kRegular) {
            originals.addArchive(backupPathOf(s->path()));
            withOriginal.push_back(s.get());
        }
    }
    // Relies on the streams of originals standing in the order in which the backups were added
    // above.
    for (std::size_t i = 0; i < withOriginal.size(); ++i)
        pairs.push_back({originals.streams()[i].get(), withOriginal[i]});
    return pairs;
}

namespace {

// Calls seen with the original's record of the entry (null when the original
// lacks it); false, without a call, when the entry's archive has no original.
bool withOriginalRecord(const ArchiveSet& current, std::size_t entry,
                        const std::function<void(const ArchiveEntry* original)>& seen) {
    if (entry >= current.entries().size() || !current.entries()[entry].stream)
        return false;
    const ArchiveEntry& target = current.entries()[entry];
    const std::string original = backupPathOf(target.stream->path());
    platform::FileKind kind;
    std::uint64_t size = 0;
    if (!platform::describePath(original, kind, size) || kind != platform::FileKind::kRegular)
        return false;
    // Which of its archive's records of this path the entry is.
    std::uint32_t copy = 0;
    // Counts the earlier records of the same path in the same archive: the third such record gets
    // copy 2. Other archives may hold the path too and do not count.
    for (std::size_t i = 0; i < entry; ++i)
        copy += current.entries()[i].stream == target.stream &&
                current.entries()[i].path == target.path;
    // Lives only until this function returns, so seen must copy whatever it wants to keep of the
    // original.
    ArchiveSet originals;
    originals.setNameCodePage(current.nameCodePage());
    originals.addArchive(original);
    for (const ArchiveEntry& candidate : originals.entries()) {
        // The copy counts down only on records whose path matches. For copy 1, the first match
        // compares 1 and leaves 0, and the second is the one wanted.
        if (candidate.path == target.path && copy-- == 0) {
            seen(&candidate);
            return true;
        }
    }
    seen(nullptr);
    return true;
}

bool sameBytes(ByteSpan a, ByteSpan b) {
    // Empty spans are settled before memcmp, since they may hold a null pointer.
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size()) == 0);
}

}  // namespace

// No value means either that the bytes are the same or that there is no original to compare with.
// Removal is never reported, as the entry asked about is in the current set.
std::optional<ChangeKind> entryAgainstOriginal(const ArchiveSet& current, std::size_t entry) {
    std::optional<ChangeKind> kind;
    withOriginalRecord(current, entry, [&](const ArchiveEntry* original) {
        if (!original)
            kind = ChangeKind::kAdded;
        else if (!sameBytes(ArchiveSet::entryBytes(*original),
                            ArchiveSet::entryBytes(current.entries()[entry])))
            kind = ChangeKind::kChanged;
    });
    return kind;
}

std::optional<std::vector<std::uint8_t>> originalOfChangedEntry(const ArchiveSet& current,
                                                                std::size_t entry) {
    // Stays without a value when the entry is unchanged, was added, or has no original. A changed
    // entry that was empty in the original gives a value holding no bytes, which is a different
    // answer.
    std::optional<std::vector<std::uint8_t>> bytes;
    withOriginalRecord(current, entry, [&](const ArchiveEntry* original) {
        if (!original)
            return;
        const ByteSpan before = ArchiveSet::entryBytes(*original);
        if (!sameBytes(before, ArchiveSet::entryBytes(current.entries()[entry])))
            bytes.emplace(before.begin(), before.end());
    });
    return bytes;
}

// Matches all pairs first and compares the bytes of all of them in one go, so that the threads
// also share work across archives. Each pair must name at least one archive.
ArchiveComparison compareArchives(const ArchiveSet& before, const ArchiveSet& after,
                                  const std::vector<ArchivePairing>& pairs, unsigned jobs) {
    ArchiveComparison out;
    const auto beforeEntries = entriesByArchive(before);
    const auto afterEntries = entriesByArchive(after);
    // Static because entriesOf returns a reference to it, which must not refer to a temporary.
    static const std::vector<std::uint32_t> kNone;
    auto entriesOf = [](const auto& by, const MappedFile* archive) -> const auto& {
        auto it = by.find(archive);
        return it == by.end() ? kNone : it->second;
    };

    std::vector<ByteComparison> work;
    std::vector<std::size_t> pairStart;
    for (const ArchivePairing& pair : pairs) {
        for (const MappedFile* archive : {pair.before, pair.after}) {
            if (archive == nullptr)
                continue;
            // A damaged archive is reported but still compared, as far as its records and bytes
            // can be read.
            if (std::string why = archiveDamage(*archive); !why.empty())
                out.damaged.push_back(archive->path() + ": " + why);
        }
        // Where this pair's changes begin. Two pairs with 3 and 5 changes give the starts 0, 3 and
        // 8; the last is added after the loop and closes the final range.
        pairStart.push_back(out.changes.size());
        const MappedFile* named = pair.after != nullptr ? pair.after : pair.before;
        matchPair(before, entriesOf(beforeEntries, pair.before), after,
                  entriesOf(afterEntries, pair.after), fileNameOf(named->path()), out, work);
    }
    pairStart.push_back(out.changes.size());

    const std::vector<std::uint64_t> first = compareBytes(work, jobs);
    std::vector<bool> equal(out.changes.size(), false);
    for (std::size_t w = 0; w < work.size(); ++w) {
        EntryChange& change = out.changes[work[w].change];
        // The sizes in the directory are compared as well, because a cut archive holds fewer bytes
        // than they say. If both archives hold the same 80 bytes of a record listed with 100 and
        // 120, no byte differs, yet the record is changed, from position 100.
        if (first[w] == kNoDifference && change.oldSize == change.newSize) {
            equal[work[w].change] = true;
        } else {
            change.firstDifference =
                first[w] == kNoDifference ? std::min(change.oldSize, change.newSize) : first[w];
        }
    }

    // Equal records leave the list; each pair's changes sorted by path.
    std::vector<EntryChange> kept;
    kept.reserve(out.changes.size());
    for (std::size_t p = 0; p + 1 < pairStart.size(); ++p) {
        const std::size_t from = kept.size();
        for (std::size_t i = pairStart[p]; i < pairStart[p + 1]; ++i) {
            if (equal[i])
                ++out.same;
            else
                kept.push_back(std::move(out.changes[i]));
        }
        // Sorts this pair's range only, so the pairs keep their order. Within a pair no two
        // changes share both path and copy, which makes the order the same on each run.
        std::sort(kept.begin() + std::ptrdiff_t(from), kept.end(),
                  [](const EntryChange& a, const EntryChange& b) {
                      return a.path != b.path ? a.path < b.path : a.copy < b.copy;
                  });
    }
    out.changes = std::move(kept);
    return out;
}

// --- revert -------------------------------------------------------------------

namespace {

// The tree's path of a stored name.
std::string pathOfName(const std::string& stored, CodePage names) {
    // The name ends at its first NUL, or is taken whole if it has none. It then goes through
    // decoding and normalising, so that it can be compared with the paths of the original's
    // entries.
    const std::string name = stored.substr(0, stored.find('\0'));
    return normaliseArchivePath(decodeName(name, names));
}

bool coveredByAny(const std::vector<std::string>& paths, const std::string& entryPath) {
    return std::any_of(paths.begin(), paths.end(),
                       [&](const std::string& p) { return pathCovers(p, entryPath); });
}

// The records of the original archive as items that copy themselves from it.
Status originalItems(const std::string& originalPath, CodePage names,
                     std::vector<ArchiveItem>& items, std::vector<std::string>& paths) {
    MappedFile original;
    if (!original.open(originalPath))
        return Status::failure(originalPath + ": cannot read the original");
    // A damaged original is refused, since a revert from it could put back records with missing
    // contents.
    if (std::string why = archiveDamage(original); !why.empty())
        return Status::failure(originalPath + ": " + why);
    const ArchiveDirectory dir = parseArchiveDirectory(original.bytes(), names);
    for (const ArchiveEntry& e : dir.entries) {
        ArchiveItem item;
        // The name is taken as the raw bytes in the directory, not as the decoded path, so it goes
        // back exactly as it was stored.
        ByteSpan name = original.bytes().subspan(e.nameOffset, e.nameLength);
        item.name.assign(name.begin(), name.end());
        item.size = e.size;
        // Only the place of the contents is noted, not the bytes, so the original must stay
        // unchanged until the items have been written. The name was copied, so the map may close
        // on return.
        item.sourcePath = originalPath;
        item.sourceOffset = e.dataOffset;
        items.push_back(std::move(item));
        // Kept in step with items: revertedItems reads both by the same index.
        paths.push_back(e.path);
    }
    return {};
}

// The current records with those that paths cover replaced by the
// original's, each put after the original's record before it.
std::vector<ArchiveItem> revertedItems(const std::vector<ArchiveItem>& current,
                                       const std::vector<ArchiveItem>& original,
                                       const std::vector<std::string>& originalPaths,
                                       const std::vector<std::string>& paths, CodePage names) {
    // A list, because placed holds iterators into it that must survive insertions in the middle.
    std::list<ArchiveItem> result;
    std::unordered_map<std::string, std::list<ArchiveItem>::iterator> placed;
    std::unordered_map<std::string, std::uint32_t> copies;
    for (const ArchiveItem& item : current) {
        const std::string path = pathOfName(item.name, names);
        const std::uint32_t copy = copies[path]++;
        if (coveredByAny(paths, path))
            continue;  // removed, or put back below
        placed.emplace(recordKey(path, copy), result.insert(result.end(), item));
    }
    // The original's records are numbered from 0 again, so that their keys equal those of the same
    // records in the current archive.
    copies.clear();
    std::vector<std::string> originalKeys;
    for (std::size_t j = 0; j < original.size(); ++j) {
        const std::string& path = originalPaths[j];
        // Noted for records that are not reverted too, since later ones look for them as
        // neighbours.
        originalKeys.push_back(recordKey(path, copies[path]++));
        if (!coveredByAny(paths, path))
            continue;
        // After the nearest record before it in the original that is there.
        auto at = result.begin();
        // Walks back from the record just before j. With the original a, b, c, the current a, x, c
        // and b to revert, b goes after a, giving a, b, x, c. If no earlier record is there, it
        // goes to the front.
        for (std::size_t k = j; k-- > 0;) {
            auto it = placed.find(originalKeys[k]);
            if (it != placed.end()) {
                at = std::next(it->second);
                break;
            }
        }
        // A record put back becomes a neighbour for the next ones, so several reverted in a row
        // keep the original's order.
        placed[originalKeys[j]] = result.insert(at, original[j]);
    }
    return {result.begin(), result.end()};
}

}  // namespace

Status addRevert(ChangeSet& set, const std::string& archivePath,
                 const std::vector<std::string>& paths, CodePage names) {
    struct Original {
        std::vector<ArchiveItem> items;
        std::vector<std::string> paths;
    };
    // Shared, so that the callback can keep the lists after this function returns, without copying
    // them whenever it is copied itself.
    auto original = std::make_shared<Original>();
    // Read before the set is touched: if the original is unreadable or damaged, no rewrite is
    // added.
    if (Status s =
            originalItems(backupPathOf(archivePath), names, original->items, original->paths);
        !s)
        return s;
    // Captures by value, as the caller's paths may be gone when the callback runs. It works on the
    // items it is given then, not on the archive as it was when the revert was added.
    set.rewrite(archivePath, [original, paths, names](std::vector<ArchiveItem>& items) {
        items = revertedItems(items, original->items, original->paths, paths, names);
        return Status();
    });
    return {};
}

Status revertEntries(const std::string& archivePath, const std::vector<std::string>& paths,
                     CodePage names) {
    ChangeSet set(false);  // the original is the backup
    // A failure here returns before the commit.
    if (Status s = addRevert(set, archivePath, paths, names); !s)
        return s;
    return set.commit();
}

}  // namespace vestrel
