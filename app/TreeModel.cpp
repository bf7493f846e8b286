/*
 * Answers the view's questions straight from the shared source, turning items into indexes and
 * back through the internal id. The source's root is not a row: it stands for Qt's invalid index,
 * so the top rows are its children. What data returns is built in itemData, then offered to marks,
 * which may replace it. Without a source, or with an empty one, the model has no rows.
 */
#include "app/TreeModel.h"

#include <QFont>

namespace vestrel {

void TreeModel::setSource(std::shared_ptr<const TreeSource> source) {
    // The source is swapped between the two reset calls so that views drop their indexes, whose
    // ids belong to the old source.
    beginResetModel();
    source_ = std::move(source);
    endResetModel();
}

void TreeModel::setImages(std::shared_ptr<const ImageList> images) {
    images_ = std::move(images);
    // With no rows there is no first or last index to name.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0));
}

TreeItem TreeModel::itemAt(const QModelIndex& index) const {
    // An id has meaning only within this model, so another model's index is refused rather than
    // misread.
    if (!source_ || !index.isValid() || index.model() != this)
        return TreeSource::kNone;
    return TreeItem(index.internalId());
}

QModelIndex TreeModel::indexOf(TreeItem item) const {
    // The root gives the invalid index, which is what parent must return for a top-level item.
    if (!source_ || item <= TreeSource::kRoot || std::size_t(item) >= source_->size())
        return {};
    return createIndex(int(source_->row(item)), 0, quintptr(item));
}

QModelIndex TreeModel::index(int row, int column, const QModelIndex& parent) const {
    // An empty source is turned away before its children are asked for, since it has no root to
    // ask about.
    if (!source_ || source_->size() == 0 || column != 0 || row < 0)
        return {};
    TreeItem parentItem = parent.isValid() ? itemAt(parent) : TreeSource::kRoot;
    const auto children = source_->children(parentItem);
    if (std::size_t(row) >= children.size())
        return {};
    return createIndex(row, 0, quintptr(children[std::size_t(row)]));
}

QModelIndex TreeModel::parent(const QModelIndex& child) const {
    TreeItem item = itemAt(child);
    if (item == TreeSource::kNone)
        return {};
    return indexOf(source_->parent(item));
}

int TreeModel::rowCount(const QModelIndex& parent) const {
    // By Qt's convention only column 0 has children.
    if (!source_ || source_->size() == 0 || parent.column() > 0)
        return 0;
    TreeItem item = parent.isValid() ? itemAt(parent) : TreeSource::kRoot;
    return int(source_->children(item).size());
}

int TreeModel::columnCount(const QModelIndex&) const {
    return 1;
}

bool TreeModel::hasChildren(const QModelIndex& parent) const {
    return rowCount(parent) > 0;
}

Qt::ItemFlags TreeModel::flags(const QModelIndex& index) const {
    if (itemAt(index) == TreeSource::kNone)
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

void TreeModel::marksChanged() {
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0));
}

QVariant TreeModel::data(const QModelIndex& index, int role) const {
    TreeItem item = itemAt(index);
    if (item == TreeSource::kNone)
        return {};
    // marks gets the model's own answer even when that is invalid, so it can supply roles itemData
    // leaves empty, such as a colour.
    return marks ? marks(*source_, item, role, itemData(item, role)) : itemData(item, role);
}

QVariant TreeModel::itemData(TreeItem item, int role) const {
    switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole: {
            // Made only for the rows the view shows.
            std::string text = source_->text(item);
            if (role == Qt::ToolTipRole && itemTip) {
                if (const std::uint32_t data = source_->data(item); data != 0) {
                    if (const std::string tip = itemTip(data); !tip.empty())
                        text += "\n" + tip;
                }
            }
            return QString::fromUtf8(text.data(), qsizetype(text.size()));
        }
        case Qt::DecorationRole:
            // A picture number past the list's end, or no list yet, gives no icon.
            if (const std::size_t picture = source_->picture(item);
                images_ && picture < images_->images.size())
                return images_->images[picture];
            return {};
        case Qt::FontRole:
            if (const std::uint32_t data = source_->data(item);
                data != 0 && itemBold && itemBold(data)) {
                QFont bold;  // only the weight: the rest stays the view's
                bold.setBold(true);
                return bold;
            }
            return {};
        case Qt::UserRole:
            return QVariant::fromValue(source_->data(item));
        default:
            return {};
    }
}

}  // namespace vestrel
