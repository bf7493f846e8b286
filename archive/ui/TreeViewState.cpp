/*
 * Turns the open folders and the selection of a tree view into paths, and finds the items of those
 * paths in a tree built later. saveTreeView reads the items from the dialog and passes them to
 * describeTreeItems; restoreTreeView has locateTreeItems look them up and then sets them in the
 * dialog. Item numbers belong to one tree, so the state must be saved while the old tree and its
 * archives still stand, and restored once the view shows the new tree.
 */
#include "archive/ui/TreeViewState.h"

#include <unordered_map>

#include "app/Dialog.h"
#include "archive/Extraction.h"

namespace vestrel {

std::string folderPathOf(const ArchiveTree& tree, TreeItem item) {
    return basePathOf(tree, item) + std::string(tree.name(item));
}

TreeViewState describeTreeItems(const ArchiveTree& tree, const ArchiveSet& archives,
                                const std::vector<TreeItem>& expanded,
                                const std::vector<TreeItem>& selected) {
    TreeViewState state;
    // The first test refuses the root and anything below it before the cast to size_t, where a
    // negative item would turn into a huge index.
    auto valid = [&](TreeItem item) { return item > kTreeRoot && std::size_t(item) < tree.size(); };
    for (TreeItem item : expanded)
        if (valid(item) && tree.isFolder(item))
            state.expanded.push_back(folderPathOf(tree, item));
    for (TreeItem item : selected) {
        if (!valid(item))
            continue;
        const std::uint32_t data = tree.node(item).data;
        // Data 5 stands for entries()[4]; a number past the end of the entries is dropped without
        // a word.
        if (data == 0)
            state.selected.push_back({0, folderPathOf(tree, item)});
        else if (data <= archives.entries().size())
            state.selected.push_back({data, archives.entries()[data - 1].path});
    }
    return state;
}

void locateTreeItems(const ArchiveTree& tree, const ArchiveSet& archives,
                     const TreeViewState& state, std::vector<TreeItem>& expanded,
                     std::vector<TreeItem>& selected) {
    expanded.clear();
    selected.clear();
    for (const std::string& path : state.expanded)
        if (TreeItem item = tree.folderItem(path); item > kTreeRoot)
            expanded.push_back(item);
    if (state.selected.empty())
        return;
    // Built once, so that each selected file costs a lookup and not a walk over the tree. emplace
    // keeps the first item if two carry the same data.
    std::unordered_map<std::uint32_t, TreeItem> fileItems;
    for (TreeItem i = 1; std::size_t(i) < tree.size(); ++i)
        if (!tree.isFolder(i))
            fileItems.emplace(tree.node(i).data, i);
    const auto& entries = archives.entries();
    for (const TreeViewState::Item& wanted : state.selected) {
        TreeItem item = kNoItem;
        if (wanted.data == 0) {
            item = tree.folderItem(wanted.path);
        } else {
            std::uint32_t data = wanted.data;
            // A saved {5, path} stays 5 while entries[4] has that path, which tells apart entries
            // that share one. Otherwise a findEntry result of 7 becomes 8, and -1 becomes 0, which
            // the next test refuses.
            if (data > entries.size() || entries[data - 1].path != wanted.path)
                data = std::uint32_t(archives.findEntry(wanted.path) + 1);
            if (auto found = fileItems.find(data); data != 0 && found != fileItems.end())
                item = found->second;
        }
        if (item > kTreeRoot)
            selected.push_back(item);
    }
}

TreeViewState saveTreeView(const Dialog& dialog, int id, const ArchiveTree& tree,
                           const ArchiveSet& archives) {
    std::vector<TreeItem> expanded;
    for (TreeItem i = 1; std::size_t(i) < tree.size(); ++i)
        if (tree.isFolder(i) && dialog.isTreeItemExpanded(id, i))
            expanded.push_back(i);
    std::vector<TreeItem> selected = dialog.treeSelectedItems(id);
    const TreeItem current = dialog.treeSelection(id);
    if (current != kNoItem) {
        // The current item must stand first and only once: {3, 7, 9} with 7 current becomes {7, 3,
        // 9}.
        std::erase(selected, current);
        selected.insert(selected.begin(), current);
    }
    return describeTreeItems(tree, archives, expanded, selected);
}

void restoreTreeView(Dialog& dialog, int id, const ArchiveTree& tree, const ArchiveSet& archives,
                     const TreeViewState& state) {
    std::vector<TreeItem> expanded, selected;
    locateTreeItems(tree, archives, state, expanded, selected);
    // Folders are only opened here; one that the view already has open is not closed.
    for (TreeItem item : expanded) dialog.setTreeItemExpanded(id, item, true);
    // When nothing was found again, the view keeps whatever selection it has.
    if (!selected.empty())
        dialog.selectTreeItems(id, selected);
}

}  // namespace vestrel
