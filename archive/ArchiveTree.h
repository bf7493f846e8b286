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
TreeImage imageForPath(const std::string& path);

// "%s - %1.2fKB" for a file item.
std::string fileItemText(const std::string& fileName, std::uint32_t size);

using TreeItem = std::int32_t;
constexpr TreeItem kTreeRoot = 0;
constexpr TreeItem kNoItem = -1;

// The folder hierarchy of an ArchiveSet. Item 0 is the root pseudo-item;
// every other item is a folder (data 0) or a file (data = entry index + 1).
// Children stand in sorted order of their texts; items whose texts are equal
// keep the order in which they were inserted.
class ArchiveTree {
public:
    struct Node {
        std::string text;
        TreeImage image = kImageFolder;
        std::uint32_t data = 0;  // 0 for a folder, entry index + 1 for a file
        TreeItem parent = kNoItem;
        std::vector<TreeItem> children;
    };

    // Empties the tree and folderItems and builds both from the entries.
    void populate(const ArchiveSet& archives);
    // The same from a list of entries (item data index into this list).
    void populate(const std::vector<ArchiveEntry>& entries);

    const Node& node(TreeItem item) const { return nodes_[item]; }
    std::size_t size() const { return nodes_.size(); }
    bool isFolder(TreeItem item) const { return nodes_[item].data == 0; }

    TreeItem parent(TreeItem item) const { return nodes_[item].parent; }
    TreeItem firstChild(TreeItem item) const;
    TreeItem nextSibling(TreeItem item) const;

    // Folder path (as the tree shows it, no trailing slash) to its item; the
    // empty path is the root.
    const std::map<std::string, TreeItem>& folderItems() const { return folderItems_; }

private:
    TreeItem folderFor(const std::string& path);
    TreeItem addChild(TreeItem parent, std::string text, TreeImage image, std::uint32_t data);
    void sortChildren();

    std::vector<Node> nodes_;
    std::vector<std::uint32_t> indexInParent_;
    std::map<std::string, TreeItem> folderItems_;
    // While populating: folderItems_ by a view of the key, so that a lookup
    // needs no copy of the prefix.
    std::unordered_map<std::string_view, TreeItem> folderLookup_;
};

}  // namespace vestrel
