#include "archive/ArchiveTree.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "util/TextFormat.h"

namespace vestrel {

namespace {

struct ExtensionImage {
    std::string_view extension;
    TreeImage image;
};

// Tested in this order; the first extension the path ends with wins.
constexpr ExtensionImage kExtensionImages[] = {
    {".dds", kImageDds},   {".tri", kImageTri},   {".blue", kImageBlue}, {".ogg", kImageSound},
    {".wav", kImageSound}, {".m3u", kImageSound}, {".mp3", kImageSound}, {".jpg", kImageJpg},
    {".png", kImagePng},   {".py", kImagePython}, {".txt", kImageText},  {".tga", kImageTga},
    {".mb", kImageTga},
};

// The position of the slash that ends the entry's folder part, or npos when
// the entry lies at the root. A slash at position 0 never separates.
std::size_t folderEnd(std::string_view path) {
    std::size_t k = path.rfind('/');
    return (k == std::string_view::npos || k == 0) ? std::string_view::npos : k;
}

}  // namespace

TreeImage imageForPath(std::string_view path) {
    for (const ExtensionImage& e : kExtensionImages) {
        if (path.ends_with(e.extension))
            return e.image;
    }
    return kImageUnknown;
}

std::string fileItemText(const std::string& fileName, std::uint32_t size) {
    std::string text = fileName;
    text += " - ";
    appendFixed(text, double(size) / 1024.0, 2);
    text += "KB";
    return text;
}

void ArchiveTree::populate(const ArchiveSet& archives) {
    populate(archives.entries());
}

void ArchiveTree::populate(const std::vector<ArchiveEntry>& entries) {
    build(entries, entries.size(), [](std::size_t n) { return std::uint32_t(n); });
}

void ArchiveTree::populate(const std::vector<ArchiveEntry>& entries,
                           const std::vector<std::uint32_t>& only) {
    build(entries, only.size(), [&only](std::size_t n) { return only[n]; });
}

// Builds the tree from count entries, the n-th being entries[indexAt(n)]
// (indices past the end are skipped); item data is the entry index + 1.
template <class IndexAt>
void ArchiveTree::build(const std::vector<ArchiveEntry>& entries, std::size_t count,
                        IndexAt indexAt) {
    nodes_.clear();
    names_.clear();
    indexInParent_.clear();
    folderIndex_.clear();
    // Room for the files and a usual share of folders, so the items seldom move.
    nodes_.reserve(count + count / 4 + 1);
    nodes_.push_back(Node{});  // the root pseudo-item

    // Entries of one folder usually follow each other: the previous entry's
    // folder saves the walk when the folder part is the same. Where they do
    // not, a folder part seen before is found by the part itself (a view
    // into the entry's own path, kept only while this runs), so each path is
    // walked component by component at most once per folder.
    std::string lastFolderKey;
    TreeItem lastFolder = kTreeRoot;
    std::unordered_map<std::string_view, TreeItem> folderOfPart;
    std::string slashed;
    for (std::size_t n = 0; n < count; ++n) {
        const std::uint32_t i = indexAt(n);
        if (i >= entries.size())
            continue;
        std::string_view path = entries[i].path;
        const bool ownPath = path.find('\\') == std::string_view::npos;
        if (!ownPath) {
            slashed = path;
            std::replace(slashed.begin(), slashed.end(), '\\', '/');
            path = slashed;
        }
        std::size_t end = folderEnd(path);
        std::string_view folderKey = end == std::string_view::npos
                                         ? std::string_view()
                                         : std::string_view(path).substr(0, end);
        if (folderKey != lastFolderKey) {
            if (!ownPath) {
                lastFolder = folderFor(path);
            } else {
                auto [known, added] = folderOfPart.try_emplace(folderKey, kTreeRoot);
                if (added)
                    known->second = folderFor(path);
                lastFolder = known->second;
            }
            lastFolderKey = folderKey;
        }
        std::string_view fileName = path.substr(path.rfind('/') + 1);  // npos + 1 == 0
        addChild(lastFolder, fileName, imageForPath(path), i + 1, entries[i].size);
    }
    sortChildren();
}

// Walks the slashes of path from position 1, creating the folder items that
// are missing, and gives the item of the folder the file lies in.
TreeItem ArchiveTree::folderFor(std::string_view path) {
    TreeItem parent = kTreeRoot;
    std::size_t begin = 0;  // where the current component starts
    for (std::size_t start = 1; start < path.size();) {
        std::size_t k = path.find('/', start);
        if (k == std::string::npos)
            break;
        std::string_view component(path.data() + begin, k - begin);
        auto found = folderIndex_.find(folderKey(parent, component));
        if (found == folderIndex_.end()) {
            TreeItem item = addChild(parent, component, kImageFolder, 0, 0);
            found = folderIndex_.emplace(keyBuffer_, item).first;
        }
        parent = found->second;
        begin = k + 1;
        start = k + 1;
    }
    return parent;
}

const std::string& ArchiveTree::folderKey(TreeItem parent, std::string_view component) const {
    keyBuffer_.assign(reinterpret_cast<const char*>(&parent), sizeof parent);
    keyBuffer_.append(component);
    return keyBuffer_;
}

TreeItem ArchiveTree::folderItem(std::string_view path) const {
    if (nodes_.empty())
        return kNoItem;
    if (path.empty())
        return kTreeRoot;
    // The same walk as populate's, over the path with a closing slash, so the
    // last component found is the folder itself.
    std::string walk(path);
    walk += '/';
    TreeItem item = kTreeRoot;
    std::size_t begin = 0;
    for (std::size_t start = 1; start < walk.size();) {
        std::size_t k = walk.find('/', start);
        if (k == std::string::npos)
            break;
        auto found =
            folderIndex_.find(folderKey(item, std::string_view(walk.data() + begin, k - begin)));
        if (found == folderIndex_.end())
            return kNoItem;
        item = found->second;
        begin = k + 1;
        start = k + 1;
    }
    return begin == walk.size() ? item : kNoItem;
}

std::map<std::string, TreeItem> ArchiveTree::folderItems() const {
    std::map<std::string, TreeItem> items;
    if (nodes_.empty())
        return items;
    items.emplace(std::string(), kTreeRoot);
    for (std::size_t i = 1; i < nodes_.size(); ++i) {
        if (nodes_[i].data != 0)
            continue;
        std::string path(name(TreeItem(i)));
        for (TreeItem up = nodes_[i].parent; up != kTreeRoot; up = nodes_[up].parent)
            path = std::string(name(up)) + '/' + path;
        items.emplace(std::move(path), TreeItem(i));
    }
    return items;
}

TreeItem ArchiveTree::addChild(TreeItem parent, std::string_view name, TreeImage image,
                               std::uint32_t data, std::uint32_t size) {
    TreeItem item = TreeItem(nodes_.size());
    Node node;
    node.nameBegin = names_.size();
    node.nameLength = std::uint32_t(name.size());
    names_.append(name);
    node.size = size;
    node.image = image;
    node.data = data;
    node.parent = parent;
    nodes_.push_back(std::move(node));
    nodes_[parent].children.push_back(item);
    return item;
}

std::string ArchiveTree::text(TreeItem item) const {
    const std::string_view itemName = name(item);
    if (isFolder(item))
        return std::string(itemName);
    return fileItemText(std::string(itemName), nodes_[item].size);
}

// Byte-wise order of the texts. A text begins with the item's name, so two
// names that differ within their common length decide without any text
// being made; only a name that is a prefix of the other (or equal to it)
// needs the whole texts.
bool ArchiveTree::textLess(TreeItem a, TreeItem b) const {
    const std::string_view x = name(a), y = name(b);
    const int order = x.substr(0, y.size()).compare(y.substr(0, x.size()));
    if (order != 0)
        return order < 0;
    return text(a) < text(b);
}

// Children in byte-wise order of their texts, equal texts in insertion order.
// One stable sort per folder once everything is in: sorted insertion one by one
// would be quadratic in a large folder.
void ArchiveTree::sortChildren() {
    indexInParent_.assign(nodes_.size(), 0);
    for (Node& node : nodes_) {
        std::stable_sort(node.children.begin(), node.children.end(),
                         [this](TreeItem a, TreeItem b) { return textLess(a, b); });
        for (std::size_t i = 0; i < node.children.size(); ++i) {
            indexInParent_[node.children[i]] = std::uint32_t(i);
        }
    }
}

TreeItem ArchiveTree::firstChild(TreeItem item) const {
    if (item < 0 || std::size_t(item) >= nodes_.size())
        return kNoItem;
    const std::vector<TreeItem>& children = nodes_[item].children;
    return children.empty() ? kNoItem : children.front();
}

TreeItem ArchiveTree::nextSibling(TreeItem item) const {
    if (item < 0 || std::size_t(item) >= nodes_.size())
        return kNoItem;
    TreeItem parent = nodes_[item].parent;
    if (parent == kNoItem)
        return kNoItem;
    const std::vector<TreeItem>& siblings = nodes_[parent].children;
    std::size_t next = std::size_t(indexInParent_[item]) + 1;
    return next < siblings.size() ? siblings[next] : kNoItem;
}

}  // namespace vestrel
