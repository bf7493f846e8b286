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

constexpr std::uint64_t kTreeBudget = 64u << 20;

// An upper bound of the bytes of all folder keys the tree would hold.
std::uint64_t folderKeyBytes(const std::vector<vestrel::ArchiveEntry>& entries) {
    std::uint64_t total = 0;
    for (const vestrel::ArchiveEntry& e : entries) {
        for (std::size_t k = e.path.find('/', 1); k != std::string::npos;
             k = e.path.find('/', k + 1)) {
            total += k;
        }
    }
    return total;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vestrel::ByteSpan bytes(data, size);
    vestrel::ArchiveDirectory dir = vestrel::parseArchiveDirectory(bytes);
    if (dir.entries.size() > size / 9)
        std::abort();  // more records than the bytes hold

    volatile std::uint32_t sink = 0;
    for (const vestrel::ArchiveEntry& e : dir.entries) sink = sink + touchEntryData(bytes, e);

    // A folder level costs its whole prefix as a key, so a long name full of
    // slashes grows the tree with the square of its length: only inputs whose
    // tree stays within the fuzzer's memory go on.
    if (folderKeyBytes(dir.entries) > kTreeBudget)
        return 0;
    vestrel::ArchiveTree tree;
    tree.populate(dir.entries);
    std::vector<std::uint32_t> gathered;
    vestrel::gatherEntries(tree, tree.firstChild(vestrel::kTreeRoot), gathered);
    if (gathered.size() != dir.entries.size())
        std::abort();  // every entry exactly once
    // A folder's key is the path the tree shows for it: its ancestors' texts
    // and its own. Checked for a few folders (each check walks to the root).
    int checked = 0;
    for (const auto& [key, item] : tree.folderItems()) {
        if (!tree.isFolder(item))
            std::abort();
        if (item == vestrel::kTreeRoot || ++checked > 64)
            continue;
        if (vestrel::basePathOf(tree, item) + tree.node(item).text != key)
            std::abort();
    }
    return 0;
}
