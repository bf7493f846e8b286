#pragma once

#include <memory>

#include "app/TreeSource.h"
#include "archive/ArchiveTree.h"

namespace vestrel {

class Dialog;

// The archive tree as a tree control shows it: its items, texts, type
// pictures (indices into the tree's picture strip) and item data as they
// are, read in place.
class ArchiveTreeSource final : public TreeSource {
public:
    explicit ArchiveTreeSource(const ArchiveTree& tree) : tree_(tree) {}
    const ArchiveTree& tree() const { return tree_; }

    std::size_t size() const override { return tree_.size(); }
    std::span<const TreeItem> children(TreeItem item) const override {
        return tree_.node(item).children;
    }
    TreeItem parent(TreeItem item) const override { return tree_.parent(item); }
    std::uint32_t row(TreeItem item) const override { return tree_.row(item); }
    std::string text(TreeItem item) const override { return tree_.text(item); }
    std::size_t picture(TreeItem item) const override { return tree_.node(item).image; }
    std::uint32_t data(TreeItem item) const override { return tree_.node(item).data; }

private:
    const ArchiveTree& tree_;
};

// What Dialog::setTreeSource shows for an archive tree (null: nothing).
std::shared_ptr<const TreeSource> makeTreeSource(const ArchiveTree* tree);

// The archive tree a source shows, or null for another source.
const ArchiveTree* archiveTreeOf(const TreeSource* source);
// The archive tree the dialog's tree control shows, or null.
const ArchiveTree* shownArchiveTree(const Dialog& dialog, int treeId);

}  // namespace vestrel
