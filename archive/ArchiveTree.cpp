#include "archive/ArchiveTree.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "util/TextFormat.h"

namespace vestrel {

namespace {

struct ExtensionImage {
    std::string_view extension;
    TreeImage image;
};

// The picture of each extension; no extension ends another, none is longer
// than kPackedMax.
constexpr ExtensionImage kExtensionImages[] = {
    {".dds", kImageDds},   {".tri", kImageTri},   {".blue", kImageBlue},  {".ogg", kImageSound},
    {".wav", kImageSound}, {".m3u", kImageSound}, {".mp3", kImageSound},  {".jpg", kImageJpg},
    {".png", kImagePng},   {".py", kImagePython}, {".txt", kImageText},   {".tga", kImageTga},
    {".mb", kImageTga},    {".ini", kImageText},  {".cfg", kImageText},   {".lua", kImageText},
    {".json", kImageText}, {".xml", kImageText},  {".flac", kImageSound},
};

// Up to seven bytes as one number, their count in the top byte: equal
// numbers mean equal bytes.
constexpr std::size_t kPackedMax = 7;
constexpr std::uint64_t packedExtension(std::string_view extension) {
    std::uint64_t packed = std::uint64_t(extension.size()) << 56;
    for (std::size_t i = 0; i < extension.size(); ++i)
        packed |= std::uint64_t(std::uint8_t(extension[i])) << (8 * i);
    return packed;
}

constexpr auto kPackedExtensions = [] {
    std::array<std::uint64_t, std::size(kExtensionImages)> packed{};
    for (std::size_t i = 0; i < packed.size(); ++i)
        packed[i] = packedExtension(kExtensionImages[i].extension);
    return packed;
}();

}  // namespace

TreeImage imageForPath(std::string_view path) {
    // Every extension of the table begins with its only point, so the path
    // ends with one exactly when its part from the last point is that one.
    // The parts are compared as numbers: the table's extensions are short.
    const std::size_t point = path.rfind('.');
    if (point == std::string_view::npos || path.size() - point > kPackedMax)
        return kImageUnknown;
    const std::uint64_t extension = packedExtension(path.substr(point));
    for (std::size_t i = 0; i < kPackedExtensions.size(); ++i) {
        if (extension == kPackedExtensions[i])
            return kExtensionImages[i].image;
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

void ArchiveTree::populate(const ArchiveTree& whole, const std::vector<std::uint32_t>& only) {
    startOver(only.size());
    // Each file's item in whole, by its entry (whole holds an item for each
    // entry, so no entry index reaches its size).
    std::vector<TreeItem> fileItem(whole.size(), kNoItem);
    for (std::size_t i = 1; i < whole.size(); ++i) {
        const std::uint32_t data = whole.nodes_[i].data;
        if (data != 0 && data - 1 < fileItem.size())
            fileItem[data - 1] = TreeItem(i);
    }
    // The items are made in the order populate makes them (a file's missing
    // folders from the top, then the file); their children are then whole's
    // children that were kept, in whole's order.
    std::vector<TreeItem> kept(whole.size(), kNoItem), from{kTreeRoot}, missing;
    kept[kTreeRoot] = kTreeRoot;
    auto keep = [&](TreeItem w) {
        const Node& node = whole.nodes_[w];
        kept[w] = addItem(kept[node.parent], whole.name(w), node.image, node.data, node.size);
        from.push_back(w);
        if (node.data == 0)
            folderIndex_.emplace(folderKey(kept[node.parent], whole.name(w)), kept[w]);
    };
    for (const std::uint32_t i : only) {
        if (i >= fileItem.size() || fileItem[i] == kNoItem)
            continue;
        const TreeItem file = fileItem[i];
        missing.clear();
        for (TreeItem up = whole.parent(file); kept[up] == kNoItem; up = whole.parent(up))
            missing.push_back(up);
        for (auto folder = missing.rbegin(); folder != missing.rend(); ++folder) keep(*folder);
        keep(file);
    }
    indexInParent_.assign(nodes_.size(), 0);
    for (std::size_t n = 0; n < nodes_.size(); ++n) {
        std::vector<TreeItem>& children = nodes_[n].children;
        for (const TreeItem child : whole.nodes_[from[n]].children) {
            if (kept[child] != kNoItem) {
                indexInParent_[kept[child]] = std::uint32_t(children.size());
                children.push_back(kept[child]);
            }
        }
    }
}

// Builds the tree from count entries, the n-th being entries[indexAt(n)]
// (indices past the end are skipped); item data is the entry index + 1.
template <class IndexAt>
void ArchiveTree::build(const std::vector<ArchiveEntry>& entries, std::size_t count,
                        IndexAt indexAt) {
    startOver(count);

    // Entries of one folder usually follow each other: the previous entry's
    // folder saves the walk when the folder part is the same. Where they do
    // not, a folder part seen before is found by the part itself as stored (a
    // view into the entry's own path, kept only while this runs), so each
    // path is walked component by component at most once per folder.
    std::string_view lastFolderPart;
    TreeItem lastFolder = kTreeRoot;
    std::unordered_map<std::string_view, TreeItem> folderOfPart;
    std::string slashed;
    for (std::size_t n = 0; n < count; ++n) {
        const std::uint32_t i = indexAt(n);
        if (i >= entries.size())
            continue;
        const std::string_view path = entries[i].path;
        // A backslash separates as a slash does.
        std::size_t last = path.size();
        while (last != 0 && path[last - 1] != '/' && path[last - 1] != '\\') --last;
        last = last == 0 ? std::string_view::npos : last - 1;
        const std::size_t end = (last == std::string_view::npos || last == 0) ? 0 : last;
        const std::string_view folderPart = path.substr(0, end);
        if (folderPart != lastFolderPart) {
            auto [known, added] = folderOfPart.try_emplace(folderPart, kTreeRoot);
            if (added && end != 0) {
                if (path.find('\\') == std::string_view::npos) {
                    known->second = folderFor(path);
                } else {
                    slashed = path;
                    std::replace(slashed.begin(), slashed.end(), '\\', '/');
                    known->second = folderFor(slashed);
                }
            }
            lastFolder = known->second;
            lastFolderPart = folderPart;
        }
        std::string_view fileName = path.substr(last + 1);  // npos + 1 == 0
        addChild(lastFolder, fileName, imageForPath(path), i + 1, entries[i].size);
    }
    sortChildren();
}

// Empties the tree down to its root pseudo-item, with room for that many files
// and a usual share of folders, so the items seldom move.
void ArchiveTree::startOver(std::size_t files) {
    nodes_.clear();
    names_.clear();
    indexInParent_.clear();
    folderIndex_.clear();
    nodes_.reserve(files + files / 4 + 1);
    nodes_.push_back(Node{});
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
    TreeItem item = addItem(parent, name, image, data, size);
    nodes_[parent].children.push_back(item);
    return item;
}

// An item without its place among its parent's children.
TreeItem ArchiveTree::addItem(TreeItem parent, std::string_view name, TreeImage image,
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
    return item;
}

std::string ArchiveTree::text(TreeItem item) const {
    const std::string_view itemName = name(item);
    if (isFolder(item))
        return std::string(itemName);
    return fileItemText(std::string(itemName), nodes_[item].size);
}

namespace {

// A child as the sort sees it: the first eight bytes of its text as one
// big-endian number (zeros past a shorter text), so most comparisons are one
// of two numbers, without a look at the names.
struct SortKey {
    std::uint64_t head;
    TreeItem item;
};

std::uint64_t textHead(std::string_view text) {
    std::uint64_t head = 0;
    std::memcpy(&head, text.data(), std::min<std::size_t>(text.size(), 8));
    if constexpr (std::endian::native == std::endian::little)
        head = __builtin_bswap64(head);
    return head;
}

// Sorts keys by their heads, equal heads in their order (a least significant
// byte first radix sort that skips the bytes all heads share), then each run
// of equal heads with less.
template <class Less>
void sortKeys(std::vector<SortKey>& keys, std::vector<SortKey>& scratch, Less less) {
    const std::size_t n = keys.size();
    if (n < 64) {
        std::sort(keys.begin(), keys.end(), less);
        return;
    }
    std::array<std::array<std::uint32_t, 256>, 8> counts{};
    for (const SortKey& k : keys) {
        for (int d = 0; d < 8; ++d) ++counts[d][(k.head >> (8 * d)) & 0xff];
    }
    scratch.resize(n);
    for (int d = 0; d < 8; ++d) {
        std::array<std::uint32_t, 256>& count = counts[d];
        if (count[(keys[0].head >> (8 * d)) & 0xff] == n)
            continue;  // every head has this byte
        std::uint32_t next = 0;
        for (std::uint32_t& c : count) next += std::exchange(c, next);
        for (const SortKey& k : keys) scratch[count[(k.head >> (8 * d)) & 0xff]++] = k;
        keys.swap(scratch);
    }
    for (std::size_t begin = 0; begin < n;) {
        std::size_t end = begin + 1;
        while (end < n && keys[end].head == keys[begin].head) ++end;
        if (end - begin > 1)
            std::sort(keys.begin() + std::ptrdiff_t(begin), keys.begin() + std::ptrdiff_t(end),
                      less);
        begin = end;
    }
}

}  // namespace

// Children in byte-wise order of their texts, equal texts in insertion order
// (the order of their items). One sort per folder once everything is in:
// sorted insertion one by one would be quadratic in a large folder.
void ArchiveTree::sortChildren() {
    indexInParent_.assign(nodes_.size(), 0);
    std::vector<SortKey> keys, scratch;
    // Heads that differ decide; a text is longer than its head only when its
    // name is, so equal heads go on to the rest of the names, and only a name
    // that begins the other needs the whole texts.
    auto less = [this](const SortKey& a, const SortKey& b) {
        if (a.head != b.head)
            return a.head < b.head;
        const std::string_view x = name(a.item), y = name(b.item);
        if (x.size() > 8 && y.size() > 8) {
            const std::string_view xs = x.substr(8), ys = y.substr(8);
            const int order = xs.substr(0, ys.size()).compare(ys.substr(0, xs.size()));
            if (order != 0)
                return order < 0;
        }
        const int order = text(a.item).compare(text(b.item));
        return order != 0 ? order < 0 : a.item < b.item;
    };
    for (Node& node : nodes_) {
        std::vector<TreeItem>& children = node.children;
        if (children.size() > 1) {
            keys.clear();
            for (TreeItem child : children) {
                const std::string_view childName = name(child);
                keys.push_back(
                    {childName.size() >= 8 ? textHead(childName) : textHead(text(child)), child});
            }
            sortKeys(keys, scratch, less);
            for (std::size_t i = 0; i < keys.size(); ++i) children[i] = keys[i].item;
        }
        for (std::size_t i = 0; i < children.size(); ++i) {
            indexInParent_[children[i]] = std::uint32_t(i);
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
