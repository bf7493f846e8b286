#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archive/ArchiveSet.h"

namespace vestrel {

// One thing wrong in a game folder: an archive that cannot be read whole, or
// an entry its reader refuses.
struct CheckProblem {
    std::string archive;      // the archive's path
    std::string path;         // the entry's path as the tree shows it; empty for the archive
    std::int64_t entry = -1;  // the entry's index in the set; -1 for the archive
    std::string reason;
};

struct CheckReport {
    std::size_t archives = 0;
    std::size_t entries = 0;
    std::vector<CheckProblem> problems;  // archive by archive, entries in index order
    bool ok() const { return problems.empty(); }
};

// Reads every archive of the set and every entry through the reader the
// viewer would use: an archive's directory and whether its files' contents
// are all there, a .tri through the model loader, a .dds through the texture
// reader with the decoder's check that its pixels are all there, and every
// mipmap level it declares. Other files
// (text, sound, anything shown as hex) only need their bytes. Entries are
// read by jobs threads side by side.
CheckReport checkArchives(const ArchiveSet& archives, unsigned jobs = 1);

}  // namespace vestrel
