#include "archive/ui/TreeFilter.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

#include "app/Dialog.h"
#include "app/TreeModel.h"
#include "archive/ui/ArchiveTreeSource.h"
#include "search/EntryFilter.h"

namespace vestrel {

namespace {

// Opening every folder costs the view time for each row it then shows; past
// this many files the folders of a filtered tree stay closed (no one reads
// that many rows, and the window stays responsive: type more to narrow it).
constexpr std::size_t kExpandAllLimit = 5000;

}  // namespace

FilteredTree filterTree(const std::vector<ArchiveEntry>& entries, const std::string& text,
                        const std::atomic<bool>* stop, const ArchiveTree* whole) {
    FilteredTree result;
    std::vector<std::uint32_t> found = filterEntries(entries, EntryFilter(text), stop);
    result.matched = found.size();
    if (stop && *stop)
        return result;
    if (whole && found.size() == entries.size()) {
        result.whole = whole;  // every file: the tree is already built
    } else if (whole) {
        result.tree.populate(*whole, found);  // cut from it, already in order
    } else {
        result.tree.populate(entries, found);
    }
    return result;
}

TreeFilter::TreeFilter(Dialog& dialog, int treeId, QVBoxLayout* place)
    : QObject(dialog.window()), dialog_(dialog), treeId_(treeId) {
    field_ = new QLineEdit;
    field_->setPlaceholderText(QStringLiteral("Filter: ship, *.dds"));
    field_->setClearButtonEnabled(true);
    field_->setFocusPolicy(Qt::StrongFocus);
    count_ = new QLabel;
    count_->setTextFormat(Qt::PlainText);
    count_->hide();
    place->addWidget(field_);
    place->addWidget(count_);
    connect(field_, &QLineEdit::textChanged, this, [this] { onTextChanged(); });
    field_->installEventFilter(this);
    worker_ = std::thread([this] { workerLoop(); });
}

// Down in the field goes on into the tree, to its selected row or its first.
bool TreeFilter::eventFilter(QObject* watched, QEvent* event) {
    if (watched != field_ || event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    QTreeView* tree = view();
    if (key->key() != Qt::Key_Down || key->modifiers() != Qt::NoModifier || !tree ||
        !tree->model() || tree->model()->rowCount() == 0)
        return QObject::eventFilter(watched, event);
    if (!tree->currentIndex().isValid())
        tree->setCurrentIndex(tree->model()->index(0, 0));
    tree->scrollTo(tree->currentIndex());
    tree->setFocus(Qt::TabFocusReason);
    return true;
}

TreeFilter::~TreeFilter() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        quit_ = true;
        cancel_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

void TreeFilter::focusField() {
    if (!field_)
        return;
    field_->setFocus(Qt::ShortcutFocusReason);
    field_->selectAll();
}

bool TreeFilter::preTranslateMessage(const LoopMessage& message) {
    if (!field_ || message.target != field_ || message.event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(message.event);
    if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier ||
        field_->text().isEmpty())
        return false;
    field_->clear();
    return true;
}

const ArchiveTree& TreeFilter::shownTree(const ArchiveTree& full) const {
    return shown_ ? shown_->shown() : full;
}

QTreeView* TreeFilter::view() const {
    return qobject_cast<QTreeView*>(dialog_.control(treeId_));
}

void TreeFilter::suspend() {
    if (carry_ && archives_ && full_) {
        carriedView_ = saveTreeView(dialog_, treeId_, shownTree(*full_), *archives_);
        if (shown_) {
            carriedFull_ = describeTreeItems(*full_, *archives_, expandedBefore_,
                                             std::vector<TreeItem>{selectedBefore_});
        }
    }
    carry_ = false;
    std::unique_lock<std::mutex> hold(lock_);
    next_.reset();
    cancel_ = true;
    wake_.wait(hold, [this] { return !busy_; });
    hold.unlock();
    ++generation_;  // a result already on its way is for the old archives
    dialog_.setTreeSource(treeId_, nullptr);
    shown_.reset();
    expandedBefore_.clear();
    selectedBefore_ = kNoItem;
    archives_ = nullptr;
    full_ = nullptr;
}

void TreeFilter::showTree(const ArchiveSet& archives, const ArchiveTree& full) {
    archives_ = &archives;
    full_ = &full;
    if (field_ && !field_->text().isEmpty()) {
        submit();
        return;
    }
    if (carriedView_)
        restoreTreeView(dialog_, treeId_, full, archives, *carriedView_);
    carriedView_.reset();
    carriedFull_.reset();
}

void TreeFilter::onTextChanged() {
    if (!field_->text().isEmpty()) {
        submit();
        return;
    }
    {
        std::lock_guard<std::mutex> hold(lock_);
        next_.reset();
        cancel_ = true;
    }
    shownGeneration_ = ++generation_;
    showFull();
}

void TreeFilter::submit() {
    ++generation_;
    if (!archives_)
        return;
    {
        std::lock_guard<std::mutex> hold(lock_);
        next_ = Request{field_->text().toStdString(), generation_};
        cancel_ = true;  // the search under way is for an older text
    }
    wake_.notify_all();
}

void TreeFilter::workerLoop() {
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
        wake_.wait(hold, [this] { return quit_ || next_; });
        if (quit_)
            return;
        Request request = std::move(*next_);
        next_.reset();
        cancel_ = false;
        busy_ = true;
        const ArchiveSet* archives = archives_;
        const ArchiveTree* full = full_;
        hold.unlock();
        auto result = std::make_shared<FilteredTree>(
            filterTree(archives->entries(), request.text, &cancel_, full));
        hold.lock();
        busy_ = false;
        wake_.notify_all();
        if (!cancel_) {
            QMetaObject::invokeMethod(
                this, [this, g = request.generation, result] { showResult(g, result); },
                Qt::QueuedConnection);
        }
        if (afterSearch_) {
            const std::function<void()> hook = afterSearch_;
            hold.unlock();
            hook();
            hold.lock();
        }
    }
}

void TreeFilter::setAfterSearch(std::function<void()> hook) {
    std::lock_guard<std::mutex> hold(lock_);
    afterSearch_ = std::move(hook);
}

void TreeFilter::showResult(std::uint64_t generation, std::shared_ptr<FilteredTree> result) {
    if (generation != generation_ || !archives_)
        return;
    QTreeView* tree = view();
    if (!shown_ && full_ && carriedFull_) {
        // The full tree read again while filtering: its state from before.
        std::vector<TreeItem> selected;
        locateTreeItems(*full_, *archives_, *carriedFull_, expandedBefore_, selected);
        selectedBefore_ = selected.empty() ? kNoItem : selected.front();
        carriedFull_.reset();
    } else if (!shown_ && tree && full_) {
        // Leaving the full tree: keep which folders were open and what was selected.
        expandedBefore_.clear();
        for (TreeItem i = 1; std::size_t(i) < full_->size(); ++i) {
            if (full_->isFolder(i) && dialog_.isTreeItemExpanded(treeId_, i))
                expandedBefore_.push_back(i);
        }
        selectedBefore_ = dialog_.treeSelection(treeId_);
    }
    std::shared_ptr<FilteredTree> old = std::move(shown_);
    shown_ = std::move(result);
    // When every file matches, the view may already show that tree: it is
    // not set again, so it keeps the folders opened or closed meanwhile (a
    // small tree is opened once, by the first key).
    const bool showing =
        tree && shown_->whole && shownArchiveTree(dialog_, treeId_) == shown_->whole;
    if (!showing)
        dialog_.setTreeSource(treeId_, &shown_->shown());
    const bool opened = showing && old;
    old.reset();
    if (tree && !opened && shown_->matched <= kExpandAllLimit)
        tree->expandAll();
    if (carriedView_) {
        restoreTreeView(dialog_, treeId_, shown_->tree, *archives_, *carriedView_);
        carriedView_.reset();
    }
    shownGeneration_ = generation;
    showCount(QStringLiteral("%1 of %2 files")
                  .arg(qulonglong(shown_->matched))
                  .arg(qulonglong(archives_->entries().size())));
}

// The count takes its line from the tree, so the window keeps its size: at
// its smallest it would otherwise grow, and resize the preview, which is slow
// to draw again.
void TreeFilter::showCount(const QString& text) {
    count_->setText(text);
    if (!count_->isHidden())
        return;
    if (QTreeView* tree = view()) {
        countHeight_ = std::min(count_->sizeHint().height(), tree->minimumHeight());
        tree->setMinimumHeight(tree->minimumHeight() - countHeight_);
    }
    count_->show();
}

void TreeFilter::hideCount() {
    if (count_->isHidden())
        return;
    count_->hide();
    if (QTreeView* tree = view())
        tree->setMinimumHeight(tree->minimumHeight() + countHeight_);
    countHeight_ = 0;
}

// Back to the whole tree as it was before filtering: the same folders open,
// and the file selected in the filtered tree (or else the earlier selection)
// selected.
void TreeFilter::showFull() {
    hideCount();
    if (!shown_ || !full_)
        return;
    TreeItem selected = dialog_.treeSelection(treeId_);
    std::uint32_t selectedData = selected != kNoItem ? shown_->shown().node(selected).data : 0;
    dialog_.setTreeSource(treeId_, full_);
    shown_.reset();
    QTreeView* tree = view();
    if (tree) {
        auto& model = static_cast<TreeModel&>(*tree->model());
        for (TreeItem i : expandedBefore_) tree->expand(model.indexOf(i));
    }
    TreeItem select = selectedBefore_;
    if (selectedData != 0) {
        for (TreeItem i = 1; std::size_t(i) < full_->size(); ++i) {
            if (full_->node(i).data == selectedData) {
                select = i;
                break;
            }
        }
    }
    if (select != kNoItem)
        dialog_.selectTreeItem(treeId_, select);
    expandedBefore_.clear();
    selectedBefore_ = kNoItem;
}

}  // namespace vestrel
