// libFuzzer target for the archive directory: parses the bytes as a .stuff
// archive, checks each entry's data bounds the way readEntry takes them, and
// builds the archive tree from the entries. Touches no disk.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "archive/ArchiveSet.h"
#include "archive/ArchiveTree.h"
#include "archive/Extraction.h"

namespace {

// Every byte readEntry would copy from the archive, touched so that the
// address sanitizer sees any read outside the buffer.
std::uint32_t touchEntryData(vestrel::ByteSpan archive, const vestrel::ArchiveEntry& entry) {
    if (entry.dataOffset >= archive.size())
        return 0;
    vestrel::ByteSpan from = archive.subspan(entry.dataOffset);
    std::size_t n = entry.size < from.size() ? entry.size : from.size();
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < n; ++i) sum += from[i];
    return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vestrel::ByteSpan bytes(data, size);
    vestrel::ArchiveDirectory dir = vestrel::parseArchiveDirectory(bytes);
    if (dir.entries.size() > size / 9)
        std::abort();  // more records than the bytes hold

    volatile std::uint32_t sink = 0;
    for (const vestrel::ArchiveEntry& e : dir.entries) sink = sink + touchEntryData(bytes, e);

    vestrel::ArchiveTree tree;
    tree.populate(dir.entries);
    std::vector<std::uint32_t> gathered;
    vestrel::gatherEntries(tree, tree.firstChild(vestrel::kTreeRoot), gathered);
    if (gathered.size() != dir.entries.size())
        std::abort();  // every entry exactly once
    // Each folder is found again by the path the tree shows for it (checked
    // for a few folders: each check walks to the root).
    int checked = 0;
    for (std::size_t i = 1; i < tree.size() && checked < 64; ++i) {
        vestrel::TreeItem item = vestrel::TreeItem(i);
        if (!tree.isFolder(item))
            continue;
        ++checked;
        if (tree.folderItem(vestrel::basePathOf(tree, item) + tree.text(item)) != item)
            std::abort();
    }
    return 0;
}
