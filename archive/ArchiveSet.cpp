#include "archive/ArchiveSet.h"
#include "archive/ChangeJournal.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <unordered_map>

namespace vestrel {

// --- MappedFile -------------------------------------------------------------

bool MappedFile::open(const std::string& path) {
    path_ = path;
    open_ = map_.open(path);
    return open_;
}

ByteSpan MappedFile::from(std::uint64_t offset) const {
    if (offset >= map_.size())
        return {};
    return bytes().subspan(std::size_t(offset));
}

// --- the directory ----------------------------------------------------------

namespace {

constexpr std::size_t kMinRecordSize = 9;  // dataSize, nameLength, terminator

// One directory record, or false (and nothing consumed that matters) when the
// record does not fit in what is left.
bool readRecord(ByteReader& in, ArchiveRecord& record) {
    if (!in.u32(record.size) || !in.u32(record.nameLength))
        return false;
    // nameLength + 1 in 64 bits: a stored 0xFFFFFFFF must not wrap to 0.
    if (!in.fits(std::uint64_t(record.nameLength) + 1, 1))
        return false;
    record.nameOffset = in.position();
    ByteSpan name = in.take(record.nameLength);
    in.skip(1);  // the terminator, whatever it holds
    // The name ends at its first zero byte (normally the terminator itself).
    auto end = std::find(name.begin(), name.end(), std::uint8_t(0));
    record.name = std::string_view(reinterpret_cast<const char*>(name.data()),
                                   static_cast<std::size_t>(end - name.begin()));
    return true;
}

// The entry path of a stored name: decoded, then normalised. An ASCII name
// (the usual kind) is both in one pass over its bytes.
std::string archivePath(std::string_view name, CodePage page) {
    std::string path(name.size(), '\0');
    unsigned char high = 0;
    // Without branches, so the compiler can do many bytes at once.
    for (std::size_t i = 0; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        high |= c;
        const unsigned char lower = c + (static_cast<unsigned char>(c - 'A') < 26 ? 32 : 0);
        path[i] = char(c == '\\' ? '/' : lower);
    }
    if (high < 0x80)
        return path;
    // Decoded bytes of 0x80 and above never become ASCII, so normalising
    // after decoding changes the same characters as before it.
    return normaliseArchivePath(decodeName(name, page));
}

}  // namespace

ArchiveDirectoryScan scanArchiveDirectory(ByteSpan bytes,
                                          const std::function<void(const ArchiveRecord&)>& visit) {
    ArchiveDirectoryScan scan;
    ByteReader in(bytes);
    if (!in.u32(scan.fileCount)) {
        scan.truncated = true;
        return scan;
    }
    scan.directoryEnd = in.position();
    for (std::uint32_t i = 0; i < scan.fileCount; ++i) {
        ArchiveRecord record;
        if (!readRecord(in, record)) {
            // A record that does not fit is dropped with everything after it.
            scan.truncated = true;
            break;
        }
        ++scan.records;
        scan.directoryEnd = in.position();
        if (visit)
            visit(record);
    }
    return scan;
}

ArchiveDirectory parseArchiveDirectory(ByteSpan bytes, CodePage names) {
    ArchiveDirectory dir;
    // fileCount is not trusted: never reserve more records than the bytes hold.
    std::uint32_t stored = 0;
    if (ByteReader(bytes).u32(stored))
        dir.entries.reserve(std::min<std::size_t>(stored, bytes.size() / kMinRecordSize));

    std::uint64_t runningOffset = 0;  // 64 bits: never wraps past 4 GiB
    const ArchiveDirectoryScan scan = scanArchiveDirectory(bytes, [&](const ArchiveRecord& record) {
        ArchiveEntry& entry = dir.entries.emplace_back();
        entry.size = record.size;
        entry.nameLength = record.nameLength;
        entry.nameOffset = record.nameOffset;
        entry.path = archivePath(record.name, names);
        entry.dataOffset = runningOffset;
        runningOffset += record.size;
    });
    dir.fileCount = scan.fileCount;
    dir.truncated = scan.truncated;

    // The data area starts right after the last directory record.
    const std::uint64_t dataStart = scan.directoryEnd;
    for (ArchiveEntry& e : dir.entries) e.dataOffset += dataStart;
    return dir;
}

std::string normaliseArchivePath(std::string name) {
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z') {
            c = char(c - 'A' + 'a');
        } else if (c == '\\') {
            c = '/';
        }
    }
    return name;
}

// --- the set ----------------------------------------------------------------

namespace {

bool endsWithStuff(const std::string& name) {
    static constexpr char kExtension[] = ".stuff";
    constexpr std::size_t n = sizeof kExtension - 1;
    if (name.size() < n)
        return false;
    for (std::size_t i = 0; i < n; ++i) {
        char c = name[name.size() - n + i];
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        if (c != kExtension[i])
            return false;
    }
    return true;
}

unsigned char foldToUpper(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') ? static_cast<unsigned char>(u - 'a' + 'A') : u;
}

// Ignoring letter case as the game's file system does (both names in capitals,
// so '_' sorts after the letters); names equal that way keep byte order, so
// the order never depends on the order the directory gives.
bool archiveNameLess(const std::string& a, const std::string& b) {
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char x = foldToUpper(a[i]), y = foldToUpper(b[i]);
        if (x != y)
            return x < y;
    }
    if (a.size() != b.size())
        return a.size() < b.size();
    return a < b;
}

std::vector<std::string> archiveNamesIn(const std::string& folder) {
    std::vector<std::string> names = platform::regularFilesIn(folder);
    std::erase_if(names, [](const std::string& name) { return !endsWithStuff(name); });
    std::sort(names.begin(), names.end(), archiveNameLess);
    return names;
}

}  // namespace

std::vector<std::string> archivePathsIn(const std::string& folder) {
    std::string prefix = folder;
    if (prefix.empty() || prefix.back() != '/')
        prefix += '/';
    std::vector<std::string> paths = archiveNamesIn(prefix);
    for (std::string& path : paths) path.insert(0, prefix);
    return paths;
}

void ArchiveSet::close() {
    entries_.clear();
    streams_.clear();  // unmaps every archive
}

void ArchiveSet::openFolder(const std::string& folder) {
    close();
    recoveryNotes_ = recoverInterruptedChanges(folder);
    for (const std::string& path : archivePathsIn(folder)) addArchive(path);
}

void ArchiveSet::addArchive(const std::string& path) {
    auto file = std::make_unique<MappedFile>();
    if (file->open(path)) {
        ArchiveDirectory dir = parseArchiveDirectory(file->bytes(), names_);
        for (ArchiveEntry& e : dir.entries) e.stream = file.get();
        if (entries_.empty()) {
            entries_ = std::move(dir.entries);  // the usual first archive: no copy
        } else {
            entries_.reserve(entries_.size() + dir.entries.size());
            std::move(dir.entries.begin(), dir.entries.end(), std::back_inserter(entries_));
        }
    }
    streams_.push_back(std::move(file));
}

ByteSpan ArchiveSet::seekEntry(const ArchiveEntry& entry) {
    if (entry.stream == nullptr)
        return {};
    return entry.stream->from(entry.dataOffset);
}

ByteSpan ArchiveSet::entryBytes(const ArchiveEntry& entry, bool* complete) {
    ByteSpan available = seekEntry(entry);
    std::size_t n = std::min<std::size_t>(entry.size, available.size());
    if (complete != nullptr)
        *complete = n == entry.size;
    return available.first(n);
}

ByteSpan ArchiveSet::storedName(const ArchiveEntry& entry) {
    if (entry.stream == nullptr)
        return {};
    ByteSpan name = entry.stream->from(entry.nameOffset);
    name = name.first(std::min<std::size_t>(name.size(), entry.nameLength));
    auto end = std::find(name.begin(), name.end(), std::uint8_t(0));
    return name.first(std::size_t(end - name.begin()));
}

std::vector<std::uint8_t> ArchiveSet::readEntry(const ArchiveEntry& entry, bool* complete) {
    std::vector<std::uint8_t> buffer(entry.size);
    ByteSpan available = entryBytes(entry, complete);
    if (!available.empty())
        std::memcpy(buffer.data(), available.data(), available.size());
    return buffer;
}

std::int32_t ArchiveSet::findEntry(const std::string& path) const {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].path == path)
            return std::int32_t(i);
    }
    return -1;
}

std::int32_t ArchiveSet::findEntryIgnoringCase(const std::string& path) const {
    const std::string wanted = normaliseArchivePath(path);
    // Entry paths have their ASCII letters small already, and only an ASCII
    // path folds to ASCII: the plain search finds the same first entry.
    if (std::all_of(wanted.begin(), wanted.end(), [](char c) { return (c & 0x80) == 0; }))
        return findEntry(wanted);
    const std::string folded = foldLetterCase(wanted);
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].path.size() == wanted.size() && foldLetterCase(entries_[i].path) == folded)
            return std::int32_t(i);
    }
    return -1;
}

std::vector<ArchiveSet::PathShare> ArchiveSet::pathShares() const {
    std::vector<PathShare> shares(entries_.size(), PathShare::Alone);
    std::unordered_map<std::string_view, std::size_t> first;
    first.reserve(entries_.size());
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const auto [at, added] = first.emplace(entries_[i].path, i);
        if (!added) {
            shares[at->second] = PathShare::First;
            shares[i] = PathShare::Later;
        }
    }
    return shares;
}

}  // namespace vestrel
