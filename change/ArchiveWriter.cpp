/*
 * Writes a list of items as one archive: first the directory with every size and name, then the
 * contents in the same order. The records hold no offsets, so a reader can find contents only by
 * adding up sizes, and both passes must walk the list alike. Names and the total size are checked
 * before the output is opened. The output is a ReplacingFile that takes its final place on commit,
 * which writeArchive does itself and writeArchiveFile leaves to its caller.
 */
#include "change/ArchiveWriter.h"

#include <cerrno>
#include <cstring>

#include "util/ByteWriter.h"
#include "util/Platform.h"
#include "util/ReplacingFile.h"
#include "util/TextFormat.h"

namespace vestrel {

namespace {

// The zero byte that archiveDirectory adds after each name takes the 256th.
constexpr std::size_t kMaxNameLength = 255;  // the game reads names into 256 bytes

bool isSeparator(char c) {
    return c == '/' || c == '\\';
}

// Opens each source file once while its items follow each other.
class SourceFiles {
public:
    ~SourceFiles() { close(); }
    int open(const std::string& path) {
        // A path that failed to open is remembered too and gives -1 again without another try.
        // Closing comes first because it clears the remembered path.
        if (path != path_) {
            close();
            path_ = path;
            fd_ = platform::openForReading(path);
        }
        return fd_;
    }

private:
    void close() {
        if (fd_ >= 0)
            platform::closeFile(fd_);
        fd_ = -1;
        path_.clear();
    }
    std::string path_;
    int fd_ = -1;
};

// Items i to the end of the run whose bytes lie back to back in one source
// file, so they are copied with one call (the untouched entries of an
// archive being changed).
std::size_t runEnd(const std::vector<ArchiveItem>& items, std::size_t i) {
    // Returns the index after the run. Items of one file at offsets 100 (size 10), 110 (size 5)
    // and 120 give i + 2: the first two are copied as 15 bytes, and the gap before 120 ends the
    // run. An item held in memory is a run of its own.
    std::size_t j = i + 1;
    if (items[i].sourcePath.empty())
        return j;
    std::uint64_t next = items[i].sourceOffset + items[i].size;
    while (j < items.size() && items[j].sourcePath == items[i].sourcePath &&
           items[j].sourceOffset == next) {
        next += items[j].size;
        ++j;
    }
    return j;
}

Status writeContents(const std::vector<ArchiveItem>& items, ReplacingFile& out,
                     const ArchiveProgress& progress) {
    SourceFiles sources;
    for (std::size_t i = 0; i < items.size();) {
        const ArchiveItem& item = items[i];
        // Called once for each run with its first item, so the index can jump and the last item
        // may not be reported.
        if (progress)
            progress(i, items.size(), item.name);
        std::size_t end = runEnd(items, i);
        Status s;
        if (item.sourcePath.empty()) {
            // item.size decides how much is written and must not exceed the bytes held, as the
            // directory has already promised that size.
            s = out.write(item.bytes.data(), item.size);
        } else {
            int fd = sources.open(item.sourcePath);
            if (fd < 0)
                return Status::failure(
                    formatC("cannot read %s: %s", item.sourcePath.c_str(), std::strerror(errno)));
            std::uint64_t length = 0;
            for (std::size_t k = i; k < end; ++k) length += items[k].size;
            s = out.copyRange(fd, item.sourceOffset, length);
            if (!s)
                s = Status::failure(item.sourcePath + ": " + s.message());
        }
        if (!s)
            return s;
        i = end;
    }
    return {};
}

}  // namespace

Status checkArchiveName(std::string_view name) {
    auto refuse = [name](const char* why) {
        return Status::failure("cannot store the name \"" + std::string(name) + "\": " + why);
    };
    if (name.empty())
        return refuse("it is empty");
    if (name.size() > kMaxNameLength)
        return refuse("it is longer than 255 bytes, the game's limit");
    if (name.find('\0') != std::string_view::npos)
        return refuse("it holds a zero byte");
    if (isSeparator(name.front()))
        return refuse("it starts with a separator");
    std::size_t begin = 0;
    // The bound includes name.size() so that a trailing separator is caught: for "a/" the second
    // round starts at 2 and finds an empty component. For "a/b" begin moves on to 4 and the loop
    // ends.
    while (begin <= name.size()) {
        std::size_t end = begin;
        while (end < name.size() && !isSeparator(name[end])) ++end;
        std::string_view component = name.substr(begin, end - begin);
        if (component.empty())
            return refuse("it has an empty component");
        if (component == "." || component == "..")
            return refuse("it has a \".\" or \"..\" component");
        begin = end + 1;
    }
    return {};
}

std::vector<std::uint8_t> archiveDirectory(const std::vector<ArchiveItem>& items) {
    std::vector<std::uint8_t> out;
    std::size_t total = 4;
    // 9 is the size field (4), the name length (4) and the closing zero byte, which the stored
    // length leaves out. One item named "a.txt" makes a directory of 4 + 9 + 5 = 18 bytes.
    for (const ArchiveItem& item : items) total += 9 + item.name.size();
    out.reserve(total);
    appendU32(out, std::uint32_t(items.size()));
    for (const ArchiveItem& item : items) {
        appendU32(out, item.size);
        appendU32(out, std::uint32_t(item.name.size()));
        out.insert(out.end(), item.name.begin(), item.name.end());
        out.push_back(0);
    }
    return out;
}

Status writeArchiveFile(const std::vector<ArchiveItem>& items, ReplacingFile& out,
                        const std::string& path, const ArchiveProgress& progress,
                        bool keepNames) {
    // Offsets in an archive are 32-bit: everything must lie below 4 GiB.
    std::uint64_t end = 4;
    for (const ArchiveItem& item : items) {
        // keepNames lets records of an existing archive through with names that would be refused
        // for a new one, so that they can be written back unchanged.
        if (!keepNames) {
            if (Status s = checkArchiveName(item.name); !s)
                return s;
        }
        // Summed in 64 bits so that it cannot wrap past the limit. Two items with 5-byte names and
        // sizes 10 and 20 end at 4 + 24 + 34 = 62.
        end += 9 + std::uint64_t(item.name.size()) + item.size;
    }
    if (end > 0xFFFFFFFFu || items.size() > 0xFFFFFFFFu)
        return Status::failure(path +
                               ": the archive would be larger than 4 GiB, the format's limit");

    if (Status s = out.open(path); !s)
        return s;
    std::vector<std::uint8_t> directory = archiveDirectory(items);
    Status s = out.write(directory.data(), directory.size());
    directory = {};
    if (s)
        s = writeContents(items, out, progress);
    // A half-written archive is dropped here. On success the file stays open, and the caller has
    // to commit it.
    if (!s)
        out.abandon();
    return s;
}

Status writeArchive(const std::vector<ArchiveItem>& items, const std::string& path,
                    ArchiveCommit commit, const ArchiveProgress& progress, bool keepNames,
                    const std::function<Status()>& beforeRename) {
    ReplacingFile out;
    // Returning before the commit keeps an incomplete archive from taking the place of the one at
    // path.
    if (Status s = writeArchiveFile(items, out, path, progress, keepNames); !s)
        return s;
    return out.commit(commit == ArchiveCommit::kDurable, beforeRename);
}

}  // namespace vestrel
