#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace vestrel {

// An item of a tree control, by its number in the tree source.
using TreeItem = std::int32_t;

// What a tree control shows: items numbered from 0, item 0 being the root
// that holds the top-level items and is not shown itself. The control reads
// the source as it draws (nothing is copied, so a tree of hundreds of
// thousands of items shows at once); the source must not change while a
// control shows it.
class TreeSource {
public:
    static constexpr TreeItem kRoot = 0;
    static constexpr TreeItem kNone = -1;

    virtual ~TreeSource() = default;

    // How many items there are, the root included.
    virtual std::size_t size() const = 0;
    // An item's children in display order.
    virtual std::span<const TreeItem> children(TreeItem item) const = 0;
    virtual TreeItem parent(TreeItem item) const = 0;
    // The item's place among its parent's children.
    virtual std::uint32_t row(TreeItem item) const = 0;
    // Made only for the rows the control shows; UTF-8.
    virtual std::string text(TreeItem item) const = 0;
    // Its picture: an index into the control's image list.
    virtual std::size_t picture(TreeItem item) const = 0;
    // The program's own value for the item; 0 for none.
    virtual std::uint32_t data(TreeItem item) const = 0;
};

}  // namespace vestrel
