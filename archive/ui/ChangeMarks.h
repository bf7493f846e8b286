#pragma once

#include <QObject>
#include <QPixmap>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "archive/ArchiveTree.h"
#include "change/ArchiveChanges.h"

class QLabel;

namespace vestrel {

class Dialog;
class ElidedLabel;

// What the tree shows of one entry against its archive's original.
enum class EntryMark : std::uint8_t { kNone, kAdded, kChanged };

// The marks of one comparison: each entry's mark by its index, the folders
// (paths as the tree shows them) that hold a marked entry, and the counts.
struct ChangeSummary {
    std::vector<EntryMark> entries;
    std::unordered_set<std::string> folders;
    std::size_t changed = 0, added = 0, removed = 0;
    std::size_t originals = 0;         // archives that have an original
    std::vector<std::string> damaged;  // archives not read whole, with the reason

    static ChangeSummary of(const ArchiveComparison& comparison, std::size_t originals,
                            std::size_t entryCount);
    EntryMark mark(std::uint32_t entry) const {
        return entry < entries.size() ? entries[entry] : EntryMark::kNone;
    }
};

// "3 files changed, 1 added against the originals".
std::string changeCountText(const ChangeSummary& summary);

// View > "Changes against the original": while on, the tree's added and
// changed entries (and the folders that hold them) are drawn in a colour of
// their own with a mark over their picture and say so in their tip, and the
// status bar counts them. The comparison with each archive's .orig runs on
// a worker thread; the marks come when it ends. The archives must stay open
// while it runs: suspend() before they close, show() once they are open.
class ChangeMarks : public QObject {
public:
    ChangeMarks(Dialog& dialog, int treeId, int commandId);
    ~ChangeMarks() override;

    bool shown() const { return shown_; }
    // Turns the marks on (comparing the archives) or off.
    void setShown(bool shown, const ArchiveSet& archives);
    // The archives are about to close: the comparison stops using them.
    void suspend();
    // The archives are open again: compared again while the marks are on.
    void show(const ArchiveSet& archives);

    // The mark of an entry by its index; none while off or comparing.
    EntryMark mark(std::int32_t entry) const;
    // True once the comparison for the archives shown is over.
    bool settled() const { return !running_; }
    std::string countText() const;

private:
    void start(const ArchiveSet& archives);
    void finish(std::uint64_t generation, std::shared_ptr<ChangeSummary> summary);
    void clear();
    void repaint();
    void installMarks(bool on);
    QPixmap marked(std::uint8_t image, EntryMark mark, const QPixmap& picture) const;

    Dialog& dialog_;
    int treeId_, commandId_;
    ElidedLabel* count_ = nullptr;
    bool shown_ = false, running_ = false;
    std::uint64_t generation_ = 0;
    std::shared_ptr<const ChangeSummary> summary_;
    std::thread worker_;
    mutable std::map<std::pair<std::uint8_t, EntryMark>, QPixmap> pictures_;
};

}  // namespace vestrel
