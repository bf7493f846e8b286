/*
 * Checks the folder tree built from a flat list of entries: its shape, its order, its texts and
 * images, and the lookup of folders by path. Most tests call populate and turn the tree into text
 * with dump, which is compared with the expected lines; the large ones walk the items themselves
 * or compare with a second way of reaching the same order. A file item carries its entry's index +
 * 1, and that number ties an item back to the list it was built from. Siblings stand in the byte
 * order of their shown text, size included, with equal texts in index order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "archive/ArchiveTree.h"
#include "archive/Extraction.h"

namespace vestrel {
namespace {

// Sets path and size and leaves the other fields at their defaults: the tree needs no archive
// behind its entries.
std::vector<ArchiveEntry> entriesOf(
    std::initializer_list<std::pair<std::string, std::uint32_t>> pathsAndSizes) {
    std::vector<ArchiveEntry> entries;
    for (const auto& [path, size] : pathsAndSizes) {
        ArchiveEntry e;
        e.path = path;
        e.size = size;
        entries.push_back(e);
    }
    return entries;
}

// The tree as the window shows it, one item per line in display order,
// indented by depth: text, then [image] and #data for files. Walks with
// firstChild/nextSibling and checks every parent link on the way.
void dumpChildren(const ArchiveTree& tree, TreeItem parent, int depth, std::string& out) {
    for (TreeItem i = tree.firstChild(parent); i != kNoItem; i = tree.nextSibling(i)) {
        EXPECT_EQ(tree.parent(i), parent) << tree.text(i);
        out += std::string(2 * depth, ' ') + "'" + tree.text(i) + "'";
        // A folder's line is its bare text and a file's carries image and data, so a folder and a
        // file of one name can be told apart in the output.
        if (tree.isFolder(i)) {
            EXPECT_EQ(tree.node(i).image, kImageFolder);
            EXPECT_NE(tree.firstChild(i), kNoItem) << "a folder item always has children";
        } else {
            out += " [" + std::to_string(tree.node(i).image) + "] #" +
                   std::to_string(tree.node(i).data);
        }
        out += "\n";
        dumpChildren(tree, i, depth + 1, out);
    }
}

std::string dump(const ArchiveTree& tree) {
    std::string out;
    dumpChildren(tree, kTreeRoot, 0, out);
    return out;
}

// Keys come in the order in which folderItems holds them, and the tests compare them as lists, so
// the expected keys have to be written in sorted order.
std::vector<std::string> folderKeys(const ArchiveTree& tree) {
    std::vector<std::string> keys;
    for (const auto& [key, item] : tree.folderItems()) keys.push_back(key);
    return keys;
}

struct TreeCase {
    const char* name;
    std::vector<ArchiveEntry> entries;
    std::string tree;
    // Always begins with "", the key of the root, even where no entry lies in a folder.
    std::vector<std::string> folderKeys;
};

std::vector<TreeCase> treeCases() {
    // The data numbers follow the list and not the display: in "different first components"
    // b/y.tri comes first in the list and is #1, though it is shown last. Sizes are divided by
    // 1024, so 0xFFFFFFFF gives 4194303.999 and shows as 4194304.00KB. As the size is part of the
    // sorted text, "x.tri - 10.00KB" stands before "x.tri - 2.00KB", '1' being below '2'. A folder
    // "a" comes before the file "a - 0.00KB" because its text is a prefix of the file's.
    return {
        {"two entries of the worked example",
         entriesOf({{"a/b/c.tri", 2048}, {"a/d.txt", 10}}),
         "'a'\n"
         "  'b'\n"
         "    'c.tri - 2.00KB' [0] #1\n"
         "  'd.txt - 0.01KB' [8] #2\n",
         {"", "a", "a/b"}},
        {"no slash: straight under the root",
         entriesOf({{"readme.txt", 0}}),
         "'readme.txt - 0.00KB' [8] #1\n",
         {""}},
        {"different first components",
         entriesOf({{"b/y.tri", 1536}, {"a/x.tri", 1024}}),
         "'a'\n  'x.tri - 1.00KB' [0] #2\n'b'\n  'y.tri - 1.50KB' [0] #1\n",
         {"", "a", "b"}},
        {"leading slash belongs to the first folder",
         entriesOf({{"/a/b.dds", 0}}),
         "'/a'\n  'b.dds - 0.00KB' [2] #1\n",
         {"", "/a"}},
        {"doubled slash gives a folder with empty text",
         entriesOf({{"a//b.txt", 0}}),
         "'a'\n  ''\n    'b.txt - 0.00KB' [8] #1\n",
         {"", "a", "a/"}},
        {"trailing slash gives an empty file name",
         entriesOf({{"a/", 512}}),
         "'a'\n  ' - 0.50KB' [10] #1\n",
         {"", "a"}},
        {"empty path", entriesOf({{"", 0}}), "' - 0.00KB' [10] #1\n", {""}},
        {"backslash still separates",
         entriesOf({{"a\\b.ogg", 0}}),
         "'a'\n  'b.ogg - 0.00KB' [4] #1\n",
         {"", "a"}},
        {"sizes of 2 GiB and more are unsigned",
         entriesOf({{"big.mb", 0x80000000u}, {"bigger.tga", 0xFFFFFFFFu}}),
         "'big.mb - 2097152.00KB' [9] #1\n'bigger.tga - 4194304.00KB' [9] #2\n",
         {""}},
        {"folders and files mixed, byte-wise order of the whole text",
         entriesOf({{"z.txt", 0},
                    {"m/x.py", 0},
                    {"a.b", 0},
                    {"a-b", 0},
                    {"x.tri", 10240},
                    {"x.tri", 2048}}),
         "'a-b - 0.00KB' [10] #4\n'a.b - 0.00KB' [10] #3\n'm'\n  'x.py - 0.00KB' [7] #2\n"
         "'x.tri - 10.00KB' [0] #5\n'x.tri - 2.00KB' [0] #6\n'z.txt - 0.00KB' [8] #1\n",
         {"", "m"}},
        {"duplicate paths keep their order",
         entriesOf({{"d/same.txt", 5}, {"d/other.txt", 5}, {"d/same.txt", 5}}),
         "'d'\n  'other.txt - 0.00KB' [8] #2\n  'same.txt - 0.00KB' [8] #1\n"
         "  'same.txt - 0.00KB' [8] #3\n",
         {"", "d"}},
        {"a name that begins another sorts by the whole texts, not the names",
         entriesOf({{"a", 0}, {"a b", 0}, {"a!", 0}, {std::string("a\x01"), 0}}),
         "'a\x01 - 0.00KB' [10] #4\n'a - 0.00KB' [10] #1\n'a b - 0.00KB' [10] #2\n"
         "'a! - 0.00KB' [10] #3\n",
         {""}},
        {"a file and a folder of one name",
         entriesOf({{"a", 0}, {"a/b", 0}}),
         "'a'\n  'b - 0.00KB' [10] #2\n'a - 0.00KB' [10] #1\n",
         {"", "a"}},
    };
}

TEST(ArchiveTree, BuildsTheFolderHierarchy) {
    // One tree for all the cases: items left over from the case before would show up in the dump.
    ArchiveTree tree;
    for (const TreeCase& c : treeCases()) {
        SCOPED_TRACE(c.name);
        tree.populate(c.entries);  // each populate starts from nothing
        EXPECT_EQ(dump(tree), c.tree);
        EXPECT_EQ(folderKeys(tree), c.folderKeys);
        // The lookup by path has to agree with the map for each key, the root's "" included.
        for (const auto& [key, item] : tree.folderItems()) {
            EXPECT_TRUE(tree.isFolder(item)) << key;
            EXPECT_EQ(tree.folderItem(key), item) << key;
        }
    }
}

// A filter's tree: only the listed entries with their folders; item data
// stays the entry's index + 1; a list index past the entries is ignored.
TEST(ArchiveTree, SubsetKeepsEntryIndicesAndOnlyItsFolders) {
    const auto entries = entriesOf({{"a/x.dds", 1024}, {"b/y.tri", 2048}, {"a/c/z.dds", 512}});
    ArchiveTree tree;
    // Index 7 is past the three entries. Index 1 is left out, and folder "b" goes with it, since
    // no listed entry lies there.
    tree.populate(entries, {0, 2, 7});
    EXPECT_EQ(dump(tree),
              "'a'\n"
              "  'c'\n"
              "    'z.dds - 0.50KB' [2] #3\n"
              "  'x.dds - 1.00KB' [2] #1\n");
    // An empty list means no entries, not "no filter": the root alone is left.
    tree.populate(entries, {});
    EXPECT_EQ(tree.size(), 1u);
}

// The filter cuts its tree from the whole one: the same items, numbered and
// ordered as in a tree built from the listed entries, and found by path.
TEST(ArchiveTree, SubsetCutFromTheWholeTreeMatchesOneBuiltFromItsEntries) {
    std::vector<std::vector<ArchiveEntry>> sets;
    for (const TreeCase& c : treeCases()) sets.push_back(c.entries);
    // A fixed seed, so that a failing run can be repeated with the same entries and subsets.
    std::mt19937 random(11);
    std::vector<ArchiveEntry> mixed;
    for (int i = 0; i < 3000; ++i) {
        ArchiveEntry e;
        // About one entry in nine lies at the top, drawn from 30 names, so paths repeat there. The
        // others go into 5 x 7 folders two levels deep, with either separator after the first
        // part, which must lead to the same folder.
        e.path = random() % 9 == 0
                     ? "top" + std::to_string(random() % 30) + ".txt"
                     : "d" + std::to_string(random() % 5) + (random() % 2 ? "\\" : "/") + "s" +
                           std::to_string(random() % 7) + "/f" + std::to_string(random() % 400) +
                           ".dds";
        e.size = std::uint32_t(random() % 4000);
        mixed.push_back(e);
    }
    sets.push_back(mixed);

    for (const std::vector<ArchiveEntry>& entries : sets) {
        ArchiveTree whole, built, cut;
        whole.populate(entries);
        const std::uint32_t n = std::uint32_t(entries.size());
        // Four lists per set: every entry, each third one from index 1 on, a random half, and the
        // last entry with an index out of range. For a set of one entry the second list is empty,
        // which covers the empty filter.
        std::vector<std::vector<std::uint32_t>> subsets(4);
        for (std::uint32_t i = 0; i < n; ++i) {
            subsets[0].push_back(i);
            if (i % 3 == 1)
                subsets[1].push_back(i);
            if (random() % 2)
                subsets[2].push_back(i);
        }
        // No set is empty, so n - 1 does not wrap and entries.front() below is valid.
        subsets[3] = {n - 1, n + 5};  // the last entry, and one past the end
        for (const std::vector<std::uint32_t>& only : subsets) {
            SCOPED_TRACE(entries.front().path + ", " + std::to_string(only.size()) + " listed");
            built.populate(entries, only);
            cut.populate(whole, only);
            EXPECT_EQ(dump(cut), dump(built));
            // Equal maps mean equal item numbers, which the dump does not show: the cut must
            // number its items anew, as a fresh build does, and not keep those of the whole tree.
            EXPECT_EQ(cut.folderItems(), built.folderItems());
            for (const auto& [key, item] : built.folderItems())
                EXPECT_EQ(cut.folderItem(key), item) << key;
        }
    }
}

TEST(ArchiveTree, FolderItemsMapPathsToTheirItems) {
    ArchiveTree tree;
    tree.populate(entriesOf({{"a/b/c.tri", 1}, {"a/d.txt", 1}}));
    EXPECT_EQ(tree.folderItems().at(""), kTreeRoot);
    TreeItem a = tree.folderItems().at("a"), b = tree.folderItems().at("a/b");
    EXPECT_EQ(tree.text(a), "a");
    EXPECT_EQ(tree.text(b), "b");
    EXPECT_EQ(tree.parent(b), a);
    EXPECT_EQ(tree.parent(a), kTreeRoot);
    EXPECT_EQ(tree.parent(kTreeRoot), kNoItem);
    EXPECT_EQ(tree.nextSibling(kTreeRoot), kNoItem);
    // Asking for the child of no item is allowed and gives no item, so a walk needs no check
    // before it.
    EXPECT_EQ(tree.firstChild(kNoItem), kNoItem);

    EXPECT_EQ(tree.folderItem("a/b/c.tri"), kNoItem);  // a file, not a folder
    EXPECT_EQ(tree.folderItem("a/x"), kNoItem);
    EXPECT_EQ(tree.folderItem("b"), kNoItem);

    tree.populate(std::vector<ArchiveEntry>{});
    // Even an empty tree keeps its root, and "" keeps leading to it.
    EXPECT_EQ(tree.size(), 1u);
    EXPECT_EQ(tree.firstChild(kTreeRoot), kNoItem);
    EXPECT_EQ(folderKeys(tree), std::vector<std::string>{""});
}

// A hostile name of 64,000 one-letter folders: folder paths as whole keys
// would hold about a gigabyte; the index holds each component once.
TEST(ArchiveTree, DeepHostilePathStaysLinear) {
    std::string path;
    for (int i = 0; i < 64000; ++i) path += "a/";
    path += "f.tri";
    ArchiveTree tree;
    tree.populate(entriesOf({{path, 1}}));
    // One item per folder, plus the file and the root.
    EXPECT_EQ(tree.size(), 64000u + 2u);
    // Items are numbered as they are made, from the root down, so the second folder of the chain
    // is item 2.
    EXPECT_EQ(tree.folderItem(path.substr(0, 3)), TreeItem(2));  // "a/a"
    std::vector<std::uint32_t> gathered;
    gatherEntries(tree, tree.firstChild(kTreeRoot), gathered);
    // Gathering gives entry indices, so the file's data of 1 comes back as 0.
    EXPECT_EQ(gathered, std::vector<std::uint32_t>{0});
}

// The ending must match whole and in small letters, dot included: "tri" has no dot, "a.jsonl" goes
// on after ".json", and "a.tri/" ends in a slash. Capitals need no match here because archive
// paths are lower-cased when they are read.
TEST(ArchiveTree, ImageByTheLastCharactersOfThePath) {
    const std::pair<const char*, TreeImage> cases[] = {
        {"a.tri", kImageTri},      {"a.dds", kImageDds},     {"a.blue", kImageBlue},
        {"a.ogg", kImageSound},    {"a.wav", kImageSound},   {"a.m3u", kImageSound},
        {"a.mp3", kImageSound},    {"a.flac", kImageSound},  {"a.jpg", kImageJpg},
        {"a.png", kImagePng},      {"a.py", kImagePython},   {"a.txt", kImageText},
        {"a.tga", kImageTga},      {"a.mb", kImageTga},      {".tri", kImageTri},
        {"tri", kImageUnknown},    {"a.TRI", kImageUnknown}, {"a.pyc", kImageUnknown},
        {"a.tri/", kImageUnknown}, {"", kImageUnknown},      {"a.tri.bak", kImageUnknown},
        {"a.ini", kImageText},     {"a.cfg", kImageText},    {"a.lua", kImageText},
        {"a.json", kImageText},    {"a.xml", kImageText},    {"a.jsonl", kImageUnknown},
    };
    for (const auto& [path, image] : cases) EXPECT_EQ(imageForPath(path), image) << path;
}

TEST(ArchiveTree, FileTextUsesThePointAndTwoDecimals) {
    // 1536 / 1024 = 1.5. Further down, 5 bytes are 0.00488 KB and round to 0.00, while 6 bytes are
    // 0.00586 and round to 0.01.
    EXPECT_EQ(fileItemText("a", 1536), "a - 1.50KB");
    EXPECT_EQ(fileItemText("a", 0), "a - 0.00KB");
    EXPECT_EQ(fileItemText("a", 5), "a - 0.00KB");  // 0.0048...
    EXPECT_EQ(fileItemText("a", 6), "a - 0.01KB");  // 0.0058...
    EXPECT_EQ(fileItemText("", 1048576), " - 1024.00KB");
}

// Many entries in random order: every file once, siblings sorted, equal texts
// in index order.
TEST(ArchiveTree, LargeShuffledSetIsSortedAndStable) {
    std::vector<ArchiveEntry> entries;
    // Since 3000 divides by 3, i and i + 3000 fall into the same folder as well. That makes 3000
    // paths, each held by six or seven entries, and with one size for all their texts are equal
    // too.
    for (int i = 0; i < 20000; ++i) {
        ArchiveEntry e;
        // i and i + 3000 share a path: equal texts in one folder.
        e.path = "d" + std::to_string(i % 3) + "/f" + std::to_string(i % 3000) + ".tri";
        e.size = 1024;
        entries.push_back(e);
    }
    // After the shuffle an entry's index says nothing about its name, so a tree that merely kept
    // the input order would fail.
    std::shuffle(entries.begin(), entries.end(), std::mt19937(42));
    ArchiveTree tree;
    tree.populate(entries);

    std::vector<bool> seen(entries.size());
    for (TreeItem d = tree.firstChild(kTreeRoot); d != kNoItem; d = tree.nextSibling(d)) {
        TreeItem previous = kNoItem;
        for (TreeItem f = tree.firstChild(d); f != kNoItem; f = tree.nextSibling(f)) {
            std::uint32_t data = tree.node(f).data;
            // No entry may appear twice; together with the check after the loops that each was
            // seen, the files are exactly the entries.
            ASSERT_FALSE(seen[data - 1]);
            seen[data - 1] = true;
            if (previous != kNoItem) {
                const std::string p = tree.text(previous), n = tree.text(f);
                // Equal texts must have rising data. That also rules out an unstable sort, which
                // could swap them.
                ASSERT_TRUE(p < n || (p == n && tree.node(previous).data < data));
            }
            previous = f;
        }
    }
    EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](bool s) { return s; }));
}

// Names of few letters around the eight bytes the sort looks at first, with
// bytes below and above the " - " that follows a file's name, in folders
// small and large: the order is the whole texts' byte order, equal texts in
// index order, as a plain stable sort of the texts gives it.
TEST(ArchiveTree, NamesAroundEightBytesSortByTheirWholeTexts) {
    std::mt19937 random(7);
    // Space and '-' also occur in the " - " after a name, \x01 sorts below them, and the last two
    // bytes are above 0x7F, where a signed comparison would put them before the letters. No
    // separator is among them, so no name opens a further folder.
    const std::string letters = std::string("ab -\x01\x7f\xc3") + '\xa9';
    std::vector<ArchiveEntry> entries;
    for (int i = 0; i < 3000; ++i) {
        // Lengths run from 0 to 12, so names end before, at and after the eighth byte, and some
        // are empty.
        std::string name(random() % 13, 'a');
        for (char& c : name) c = letters[random() % letters.size()];
        ArchiveEntry e;
        // Folder "l" gets most names (the radix sort), "s" a few (the plain one).
        e.path = (i % 50 == 0 ? "s/" : "l/") + name;
        // Three sizes, 0, 700 and 1400 bytes, shown as 0.00, 0.68 and 1.37KB, so that equal names
        // can still differ in the text after them.
        e.size = std::uint32_t(random() % 3) * 700;
        entries.push_back(e);
    }
    ArchiveTree tree;
    tree.populate(entries);
    for (TreeItem folder = tree.firstChild(kTreeRoot); folder != kNoItem;
         folder = tree.nextSibling(folder)) {
        std::vector<TreeItem> expected = tree.node(folder).children;
        // Item numbers rise in the order of insertion, so sorting by number undoes the tree's own
        // order; the stable sort after it then leaves equal texts in index order.
        std::sort(expected.begin(), expected.end());  // insertion order
        std::stable_sort(expected.begin(), expected.end(),
                         [&](TreeItem a, TreeItem b) { return tree.text(a) < tree.text(b); });
        EXPECT_EQ(tree.node(folder).children, expected) << tree.text(folder);
    }
}

}  // namespace
}  // namespace vestrel
