#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "archive/ArchiveSet.h"
#include "archive/ArchiveTree.h"
#include "util/Status.h"

namespace vestrel {

// Writes one entry under destination. keepFolders false: the file name alone,
// flat. keepFolders true: the path with basePath cut from its front, folders
// created as needed. A name that would land outside destination (a ".."
// component, an absolute path) is refused and nothing is written. Data cut
// short by a damaged archive is still written (zeros in place of what is
// missing) and reported as a failure. bytesWritten (when given) receives the
// number of bytes that reached the file.
Status extractEntry(const ArchiveEntry& entry, const std::string& destination,
                    const std::string& basePath, bool keepFolders,
                    std::uint64_t* bytesWritten = nullptr);

// Appends the entry indices of every file in the chain of siblings that
// starts at item, descending into folders: the tree's display order, depth
// first.
void gatherEntries(const ArchiveTree& tree, TreeItem item, std::vector<std::uint32_t>& out);

// The path of item's parent as the tree shows it: the texts of the item's
// ancestors from the top down, each followed by '/'; empty at the root.
std::string basePathOf(const ArchiveTree& tree, TreeItem item);

// Told of each file before it is written.
using ExtractionProgress =
    std::function<void(std::size_t index, std::size_t count, const std::string& path)>;

struct ExtractionFailure {
    std::string path;    // the entry's archive path
    std::string reason;  // what went wrong
    // The file was written whole, with zeros in place of the held bytes'
    // missing rest: the archive holds only held of its size bytes.
    bool zeroFilled = false;
    std::uint64_t held = 0, size = 0;
};

struct ExtractionReport {
    std::size_t files = 0;    // files asked for
    std::uint64_t bytes = 0;  // bytes written
    std::vector<ExtractionFailure> failures;
    std::size_t notStarted = 0;  // files left alone because the run was cancelled
    std::size_t replaced = 0;    // written over a file that was there (and counted as written)
    std::size_t skipped = 0;     // left alone because a file was there

    // Files that reached the disk whole, damaged ones included.
    std::size_t written() const {
        return files - failures.size() - notStarted - skipped + zeroFilled();
    }
    std::size_t zeroFilled() const;
};

// What to do about a file that is there already (asked once per file).
enum class OverwriteAnswer { Replace, Skip, Cancel };
// Given the full path of a file that is there before the run wrote it.
using OverwriteCheck = std::function<OverwriteAnswer(const std::string& target)>;

// One file of an extraction run: the entry, and how its name is made under
// the destination (see extractEntry).
struct ExtractionItem {
    std::uint32_t entry = 0;
    std::string basePath;
    bool keepFolders = false;
};

// The files of several tree items in one run, in the order given: a file
// flat, a folder with its structure from that folder down. An item that lies
// below another chosen folder is written once, with that folder.
std::vector<ExtractionItem> planExtraction(const ArchiveTree& tree,
                                           std::span<const TreeItem> items);

// Writes the planned files, reporting each one before it is written. When
// cancel becomes true the run stops after the file being written; the rest
// count as not started. With overwrite, a file that was there before the run
// is written only when it answers Replace; Skip leaves it, Cancel stops the
// run there (that file and the rest count as not started). A file this run
// wrote itself (two entries of one path) is written again without asking.
ExtractionReport extractPlan(const ArchiveSet& archives, const std::vector<ExtractionItem>& plan,
                             const std::string& destination,
                             const ExtractionProgress& progress = {},
                             const std::atomic<bool>* cancel = nullptr,
                             const OverwriteCheck& overwrite = {});

// Extracts everything below a folder item, with its structure from that
// folder down, reporting each file before it is written. Used by the window's
// worker thread and the command line.
ExtractionReport extractFolder(const ArchiveSet& archives, const ArchiveTree& tree, TreeItem folder,
                               const std::string& destination,
                               const ExtractionProgress& progress = {});

}  // namespace vestrel
