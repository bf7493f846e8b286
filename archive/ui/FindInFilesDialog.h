#pragma once

#include <QWidget>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "archive/ArchiveSet.h"
#include "search/ContentSearch.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace vestrel {

// One match as the list holds it: the entry it is in and where.
struct FoundMatch {
    std::uint32_t entry = 0;
    ContentMatch match;
};

// Edit > "Find in files...": a pattern (a literal, or a regular expression),
// Ignore case, and the list of matches in the files the tree shows, filled
// on a worker thread as they are found, under a count. Cancel stops the
// search; Enter or a double-click on a match opens it in the viewer. The
// list stops at kMostListed matches.
class FindInFilesDialog : public QWidget {
public:
    explicit FindInFilesDialog(QWidget* owner);
    ~FindInFilesDialog() override;

    // The files to search (entry indices, ascending) when Find is pressed.
    std::function<std::vector<std::uint32_t>()> shownEntries;
    // The tree's filter text while it narrows the tree (empty when not): the
    // count says the search was narrowed, and "Search every file" is offered.
    std::function<std::string()> treeFilter;
    // Opens a match that was activated.
    std::function<void(const FoundMatch&)> openMatch;

    // Shows the window with the keyboard in the pattern field.
    void open(const ArchiveSet& archives);
    // The archives are about to close: the search stops and the list empties.
    void suspend();

    // What the window shows, for tests.
    QLineEdit* field() const { return field_; }
    QListWidget* list() const { return list_; }
    QCheckBox* regexBox() const { return regex_; }
    QCheckBox* ignoreCaseBox() const { return ignoreCase_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* everyFileButton() const { return everyFile_; }
    std::string countText() const;
    bool running() const { return worker_.joinable(); }

    static constexpr std::size_t kMostListed = 10000;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // every: all the archives' files, whatever the tree's filter shows.
    void find(bool every = false);
    void stop();
    void work(ContentSearch search, std::vector<std::uint32_t> entries, std::uint64_t generation);
    // On the window's thread: takes what the worker found so far.
    void take(std::uint64_t generation, bool finished);
    void activate(QListWidgetItem* item);
    void showCount(bool finished);

    const ArchiveSet* archives_ = nullptr;
    QLineEdit* field_;
    QCheckBox* regex_;
    QCheckBox* ignoreCase_;
    QPushButton* find_;
    QPushButton* cancel_;
    QPushButton* everyFile_;
    QLabel* count_;
    QListWidget* list_;

    std::thread worker_;
    std::atomic<bool> stop_{false};
    std::uint64_t generation_ = 0;
    std::mutex lock_;                  // guards the fields below it
    std::vector<FoundMatch> pending_;  // found, not yet listed
    std::size_t searchedFiles_ = 0;
    std::vector<std::string> troubles_;  // files a regular expression gave up on
    // The window's own tally.
    std::vector<FoundMatch> listed_;
    std::size_t filesWithMatches_ = 0, filesToSearch_ = 0, filesSearched_ = 0;
    bool cancelled_ = false;
    std::string trouble_;
    std::string narrowedBy_;  // the tree's filter the last search kept to
    std::size_t allFiles_ = 0;
};

}  // namespace vestrel
