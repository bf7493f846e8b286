#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "archive/ArchiveSet.h"

namespace vestrel {

// The type pictures of the tree, indices into the 11-picture strip.
enum TreeImage : std::uint8_t {
    kImageTri = 0,
    kImageFolder = 1,
    kImageDds = 2,
    kImageBlue = 3,
    kImageSound = 4,
    kImageJpg = 5,
    kImagePng = 6,
    kImagePython = 7,
    kImageText = 8,
    kImageTga = 9,
    kImageUnknown = 10,
};

// The picture for an archive path, by its last characters.
TreeImage imageForPath(std::string_view path);

// "%s - %1.2fKB" for a file item.
std::string fileItemText(const std::string& fileName, std::uint32_t size);

using TreeItem = std::int32_t;
constexpr TreeItem kTreeRoot = 0;
constexpr TreeItem kNoItem = -1;

// The folder hierarchy of an ArchiveSet. Item 0 is the root pseudo-item;
// every other item is a folder (data 0) or a file (data = entry index + 1).
// Children stand in sorted order of their texts; items whose texts are equal
// keep the order in which they were inserted. A file's text is made when it
// is asked for: the tree keeps its name and size.
class ArchiveTree {
public:
    struct Node {
        std::size_t nameBegin = 0;  // the item's name in the tree's name store
        std::uint32_t nameLength = 0;
        std::uint32_t size = 0;  // a file's size in bytes
        std::uint32_t data = 0;  // 0 for a folder, entry index + 1 for a file
        TreeItem parent = kNoItem;
        TreeImage image = kImageFolder;
        std::vector<TreeItem> children;
    };

    // Empties the tree and folderItems and builds both from the entries.
    void populate(const ArchiveSet& archives);
    // The same from a list of entries (item data index into this list).
    void populate(const std::vector<ArchiveEntry>& entries);
    // Only the entries listed in only (indices into entries, ascending), as
    // a filter shows them; item data stays the entry's index + 1.
    void populate(const std::vector<ArchiveEntry>& entries, const std::vector<std::uint32_t>& only);
    // The same, cut from whole, a tree of all those entries: its items in
    // whole's order, without a sort (ties between a folder and a file of the
    // same text keep whole's order).
    void populate(const ArchiveTree& whole, const std::vector<std::uint32_t>& only);

    const Node& node(TreeItem item) const { return nodes_[item]; }
    // A folder's own path component, a file's name.
    std::string_view name(TreeItem item) const {
        return std::string_view(names_).substr(nodes_[item].nameBegin, nodes_[item].nameLength);
    }
    // The item's text: a folder's name, "%s - %1.2fKB" for a file.
    std::string text(TreeItem item) const;
    // The item's place among its parent's children.
    std::uint32_t row(TreeItem item) const { return indexInParent_[item]; }
    std::size_t size() const { return nodes_.size(); }
    bool isFolder(TreeItem item) const { return nodes_[item].data == 0; }

    TreeItem parent(TreeItem item) const { return nodes_[item].parent; }
    TreeItem firstChild(TreeItem item) const;
    TreeItem nextSibling(TreeItem item) const;

    // The item of a folder path as the tree shows it (no trailing slash), the
    // empty path being the root; kNoItem when there is no such folder.
    TreeItem folderItem(std::string_view path) const;
    // Every folder path with its item, made on demand (its keys grow with the
    // square of a path's depth, so it is for small trees and tests).
    std::map<std::string, TreeItem> folderItems() const;

private:
    template <class IndexAt>
    void build(const std::vector<ArchiveEntry>& entries, std::size_t count, IndexAt indexAt);
    void startOver(std::size_t files);
    TreeItem folderFor(std::string_view path);
    const std::string& folderKey(TreeItem parent, std::string_view component) const;
    TreeItem addChild(TreeItem parent, std::string_view name, TreeImage image, std::uint32_t data,
                      std::uint32_t size);
    TreeItem addItem(TreeItem parent, std::string_view name, TreeImage image, std::uint32_t data,
                     std::uint32_t size);
    void sortChildren();

    std::vector<Node> nodes_;
    std::string names_;  // every item's name, back to back
    std::vector<std::uint32_t> indexInParent_;
    // The folder index: a folder is found by its parent's item and its own
    // path component, so the index grows with the length of the paths, not
    // with the square of their depth as full-path keys would. Keys are the
    // parent item's four bytes followed by the component.
    std::unordered_map<std::string, TreeItem> folderIndex_;
    mutable std::string keyBuffer_;
};

}  // namespace vestrel
