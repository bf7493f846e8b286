#pragma once

#include <QAbstractItemModel>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ImageList.h"
#include "archive/ArchiveTree.h"

namespace vestrel {

// The archive tree as the tree view sees it: a view over the core tree, not a
// copy of it. Texts, pictures and order are the core tree's; an index's
// internal id is its TreeItem.
class ArchiveTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit ArchiveTreeModel(QObject* parent = nullptr) : QAbstractItemModel(parent) {}

    // Shows tree (null: nothing). Every earlier index becomes invalid.
    void setTree(const ArchiveTree* tree);
    const ArchiveTree* tree() const { return tree_; }
    void setImages(std::shared_ptr<const ImageList> images);

    TreeItem itemAt(const QModelIndex& index) const;
    QModelIndex indexOf(TreeItem item) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // Every item can be dragged out (as a copy): the view starts a drag only
    // from items its model offers.
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }

    // A file's tip beyond its text (the archive that holds it), from its
    // item data; none when it gives nothing.
    std::function<std::string(std::uint32_t data)> fileTip;
    // Whether a file is the one the window opens by path among several
    // archives' copies, from its item data: that row is bold.
    std::function<bool(std::uint32_t data)> firstOfSeveral;

    // Marks laid over an item (a colour, a picture, a tip): given the
    // model's own answer for a role, gives the one shown. None by default.
    std::function<QVariant(const ArchiveTree& tree, TreeItem item, int role, QVariant own)> marks;
    // Every item is drawn again: the marks changed.
    void marksChanged();

private:
    QVariant itemData(TreeItem item, int role) const;

    const ArchiveTree* tree_ = nullptr;
    std::shared_ptr<const ImageList> images_;
};

}  // namespace vestrel
