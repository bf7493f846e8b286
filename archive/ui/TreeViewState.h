#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archive/ArchiveSet.h"
#include "archive/ArchiveTree.h"

namespace vestrel {

class Dialog;

// Which folders of a tree view are open and which items are selected, by
// path, so that the state outlives the tree: after the game folder is read
// again, the new tree's items are found by the same paths.
struct TreeViewState {
    struct Item {
        std::uint32_t data = 0;  // a file's entry index + 1, or 0 for a folder
        std::string path;        // the file's archive path, or the folder's path
    };
    std::vector<std::string> expanded;  // folder paths, without a trailing '/'
    std::vector<Item> selected;         // the current item first
};

// The path of a folder item as ArchiveTree::folderItem takes it.
std::string folderPathOf(const ArchiveTree& tree, TreeItem item);

TreeViewState describeTreeItems(const ArchiveTree& tree, const ArchiveSet& archives,
                                const std::vector<TreeItem>& expanded,
                                const std::vector<TreeItem>& selected);
// The items of state in tree: a file by its entry when that entry still has
// the path, else by the first entry of that path. What is gone is left out.
void locateTreeItems(const ArchiveTree& tree, const ArchiveSet& archives,
                     const TreeViewState& state, std::vector<TreeItem>& expanded,
                     std::vector<TreeItem>& selected);

// The view's state over tree, and the same state shown again.
TreeViewState saveTreeView(const Dialog& dialog, int id, const ArchiveTree& tree,
                           const ArchiveSet& archives);
void restoreTreeView(Dialog& dialog, int id, const ArchiveTree& tree, const ArchiveSet& archives,
                     const TreeViewState& state);

}  // namespace vestrel
