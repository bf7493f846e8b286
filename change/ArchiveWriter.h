#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "util/ByteReader.h"
#include "util/Status.h"

namespace vestrel {

// One file to be stored in an archive: its name as stored and where its bytes
// come from, a range of a file on disk or bytes in memory.
struct ArchiveItem {
    std::string name;  // stored exactly as given (bytes, letter case, separators)
    std::uint32_t size = 0;
    std::string sourcePath;          // the file to copy from; empty: bytes
    std::uint64_t sourceOffset = 0;  // where in sourcePath the contents start
    ByteSpan bytes;                  // the contents when sourcePath is empty
};

// The game's separator in stored names, and the other one.
constexpr char kGameSeparator = '\\';

// Refuses a name the archive reader would not give back as a safe path that
// names the same file: empty, longer than the game's 255-byte name buffer, a
// zero byte inside, a leading separator, an empty, "." or ".." component
// (also a trailing separator).
Status checkArchiveName(std::string_view name);

using ArchiveProgress =
    std::function<void(std::size_t index, std::size_t count, const std::string& name)>;

// How a new archive reaches its place.
enum class ArchiveCommit {
    kReplace,  // renamed over the path when whole; not flushed to disk first
    kDurable,  // flushed to disk first, so a crash leaves the old or the new archive
};

// Writes the .stuff layout the reader reads (the file count; per file its
// size, name length, name and a zero byte; then the contents back to back in
// directory order) to a temporary file beside path and renames it over path
// once it is whole. Each file's bytes are streamed from their source: the
// archive is never held in memory. Names are checked with checkArchiveName
// unless keepNames (the stored names of an existing archive, kept as they
// are). beforeRename runs once the new archive is whole, just before the
// rename; its failure cancels everything. Any failure leaves path as it was
// and removes the temporary file.
Status writeArchive(
    const std::vector<ArchiveItem>& items, const std::string& path, ArchiveCommit commit,
    const ArchiveProgress& progress = {}, bool keepNames = false,
    const std::function<Status()>& beforeRename = [] { return Status(); });

class ReplacingFile;

// writeArchive's first half: the new archive written whole into out (opened
// beside path), neither flushed nor renamed. On failure out holds nothing.
Status writeArchiveFile(const std::vector<ArchiveItem>& items, ReplacingFile& out,
                        const std::string& path, const ArchiveProgress& progress = {},
                        bool keepNames = false);

// The directory bytes of an archive of these items (file count and records).
std::vector<std::uint8_t> archiveDirectory(const std::vector<ArchiveItem>& items);

}  // namespace vestrel
