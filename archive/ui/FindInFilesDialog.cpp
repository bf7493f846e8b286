/*
 * Searches archive entries for a pattern on a worker thread and lists the matches as they come in.
 * find() compiles the pattern, picks the entries and starts work(), which adds a file's matches to
 * pending_ under lock_ and queues take() on the window's thread. take() moves them into listed_
 * and the list widget, and showCount() words the tally. A search carries a generation number, so a
 * queued take() left over from an ended search does nothing. The worker reads the archives without
 * a lock, so suspend() has to run before they close.
 */
#include "archive/ui/FindInFilesDialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "util/TextFormat.h"

namespace vestrel {

namespace {

// Holds the row's index into listed_, which activate() uses to get from a list item back to its
// match.
constexpr int kMatchRole = Qt::UserRole;

// "path:12:text" for a line, "path:0x1a2b:4d 5a" for bytes, as vestrel-cli
// grep prints them.
QString matchText(const std::string& path, const ContentMatch& m) {
    std::string text = path + ':';
    text += m.inText ? formatC("%llu", static_cast<unsigned long long>(m.line))
                     : formatC("0x%llx", static_cast<unsigned long long>(m.offset));
    text += ':';
    text += m.context;
    return QString::fromStdString(text);
}

// Picks the noun by number: 1 gives "1 match", 0 and 2 give "0 matches" and "2 matches".
std::string counted(std::size_t n, const char* one, const char* many) {
    return formatC("%zu %s", n, n == 1 ? one : many);
}

}  // namespace

// Qt::Window makes this a window of its own although it has an owner.
FindInFilesDialog::FindInFilesDialog(QWidget* owner) : QWidget(owner, Qt::Window) {
    setWindowTitle(QStringLiteral("Find in files"));
    resize(720, 480);
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    field_ = new QLineEdit(this);
    field_->setPlaceholderText(QStringLiteral("Text to find in the files the tree shows"));
    find_ = new QPushButton(QStringLiteral("&Find"), this);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setEnabled(false);
    for (QPushButton* b : {find_, cancel_}) b->setAutoDefault(false);
    row->addWidget(field_, 1);
    row->addWidget(find_);
    row->addWidget(cancel_);
    layout->addLayout(row);
    auto* options = new QHBoxLayout;
    regex_ = new QCheckBox(QStringLiteral("&Regular expression"), this);
    ignoreCase_ = new QCheckBox(QStringLiteral("&Ignore case"), this);
    options->addWidget(regex_);
    options->addWidget(ignoreCase_);
    options->addStretch();
    layout->addLayout(options);
    auto* countRow = new QHBoxLayout;
    count_ = new QLabel(this);
    count_->setTextFormat(Qt::PlainText);
    count_->setWordWrap(true);
    everyFile_ = new QPushButton(QStringLiteral("Search &every file"), this);
    everyFile_->setAutoDefault(false);
    everyFile_->setToolTip(
        QStringLiteral("Search all the archives' files, not only those the "
                       "tree's filter shows"));
    everyFile_->hide();
    countRow->addWidget(count_, 1);
    countRow->addWidget(everyFile_);
    layout->addLayout(countRow);
    list_ = new QListWidget(this);
    list_->setUniformItemSizes(true);  // many thousands of rows stay quick
    QFont mono = list_->font();
    mono.setFamily(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::TypeWriter);
    list_->setFont(mono);
    layout->addWidget(list_, 1);

    QObject::connect(field_, &QLineEdit::returnPressed, this, [this] { find(); });
    // The lambda drops the bool that clicked carries; connected straight to find(), it would
    // arrive as every.
    QObject::connect(find_, &QPushButton::clicked, this, [this] { find(); });
    QObject::connect(everyFile_, &QPushButton::clicked, this, [this] { find(true); });
    // Down in the pattern field goes on to the matches.
    field_->installEventFilter(this);
    QObject::connect(cancel_, &QPushButton::clicked, this, [this] { stop(); });
    QObject::connect(list_, &QListWidget::itemActivated, this,
                     [this](QListWidgetItem* item) { activate(item); });
}

FindInFilesDialog::~FindInFilesDialog() {
    stop();
}

// Keeps a pointer to archives, not a copy, so the set must outlive its use here, up to suspend().
// Matches from an earlier search stay listed.
void FindInFilesDialog::open(const ArchiveSet& archives) {
    archives_ = &archives;
    show();
    raise();
    activateWindow();
    field_->setFocus();
    field_->selectAll();
}

void FindInFilesDialog::suspend() {
    stop();
    ++generation_;  // what the old search posted is dropped
    // The rows hold indices into listed_, so the two are emptied together.
    list_->clear();
    listed_.clear();
    count_->clear();
    // Cleared last: stop() above may still list the worker's final matches, and take() needs
    // archives_ for their paths.
    archives_ = nullptr;
}

// Escape works in two steps: while a search runs it only stops it, and the next press closes the
// window.
void FindInFilesDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        if (running())
            stop();
        else
            close();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool FindInFilesDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == field_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down && list_->count() > 0) {
        list_->setFocus(Qt::TabFocusReason);
        // An earlier selection is kept; the first row is chosen only when there is none.
        if (list_->currentRow() < 0)
            list_->setCurrentRow(0);
        list_->scrollToItem(list_->currentItem());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Ends the search and lists what it had found. It must run on the window's thread and without
// lock_ held, since take() locks it. The join cannot wait on this thread in turn, because the
// worker's calls to the window are queued, not blocking. With no worker it returns at once and
// leaves the count text alone.
void FindInFilesDialog::stop() {
    if (!worker_.joinable())
        return;
    // The worker looks at this before each file and at each match, so the join may wait for the
    // file in hand.
    stop_ = true;
    worker_.join();
    cancelled_ = true;
    // The generation is still the current one here, so this call is accepted; the increment after
    // it turns away the calls still in the queue.
    take(generation_, true);
    // What the worker posted before it stopped is in the list already.
    ++generation_;
}

// Starts a new search in place of the last one. The old worker is joined first, so nothing else
// writes the shared fields while they are reset.
void FindInFilesDialog::find(bool every) {
    stop();
    ++generation_;
    list_->clear();
    listed_.clear();
    {
        std::lock_guard<std::mutex> hold(lock_);
        pending_.clear();
        troubles_.clear();
        searchedFiles_ = 0;
    }
    filesWithMatches_ = filesSearched_ = 0;
    cancelled_ = false;
    trouble_.clear();
    SearchPattern pattern{field_->text().toStdString(), regex_->isChecked(),
                          ignoreCase_->isChecked()};
    ContentSearch search;
    // Compiled before any thread starts: a bad or empty pattern shows its message where the count
    // goes and leaves no search running.
    if (Status compiled = search.compile(pattern); !compiled) {
        count_->setText(QString::fromStdString(
            (pattern.regex ? "Bad regular expression: " : "Nothing to find: ") +
            compiled.message()));
        return;
    }
    // An empty narrowedBy_ stands for a search of all files, whether that was asked for or the
    // tree has no filter; showCount() reads it the same way.
    narrowedBy_ = every || !treeFilter ? std::string() : treeFilter();
    allFiles_ = archives_ ? archives_->entries().size() : 0;
    std::vector<std::uint32_t> entries;
    // Without archives the entry list stays empty, and the worker ends at once without touching
    // archives_.
    if (archives_ && narrowedBy_.empty()) {
        entries.resize(allFiles_);
        for (std::size_t i = 0; i < entries.size(); ++i) entries[i] = std::uint32_t(i);
    } else if (archives_ && shownEntries) {
        entries = shownEntries();
    }
    filesToSearch_ = entries.size();
    // The last stop() left this true, so it has to be cleared before the new thread starts or the
    // worker would quit at its first file.
    stop_ = false;
    cancel_->setEnabled(true);
    showCount(false);
    // A copy for the worker: generation_ itself is not atomic and belongs to the window's thread.
    const std::uint64_t generation = generation_;
    // The archives stay open until suspend() has joined the worker.
    worker_ = std::thread(
        [this, search = std::move(search), entries = std::move(entries), generation]() mutable {
            work(std::move(search), std::move(entries), generation);
        });
}

// Runs on the worker thread; it reaches the window through queued calls
// only, and those go nowhere once the window is gone.
void FindInFilesDialog::work(ContentSearch search, std::vector<std::uint32_t> entries,
                             std::uint64_t generation) {
    std::size_t found = 0;
    for (std::uint32_t index : entries) {
        if (stop_)
            break;
        const ArchiveEntry& entry = archives_->entries()[index];
        // One file's matches are gathered without the lock, which is then taken once per file.
        // They reach the list together, and take() relies on that when it counts files.
        std::vector<FoundMatch> batch;
        const Status searched = search.searchFile(entry.path, ArchiveSet::entryBytes(entry),
                                                  [&](const ContentMatch& m) {
                                                      batch.push_back({index, m});
                                                      // The match is stored before the test, so match
                                                      // 10000 is kept and ends the search: the list holds
                                                      // kMostListed at most.
                                                      return ++found < kMostListed && !stop_;
                                                  });
        {
            std::lock_guard<std::mutex> hold(lock_);
            pending_.insert(pending_.end(), std::make_move_iterator(batch.begin()),
                            std::make_move_iterator(batch.end()));
            ++searchedFiles_;
            if (!searched)
                troubles_.push_back(entry.path);
        }
        // Moving the elements out left batch its size, so this still tells whether the file had
        // matches. A file without any posts nothing, and its count shows with the next take().
        if (!batch.empty())
            QMetaObject::invokeMethod(
                this, [this, generation] { take(generation, false); }, Qt::QueuedConnection);
        if (found >= kMostListed)
            break;
    }
    // Posted however the loop ended, and after the batches, so the call that joins the worker
    // comes last.
    QMetaObject::invokeMethod(
        this, [this, generation] { take(generation, true); }, Qt::QueuedConnection);
}

void FindInFilesDialog::take(std::uint64_t generation, bool finished) {
    if (generation != generation_)
        return;
    std::vector<FoundMatch> taken;
    {
        std::lock_guard<std::mutex> hold(lock_);
        // The swap keeps the lock short; the list items are built after it is released.
        taken.swap(pending_);
        filesSearched_ = searchedFiles_;
        // troubles_ grows over the whole search, so the sentence is made anew with the full count
        // each time.
        if (!troubles_.empty())
            trouble_ = formatC("; the regular expression gave up on %s (first: %s)",
                               counted(troubles_.size(), "file", "files").c_str(),
                               troubles_.front().c_str());
    }
    for (FoundMatch& f : taken) {
        // A file's matches lie next to each other, so a change of entry means a new file: entries
        // 3, 3, 7 count as two files.
        if (listed_.empty() || listed_.back().entry != f.entry)
            ++filesWithMatches_;
        auto* item =
            new QListWidgetItem(matchText(archives_->entries()[f.entry].path, f.match), list_);
        // The index the match gets from the push_back below, so it has to be read before that.
        item->setData(kMatchRole, qulonglong(listed_.size()));
        listed_.push_back(std::move(f));
    }
    if (list_->currentRow() < 0 && list_->count() > 0)
        list_->setCurrentRow(0);
    if (finished && worker_.joinable())
        worker_.join();  // it has posted this and is ending
    showCount(finished);
}

// Words the state of the search, for instance "Searching: 3 matches in 2 files (5 of 40 files
// searched)". Once finished, reaching the limit is told before a cancel.
void FindInFilesDialog::showCount(bool finished) {
    if (finished)
        cancel_->setEnabled(false);
    std::string text = counted(listed_.size(), "match", "matches") + " in " +
                       counted(filesWithMatches_, "file", "files");
    if (!finished)
        text = "Searching: " + text +
               formatC(" (%zu of %zu files searched)", filesSearched_, filesToSearch_);
    else if (listed_.size() >= kMostListed)
        text = "Stopped at " + text;
    else if (cancelled_)
        text = "Cancelled: " + text +
               formatC(" (%zu of %zu files searched)", filesSearched_, filesToSearch_);
    // A search the tree's filter kept to says so, with the way to all files.
    if (!narrowedBy_.empty())
        text += formatC(" (searched %zu of %zu files: the tree's filter '%s')", filesToSearch_,
                        allFiles_, narrowedBy_.c_str());
    everyFile_->setVisible(!narrowedBy_.empty());
    count_->setText(QString::fromStdString(text + trouble_));
}

void FindInFilesDialog::activate(QListWidgetItem* item) {
    const std::size_t at = item->data(kMatchRole).toULongLong();
    if (at < listed_.size() && openMatch)
        openMatch(listed_[at]);
}

std::string FindInFilesDialog::countText() const {
    return count_->text().toStdString();
}

}  // namespace vestrel
