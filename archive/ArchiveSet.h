#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "util/ByteReader.h"
#include "util/NameCodec.h"
#include "util/Platform.h"

namespace vestrel {

// One archive file, mapped read-only for as long as its ArchiveSet holds it.
// Reads never move a shared position, so any thread may read at any time and
// a failed read cannot spoil a later one.
class MappedFile {
public:
    MappedFile() = default;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // An empty file opens fine and has no bytes; a missing one does not open.
    bool open(const std::string& path);
    bool isOpen() const { return open_; }
    const std::string& path() const { return path_; }
    ByteSpan bytes() const { return {map_.data(), map_.size()}; }

    // Bytes from offset to the end of the file (empty when offset is past it).
    ByteSpan from(std::uint64_t offset) const;

private:
    std::string path_;
    platform::FileMap map_;
    bool open_ = false;
};

struct ArchiveEntry {
    std::uint32_t size = 0;        // dataSize of the directory record
    std::uint32_t nameLength = 0;  // as stored
    std::uint64_t nameOffset = 0;  // where the stored name bytes start in the archive
    std::string path;              // the name decoded to UTF-8, lower-case, '/'-separated
    // Absolute position of the contents in the archive, in 64 bits: the
    // format stores sizes, not offsets, so an archive over 4 GiB still reads.
    std::uint64_t dataOffset = 0;
    const MappedFile* stream = nullptr;  // the archive the entry came from; owned by the set
};

// What parsing one archive directory gives: the records that were read whole,
// with data offsets already absolute, and whether the directory was cut short.
struct ArchiveDirectory {
    std::vector<ArchiveEntry> entries;  // stream left null
    std::uint32_t fileCount = 0;        // as stored
    bool truncated = false;
};

// The layout of a .stuff archive (all integers unsigned 32-bit little-endian):
//
//   fileCount
//   fileCount directory records: dataSize, nameLength, nameLength bytes of
//       name, one zero byte
//   the data area: the archived files' contents back to back, in directory order
//
// The data area starts right after the last directory record. Nothing in the
// file is trusted: records that do not fit are dropped, and no allocation is
// sized by fileCount beyond what the bytes can hold (a record is at least
// 9 bytes).
//
// A name is bytes of the code page of the system that made the archive; it
// ends at its first zero byte. Entries keep where the bytes are (nameOffset)
// and carry the name decoded once, here, into UTF-8: the text shown, matched
// against and used for the names of files written to disk.
ArchiveDirectory parseArchiveDirectory(ByteSpan bytes, CodePage names = kDefaultCodePage);

// One directory record as stored: its name's bytes up to the first zero
// byte, neither decoded nor normalised.
struct ArchiveRecord {
    std::uint32_t size = 0;
    std::uint32_t nameLength = 0;
    std::uint64_t nameOffset = 0;  // where the name bytes start in the archive
    std::string_view name;
};

// What a walk over a directory found.
struct ArchiveDirectoryScan {
    std::uint32_t fileCount = 0;   // as stored
    std::size_t records = 0;       // records read whole
    std::size_t directoryEnd = 0;  // where the data area starts
    bool truncated = false;
};

// Walks the directory record by record with the rules of
// parseArchiveDirectory, keeping nothing: for a listing of any size. visit
// may be empty.
ArchiveDirectoryScan scanArchiveDirectory(ByteSpan bytes,
                                          const std::function<void(const ArchiveRecord&)>& visit);

// The archives of a folder as openFolder takes them, in its order.
std::vector<std::string> archivePathsIn(const std::string& folder);

// Every .stuff archive of one folder as one flat, ordered list of entries.
class ArchiveSet {
public:
    ArchiveSet() = default;
    ArchiveSet(const ArchiveSet&) = delete;
    ArchiveSet& operator=(const ArchiveSet&) = delete;

    // Replaces everything by the archives of folder: regular files whose name
    // ends in ".stuff" in any letter case, in file-name order ignoring letter
    // case (ASCII letters compared as capitals, the order the game's own file
    // system lists them in; names equal but for case in byte order). No
    // recursion into subfolders. A folder that does not exist or holds no
    // archive gives an empty set. A change of the folder's archives that a
    // killed process left half done is finished or undone first
    // (recoverInterruptedChanges); recoveryNotes() says what was done.
    void openFolder(const std::string& folder);
    const std::vector<std::string>& recoveryNotes() const { return recoveryNotes_; }

    // Lets go of every archive: no entries, nothing mapped.
    void close();

    // Appends one archive's entries; the archive is kept even when it cannot
    // be opened or read.
    void addArchive(const std::string& path);

    // The code page the names of archives opened from now on are decoded in.
    void setNameCodePage(CodePage page) { names_ = page; }
    CodePage nameCodePage() const { return names_; }

    const std::vector<ArchiveEntry>& entries() const { return entries_; }
    const std::vector<std::unique_ptr<MappedFile>>& streams() const { return streams_; }

    // The entry's archive bytes from its dataOffset to the end of the archive:
    // the "stream" a parser reads the entry from.
    static ByteSpan seekEntry(const ArchiveEntry& entry);

    // Exactly entry.size bytes; what lies past the end of the archive stays
    // zero. complete (when given) tells whether every byte was there.
    static std::vector<std::uint8_t> readEntry(const ArchiveEntry& entry, bool* complete = nullptr);

    // The entry's bytes that the archive holds, at most entry.size, without a
    // copy: a damaged archive's lying size costs no allocation.
    static ByteSpan entryBytes(const ArchiveEntry& entry, bool* complete = nullptr);

    // The entry's name as the archive stores it, up to its first zero byte.
    static ByteSpan storedName(const ArchiveEntry& entry);

    // The index of the first entry with this path, or -1.
    std::int32_t findEntry(const std::string& path) const;
    // The same, letter case ignored over the code pages (foldLetterCase) as
    // the game's file system does: "Żółw.txt" finds "żółw.txt".
    std::int32_t findEntryIgnoringCase(const std::string& path) const;

    // Whether other entries have an entry's path too, and whether it is the
    // first of them (the one findEntry gives).
    enum class PathShare : std::uint8_t { Alone, First, Later };
    // One per entry, in one pass over the entries.
    std::vector<PathShare> pathShares() const;

private:
    std::vector<ArchiveEntry> entries_;
    std::vector<std::unique_ptr<MappedFile>> streams_;
    CodePage names_ = kDefaultCodePage;
    std::vector<std::string> recoveryNotes_;
};

// Normalises an archived name: A-Z to lower case, '\\' to '/'.
std::string normaliseArchivePath(std::string name);

}  // namespace vestrel
