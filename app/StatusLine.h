#pragma once

#include <QObject>
#include <string>
#include <vector>

#include "archive/ArchiveSet.h"
#include "archive/ui/GameSession.h"

class QLabel;
class QStatusBar;
class QWidget;

namespace vestrel {

class Dialog;
class ElidedLabel;
class TreePanel;

// The status bar under the main window: the outcome of the last command on
// the left; the selected entry's archive, size and path; the game folder's
// archives and entries, and its path. With no archives the tree's area says how to set a
// game folder and offers the command. A path several archives hold names its
// archive in the tree's tip, and the row the window opens by path is bold.
class StatusLine : public QObject, public ArchiveReader {
public:
    StatusLine(Dialog& dialog, GameSession& session, const TreePanel& tree);

    // Its figures are of the archives shown; the tips read their entries.
    void letGo() override { shares_.clear(); }
    void archivesShown() override { showFolder(); }

    void showFolder();
    void showSelection();
    void showOutcome(const std::string& text);

    std::string folderText() const;
    // The game folder's path as shown (its start cut off past 48 characters).
    std::string pathText() const;
    std::string selectionText() const;
    std::string outcomeText() const;
    bool hintShown() const;
    // What the empty tree says: no folder yet, a folder without archives, or
    // archives without files.
    std::string hintText() const;

private:
    Dialog& dialog_;
    const TreePanel& tree_;
    QStatusBar* bar_ = nullptr;
    ElidedLabel* outcome_ = nullptr;
    ElidedLabel* selection_ = nullptr;
    ElidedLabel* folder_ = nullptr;
    QLabel* path_ = nullptr;
    QWidget* hint_ = nullptr;
    QLabel* hintText_ = nullptr;
    std::vector<ArchiveSet::PathShare> shares_;  // of the archives shown
};

// Where an entry's path lies when other archives hold it too: which
// archives, and which one the window opens by path (the first in list
// order: a recent model, a texture slot after a folder change). A row
// itself always opens its own copy. Empty for a path only one archive holds.
std::string duplicateNote(const ArchiveSet& archives, std::size_t entry);

// 1240 -> "1,240".
std::string groupDigits(std::uint64_t value);

}  // namespace vestrel
