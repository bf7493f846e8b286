/*
 * Presents an ArchiveTree to Qt's views as a one-column item model. Each index carries its
 * TreeItem number as internal id, so itemAt and indexOf convert between the two without any lookup
 * table. The root item has no index of its own: an invalid index stands for it, as Qt expects.
 * data builds the plain answer in itemData and lets the optional marks callback change it.
 */
#include "archive/ui/ArchiveTreeModel.h"

#include <QFont>

namespace vestrel {

// The pointer changes between begin and end of the reset, so views drop their old indexes, whose
// item numbers would mean something else in the new tree.
void ArchiveTreeModel::setTree(const ArchiveTree* tree) {
    beginResetModel();
    tree_ = tree;
    endResetModel();
}

void ArchiveTreeModel::setImages(std::shared_ptr<const ImageList> images) {
    images_ = std::move(images);
    // Without rows there is no valid index for the signal to name.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0));
}

TreeItem ArchiveTreeModel::itemAt(const QModelIndex& index) const {
    if (!tree_ || !index.isValid() || index.model() != this)
        return kNoItem;
    return TreeItem(index.internalId());
}

QModelIndex ArchiveTreeModel::indexOf(TreeItem item) const {
    // The root gives an invalid index, which is how parent reports that an item is at the top
    // level.
    if (!tree_ || item <= kTreeRoot || std::size_t(item) >= tree_->size())
        return {};
    return createIndex(int(tree_->row(item)), 0, quintptr(item));
}

QModelIndex ArchiveTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (!tree_ || tree_->size() == 0 || column != 0 || row < 0)
        return {};
    TreeItem parentItem = parent.isValid() ? itemAt(parent) : kTreeRoot;
    const auto& children = tree_->node(parentItem).children;
    // With three children, rows 0 to 2 are valid and row 3 gives an invalid index.
    if (std::size_t(row) >= children.size())
        return {};
    return createIndex(row, 0, quintptr(children[std::size_t(row)]));
}

QModelIndex ArchiveTreeModel::parent(const QModelIndex& child) const {
    TreeItem item = itemAt(child);
    if (item == kNoItem)
        return {};
    return indexOf(tree_->parent(item));
}

int ArchiveTreeModel::rowCount(const QModelIndex& parent) const {
    // By Qt's convention only column 0 has children; an invalid parent has column -1 and passes as
    // the root.
    if (!tree_ || tree_->size() == 0 || parent.column() > 0)
        return 0;
    TreeItem item = parent.isValid() ? itemAt(parent) : kTreeRoot;
    return int(tree_->node(item).children.size());
}

int ArchiveTreeModel::columnCount(const QModelIndex&) const {
    return 1;
}

bool ArchiveTreeModel::hasChildren(const QModelIndex& parent) const {
    return rowCount(parent) > 0;
}

Qt::ItemFlags ArchiveTreeModel::flags(const QModelIndex& index) const {
    if (itemAt(index) == kNoItem)
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

// Rows stay where they are, so a data signal is enough and, unlike the reset in setTree, leaves
// existing indexes valid.
void ArchiveTreeModel::marksChanged() {
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0));
}

QVariant ArchiveTreeModel::data(const QModelIndex& index, int role) const {
    TreeItem item = itemAt(index);
    if (item == kNoItem)
        return {};
    // What marks returns replaces the plain answer, so it has to hand back its last argument for
    // roles it leaves alone.
    return marks ? marks(*tree_, item, role, itemData(item, role)) : itemData(item, role);
}

QVariant ArchiveTreeModel::itemData(TreeItem item, int role) const {
    const ArchiveTree::Node& node = tree_->node(item);
    switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole: {
            // Made only for the rows the view shows; archive names are
            // already decoded to UTF-8.
            std::string text = tree_->text(item);
            // Items whose data is 0 keep the bare text; fileTip is not asked about them.
            if (role == Qt::ToolTipRole && node.data != 0 && fileTip) {
                if (const std::string tip = fileTip(node.data); !tip.empty())
                    text += "\n" + tip;
            }
            return QString::fromUtf8(text.data(), qsizetype(text.size()));
        }
        case Qt::DecorationRole:
            // An image number past the end of the list gives no icon.
            if (images_ && node.image < images_->images.size())
                return images_->images[node.image];
            return {};
        case Qt::FontRole:
            if (node.data != 0 && firstOfSeveral && firstOfSeveral(node.data)) {
                QFont bold;  // only the weight: the rest stays the view's
                bold.setBold(true);
                return bold;
            }
            return {};
        case Qt::UserRole:
            return QVariant::fromValue(node.data);
        default:
            return {};
    }
}

}  // namespace vestrel
