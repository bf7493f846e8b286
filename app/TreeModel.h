#pragma once

#include <QAbstractItemModel>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/ImageList.h"
#include "app/TreeSource.h"

namespace vestrel {

// A tree source as the tree control's view sees it: a view over the source,
// not a copy of it. Texts, pictures and order are the source's; an index's
// internal id is its TreeItem.
class TreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit TreeModel(QObject* parent = nullptr) : QAbstractItemModel(parent) {}

    // Shows source (null: nothing). Every earlier index becomes invalid.
    void setSource(std::shared_ptr<const TreeSource> source);
    const TreeSource* source() const { return source_.get(); }
    void setImages(std::shared_ptr<const ImageList> images);

    TreeItem itemAt(const QModelIndex& index) const;
    QModelIndex indexOf(TreeItem item) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    // The user role gives the item's data.
    QVariant data(const QModelIndex& index, int role) const override;
    // Every item can be dragged out (as a copy): the view starts a drag only
    // from items its model offers.
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }

    // An item's tip beyond its text (a line under it), from its data (not
    // asked for items without); none when it gives nothing.
    std::function<std::string(std::uint32_t data)> itemTip;
    // Whether an item's row is bold, from its data (not asked for items without).
    std::function<bool(std::uint32_t data)> itemBold;

    // Marks laid over an item (a colour, a picture, a tip): given the
    // model's own answer for a role, gives the one shown. None by default.
    std::function<QVariant(const TreeSource& source, TreeItem item, int role, QVariant own)> marks;
    // Every item is drawn again: the marks changed.
    void marksChanged();

private:
    QVariant itemData(TreeItem item, int role) const;

    std::shared_ptr<const TreeSource> source_;
    std::shared_ptr<const ImageList> images_;
};

}  // namespace vestrel
