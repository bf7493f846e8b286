#pragma once

#include <cstdint>
#include <functional>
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

struct ExtractionFailure {
    std::string path;    // the entry's archive path
    std::string reason;  // what went wrong
};

struct ExtractionReport {
    std::size_t files = 0;    // files attempted
    std::uint64_t bytes = 0;  // bytes written
    std::vector<ExtractionFailure> failures;
};

// Extracts everything below a folder item, with its structure from that
// folder down, reporting each file before it is written. Used by the window's
// worker thread and the command line.
using ExtractionProgress =
    std::function<void(std::size_t index, std::size_t count, const std::string& path)>;
ExtractionReport extractFolder(const ArchiveSet& archives, const ArchiveTree& tree, TreeItem folder,
                               const std::string& destination,
                               const ExtractionProgress& progress = {});

}  // namespace vestrel
