#pragma once

#include <QObject>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "app/MessageLoop.h"
#include "archive/ArchiveTree.h"
#include "archive/ui/TreeViewState.h"

class QLabel;
class QLineEdit;
class QTreeView;
class QVBoxLayout;

namespace vestrel {

class Dialog;

// The files that match a filter text, as a tree of their own; or, when every
// file matches and the whole tree of the entries is given, that tree (the
// same items in the same order), which then must outlive this.
struct FilteredTree {
    ArchiveTree tree;
    std::size_t matched = 0;
    const ArchiveTree* whole = nullptr;
    const ArchiveTree& shown() const { return whole ? *whole : tree; }
};
FilteredTree filterTree(const std::vector<ArchiveEntry>& entries, const std::string& text,
                        const std::atomic<bool>* stop = nullptr,
                        const ArchiveTree* whole = nullptr);

// The filter field above the archive tree and the line under it that says
// "N of M files". While the field holds text the tree view shows only the
// matching files with their folders, expanded; emptying the field brings the
// whole tree back as it was. The search runs on a worker thread, so typing
// never waits for it; the newest text wins.
class TreeFilter : public QObject {
public:
    TreeFilter(Dialog& dialog, int treeId, QVBoxLayout* place);
    ~TreeFilter() override;

    // The archives are about to change: the worker stops using them, and the
    // view goes back to the full tree. Then showTree(full) shows the new
    // one, filtered again when the field holds text.
    void suspend();
    void showTree(const ArchiveSet& archives, const ArchiveTree& full);
    // The folder is about to be read again: the next suspend keeps the
    // view's open folders and selection by path (and, while filtering, those
    // of the full tree from before), and the next tree shown gets them back.
    void carryViewState() { carry_ = true; }

    // The tree the view shows: the filtered one while the field holds text.
    const ArchiveTree& shownTree(const ArchiveTree& full) const;
    bool active() const { return shown_ != nullptr; }
    std::size_t matched() const { return shown_ ? shown_->matched : 0; }

    QLineEdit* field() const { return field_; }
    void focusField();
    // Escape in the field while it holds text clears it (true: taken).
    bool preTranslateMessage(const LoopMessage& message);

    // True once the result for the field's current text is shown.
    bool settled() const { return shownGeneration_ == generation_; }

    // Called on the worker, with no lock held, each time a search is over
    // and its result sent to the window (or dropped as out of date): a test
    // holds the worker there to let keys arrive before the result does.
    void setAfterSearch(std::function<void()> hook);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Request {
        std::string text;
        std::uint64_t generation = 0;
    };

    void onTextChanged();
    void submit();
    void workerLoop();
    void showResult(std::uint64_t generation, std::shared_ptr<FilteredTree> result);
    void showFull();
    void showCount(const QString& text);
    void hideCount();
    QTreeView* view() const;

    Dialog& dialog_;
    int treeId_;
    QLineEdit* field_ = nullptr;  // owned by the window, as is the filter
    QLabel* count_ = nullptr;
    int countHeight_ = 0;  // what the count took from the tree's least height
    const ArchiveSet* archives_ = nullptr;
    const ArchiveTree* full_ = nullptr;
    std::shared_ptr<FilteredTree> shown_;
    std::uint64_t generation_ = 0, shownGeneration_ = 0;
    // The full tree's state when filtering began, brought back after it.
    std::vector<TreeItem> expandedBefore_;
    TreeItem selectedBefore_ = kNoItem;
    // What carryViewState keeps across a suspend: the view's own state, and
    // the full tree's from before filtering.
    bool carry_ = false;
    std::optional<TreeViewState> carriedView_, carriedFull_;

    std::mutex lock_;
    std::condition_variable wake_;
    std::optional<Request> next_;
    bool busy_ = false, quit_ = false;
    std::function<void()> afterSearch_;
    std::atomic<bool> cancel_{false};
    std::thread worker_;
};

}  // namespace vestrel
