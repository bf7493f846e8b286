#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "archive/ArchiveSet.h"
#include "change/ArchiveEdit.h"
#include "python/Binding.h"

namespace vestrel::python {

struct Entry {
    std::string path;
    std::uint32_t size = 0;
    std::string archive;  // file name only
};

struct Change {
    std::string kind;  // "added", "removed", "changed"
    std::string path;
    std::string archive;
    std::uint32_t copy = 0;
    std::optional<std::uint64_t> oldSize, newSize, firstDifference;
};

// The game folder a script opened: its archives stay mapped until a change
// rewrites one, then are opened again.
class GameFolder {
public:
    GameFolder(const std::string& folder, const std::string& names);

    const std::string& folder() const { return folder_; }
    const ArchiveSet& archives() const { return archives_; }
    std::vector<Entry> entries() const;
    const std::vector<std::string>& damaged() const { return damaged_; }

    // The first entry with this path (any case, either separator); Error when none.
    const ArchiveEntry& entry(const std::string& path) const;
    py::bytes read(const std::string& path) const;
    void replace(const std::string& path, const py::handle& data, bool backup, bool raw,
                 bool resize);
    void reload();
    void add(const std::string& archive, const std::string& path, const py::handle& data,
             bool backup, const std::string& separator);
    void remove(const std::string& path, bool backup);
    std::vector<Change> diffOriginal() const;

private:
    void reopen();
    ArchiveEdit entryEdit(const std::string& path, ArchiveEdit::Kind kind) const;
    void edit(std::string archive, const ArchiveEdit& change, bool backup);

    std::string folder_;
    ArchiveSet archives_;
    std::vector<std::string> damaged_;
};

}  // namespace vestrel::python
