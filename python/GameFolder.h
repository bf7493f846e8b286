#pragma once

#include <cstdint>
#include <memory>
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
    // The folder it was listed from, and where: an entry reads its own
    // copy (a path two archives hold has an entry in each) while the
    // archives are as they were when it was listed.
    py::object folder;
    std::uint32_t index = 0;
    std::uint64_t generation = 0;
};

struct Change {
    std::string kind;  // "added", "removed", "changed"
    std::string path;
    std::string archive;
    std::uint32_t copy = 0;
    std::optional<std::uint64_t> oldSize, newSize, firstDifference;
};

// One change prepared for a commit: the archive it rewrites, and the edit
// with the bytes it puts in (owned: the edit's span points into them).
struct PendingEdit {
    std::string archive;
    ArchiveEdit edit;
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;
};

// The game folder a script opened: its archives stay mapped until a change
// rewrites one, then are opened again.
class GameFolder {
public:
    GameFolder(const std::string& folder, const std::string& names);

    const std::string& folder() const { return folder_; }
    const ArchiveSet& archives() const { return archives_; }
    // self is the Python object of this folder, which each entry keeps.
    std::vector<Entry> entries(const py::object& self) const;
    // The first entry with this path (any case, either separator), or null.
    const ArchiveEntry* find(const std::string& path) const;
    bool contains(const std::string& path) const { return find(path) != nullptr; }
    std::size_t size() const { return archives_.entries().size(); }
    // The bytes of an entry listed before; Error once the archives changed.
    py::bytes readEntry(const Entry& entry) const;
    const ArchiveEntry& listedEntry(const Entry& entry) const;
    std::string describe() const;
    const std::vector<std::string>& damaged() const { return damaged_; }

    // The first entry with this path (any case, either separator); Error when none.
    const ArchiveEntry& entry(const std::string& path) const;
    py::bytes read(const std::string& path) const;
    py::bytes read(const ArchiveEntry& found) const;
    void replace(const std::string& path, const py::handle& data, bool backup, bool raw,
                 bool resize);
    void reload();
    void add(const std::string& archive, const std::string& path, const py::handle& data,
             bool backup, const std::string& separator);
    void remove(const std::string& path, bool backup);
    std::vector<Change> diffOriginal() const;

    // The changes above, prepared (checked, converted) but not yet made; and
    // any number of them made at once: each archive rewritten once, all of
    // them or none (the change set).
    PendingEdit prepareReplace(const std::string& path, const py::handle& data, bool raw,
                               bool resize) const;
    PendingEdit prepareAdd(const std::string& archive, const std::string& path,
                           const py::handle& data, const std::string& separator) const;
    PendingEdit prepareRemove(const std::string& path) const;
    void commit(const std::vector<PendingEdit>& edits, bool backup);

private:
    void reopen();
    ArchiveEdit entryEdit(const std::string& path, ArchiveEdit::Kind kind) const;

    std::string folder_;
    ArchiveSet archives_;
    std::uint64_t generation_ = 0;  // grows each time the archives are read
    std::vector<std::string> damaged_;
};

}  // namespace vestrel::python
