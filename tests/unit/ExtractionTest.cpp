/*
 * Tests extraction of archive entries to disk, one at a time and by folder. The fixture writes a
 * small .stuff file, opens its folder as an ArchiveSet and fills an ArchiveTree from it;
 * gatherEntries then turns a tree selection into entry indices, and extractFolder writes them in
 * that order. Other tests pass hand-made paths or cut archives to the same functions. Each write
 * is checked through the files found on disk and through the Status or ExtractionReport that comes
 * back.
 */
#include <gtest/gtest.h>

#include <tuple>

#include "archive/Extraction.h"
#include "support/ArchiveBuilder.h"
#include "support/Required.h"

namespace vestrel {
namespace {

using test::bytesOf;
using test::filesBelow;
using test::patternBytes;
using test::readFile;
using test::stuffBytes;
using test::TempDir;
using test::writeFile;

using Bytes = std::vector<std::uint8_t>;
using Files = std::vector<std::string>;

// The numbers beside the records are the entry indices the tests use. Entry 0 is stored with
// capitals and backslashes, while the tests expect it under models/ship/hull.tri. Entries 3 and 4
// share one path, and entry 2 is empty.
class Extraction : public ::testing::Test {
protected:
    void SetUp() override {
        writeFile(game / "data.stuff", stuffBytes({
                                           {"Models\\Ship\\Hull.tri", hull},        // 0
                                           {"models/ship/textures/hull.dds", dds},  // 1
                                           {"models/ship/readme.txt", {}},          // 2
                                           {"models/dup.txt", bytesOf("first")},    // 3
                                           {"models/dup.txt", bytesOf("later")},    // 4
                                           {"sounds/boom.ogg", bytesOf("boom")},    // 5
                                       }));
        archives.openFolder(game.path());
        ASSERT_EQ(archives.entries().size(), 6u);
        tree.populate(archives);
        // The destination has to exist beforehand: extraction makes folders below it, but a
        // missing destination is an error, as UnwritableDestinationIsReported checks.
        ASSERT_TRUE(std::filesystem::create_directory(dest));
    }

    // at() throws for a key the tree does not hold, so a misspelt folder fails the test instead of
    // selecting something else.
    TreeItem folder(const std::string& key) const { return tree.folderItems().at(key); }

    const Bytes hull = patternBytes(300, 1), dds = patternBytes(500, 2);
    // scratch must stay above dest, whose initializer uses it. Keeping dest one level down lets
    // tests see files that land beside it.
    TempDir game, scratch;
    const std::string dest = scratch / "dest";
    ArchiveSet archives;
    ArchiveTree tree;
};

TEST_F(Extraction, SingleFileIsWrittenFlat) {
    std::uint64_t written = 0;
    Status s = extractEntry(archives.entries()[1], dest, "", false, &written);
    EXPECT_TRUE(s.ok()) << s.message();
    EXPECT_EQ(written, 500u);
    EXPECT_EQ(filesBelow(dest), Files{"hull.dds"});
    EXPECT_EQ(readFile(dest + "/hull.dds"), dds);
}

// gatherEntries starts at the given item, goes through it and its later siblings, and descends
// into folders as it meets them. Passing a folder's first child therefore gathers that folder's
// content and nothing outside it.
TEST_F(Extraction, GatherIsDepthFirstInDisplayOrder) {
    // models: dup.txt, dup.txt, ship { hull.tri, readme.txt, textures { hull.dds } }; sounds.
    std::vector<std::uint32_t> all, ship;
    gatherEntries(tree, tree.firstChild(kTreeRoot), all);
    EXPECT_EQ(all, (std::vector<std::uint32_t>{3, 4, 0, 2, 1, 5}));
    gatherEntries(tree, tree.firstChild(folder("models/ship")), ship);
    EXPECT_EQ(ship, (std::vector<std::uint32_t>{0, 2, 1}));

    // The base path is what gets cut from entry paths: the parent of the selected folder, with a
    // slash. For models/ship/textures it is "models/ship/", so the written paths begin with
    // "textures/".
    EXPECT_EQ(basePathOf(tree, kTreeRoot), "");
    EXPECT_EQ(basePathOf(tree, folder("models")), "");
    EXPECT_EQ(basePathOf(tree, folder("models/ship/textures")), "models/ship/");
}

TEST_F(Extraction, FolderIsWrittenFromTheSelectionDown) {
    struct Case {
        std::string folderKey;
        std::vector<std::pair<std::string, Bytes>> files;
    };
    const std::vector<std::pair<std::string, Bytes>> models = {
        {"models/dup.txt", bytesOf("later")},  // the same path twice: the last one stays
        {"models/ship/hull.tri", hull},
        {"models/ship/readme.txt", {}},
        {"models/ship/textures/hull.dds", dds},
    };
    std::vector<std::pair<std::string, Bytes>> everything = models;
    everything.push_back({"sounds/boom.ogg", bytesOf("boom")});
    const Case cases[] = {
        {"models", models},
        {"models/ship",
         {{"ship/hull.tri", hull}, {"ship/readme.txt", {}}, {"ship/textures/hull.dds", dds}}},
        {"", everything},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("folder '" + c.folderKey + "'");
        TempDir out;
        // Collects every progress call, to show that one comes for each entry, in order, with an
        // index counted from zero and an unchanging total.
        std::vector<std::tuple<std::size_t, std::size_t, std::string>> progress;
        ExtractionReport report =
            extractFolder(archives, tree, folder(c.folderKey), out.path(),
                          [&](std::size_t i, std::size_t n, const std::string& p) {
                              progress.push_back({i, n, p});
                          });

        Files expectedNames;
        std::uint64_t expectedBytes = 0;
        for (const auto& [name, bytes] : c.files) {
            expectedNames.push_back(name);
            EXPECT_EQ(readFile(out / name), bytes) << name;
        }
        // The report is checked against the gathered entries, not the files on disk. For "models"
        // five entries give four files, since both dup.txt entries are written to one path, and
        // the bytes are 300 + 0 + 500 + 5 + 5 = 810.
        std::vector<std::uint32_t> gathered;
        gatherEntries(tree, tree.firstChild(folder(c.folderKey)), gathered);
        for (std::uint32_t index : gathered) expectedBytes += archives.entries()[index].size;

        // Whole lists are compared, so the files of a case must be written in the order in which
        // filesBelow returns them.
        EXPECT_EQ(filesBelow(out.path()), expectedNames);
        EXPECT_TRUE(report.failures.empty());
        EXPECT_EQ(report.files, gathered.size());
        EXPECT_EQ(report.bytes, expectedBytes);
        ASSERT_EQ(progress.size(), gathered.size());
        for (std::size_t i = 0; i < progress.size(); ++i) {
            EXPECT_EQ(progress[i],
                      std::make_tuple(i, gathered.size(), archives.entries()[gathered[i]].path));
        }
    }
}

TEST(ExtractionNames, UnsafeNamesAreRefusedOthersStayInside) {
    struct Case {
        std::string path;
        bool keepFolders;
        std::string basePath;
        std::string written;  // below dest; empty: refused
    };
    // With folders kept, ".." anywhere in the path is refused, while empty parts and inner "."
    // parts are dropped: "a//b.txt" becomes "a/b.txt". The base path is cut from the front first,
    // so "p/q/r.txt" with "p/" gives "q/r.txt".
    const Case cases[] = {
        {"a/../../x", true, "", ""},
        {"../x", true, "", ""},
        {"a/..", false, "", ""},
        {"a/", false, "", ""},
        {"a/", true, "", ""},
        {"", false, "", ""},
        {"a/.", true, "", ""},
        {"a/b", true, "a/b", ""},  // nothing left but the destination itself
        {"../x", false, "", "x"},  // flat: the file name alone is harmless
        {"a//b.txt", true, "", "a/b.txt"},
        {"/a/b.dds", true, "", "a/b.dds"},
        {"a/./b", true, "", "a/b"},
        // Windows would drop the trailing dots: refused there.
        {"..x/y..", true, "", test::kWindowsBuild ? "" : "..x/y.."},
        {"p/q/r.txt", true, "p/", "q/r.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + (c.keepFolders ? " with folders" : " flat"));
        TempDir scratch;
        const std::string dest = scratch / "dest";
        ASSERT_TRUE(std::filesystem::create_directory(dest));
        // Only the path is set and no archive is opened; the name alone decides the outcome here.
        ArchiveEntry entry;
        entry.path = c.path;
        Status s = extractEntry(entry, dest, c.basePath, c.keepFolders);
        EXPECT_EQ(s.ok(), !c.written.empty()) << s.message();
        if (!s.ok()) {
            // The message must quote the path as the archive has it, not a shortened form, so the
            // user can tell which entry was refused.
            EXPECT_NE(s.message().find("\"" + c.path + "\""), std::string::npos);
        }
        // Whatever happened, nothing lands beside dest.
        EXPECT_EQ(filesBelow(scratch.path()),
                  c.written.empty() ? Files{} : Files{"dest/" + c.written});
    }
}

TEST(ExtractionNames, RefusedEntryDoesNotStopTheFolder) {
    TempDir game, scratch;
    writeFile(game / "evil.stuff",
              stuffBytes({{"a/../../x", bytesOf("evil")}, {"a/ok.txt", bytesOf("ok")}}));
    ArchiveSet archives;
    archives.openFolder(game.path());
    ArchiveTree tree;
    tree.populate(archives);
    const std::string dest = scratch / "dest";
    ASSERT_TRUE(std::filesystem::create_directory(dest));

    ExtractionReport report = extractFolder(archives, tree, kTreeRoot, dest);
    // files counts the entries tried, including the refused one; bytes counts what was written,
    // here the two bytes of "ok".
    EXPECT_EQ(report.files, 2u);
    EXPECT_EQ(report.bytes, 2u);
    ASSERT_EQ(report.failures.size(), 1u);
    EXPECT_EQ(report.failures[0].path, "a/../../x");
    EXPECT_EQ(filesBelow(scratch.path()), Files{"dest/a/ok.txt"});
}

TEST_F(Extraction, UnwritableDestinationIsReported) {
    writeFile(scratch / "plain", {});
    const std::string cases[][2] = {
        // Windows finds no folder there rather than a file in the way.
        {scratch / "plain", test::kWindowsBuild ? "No such file or directory" : "Not a directory"},
        {scratch / "missing", "No such file or directory"},
        {"", "no destination"},
    };
    for (const auto& [destination, reason] : cases) {
        SCOPED_TRACE(destination);
        Status s = extractEntry(archives.entries()[0], destination, "", false);
        EXPECT_FALSE(s.ok());
        EXPECT_NE(s.message().find(reason), std::string::npos) << s.message();
        // The message names the full target path, even for an empty destination, where it reads
        // "/hull.tri".
        EXPECT_NE(s.message().find(destination + "/hull.tri"), std::string::npos) << s.message();
    }
    ExtractionReport report = extractFolder(archives, tree, kTreeRoot, scratch / "plain");
    EXPECT_EQ(report.files, 6u);
    // A bad destination fails entry by entry: all six are tried and reported, and none adds to the
    // byte count.
    EXPECT_EQ(report.failures.size(), 6u);
    EXPECT_EQ(report.bytes, 0u);
}

TEST(ExtractionShortRead, CutDataIsWrittenWithZerosAndReported) {
    TempDir game, dest;
    const Bytes a = patternBytes(100), b = patternBytes(50, 3);
    Bytes bytes = stuffBytes({{"a.bin", a}, {"b.bin", b}});
    const std::size_t dataStart = 4 + 2 * 14;
    // dataStart is 32, so the file is cut to 72 bytes out of 32 + 100 + 50 = 182. The table of
    // entries stays whole, and both are still listed with their full sizes.
    bytes.resize(dataStart + 40);  // a keeps 40 bytes, b none
    writeFile(game / "cut.stuff", bytes);
    ArchiveSet archives;
    archives.openFolder(game.path());
    ASSERT_EQ(archives.entries().size(), 2u);
    ArchiveTree tree;
    tree.populate(archives);

    std::uint64_t written = 0;
    Status s = extractEntry(archives.entries()[0], dest.path(), "", false, &written);
    EXPECT_FALSE(s.ok());
    EXPECT_NE(s.message().find("cut short"), std::string::npos) << s.message();
    EXPECT_NE(s.message().find(dest / "a.bin"), std::string::npos) << s.message();
    // The count is the declared size, zeros included, even though only 40 bytes came from the
    // archive; the report below likewise gives 100 + 50 = 150.
    EXPECT_EQ(written, 100u);
    Bytes expected(100, 0);
    std::copy(a.begin(), a.begin() + 40, expected.begin());
    EXPECT_EQ(readFile(dest / "a.bin"), expected);

    TempDir all;
    ExtractionReport report = extractFolder(archives, tree, kTreeRoot, all.path());
    EXPECT_EQ(report.files, 2u);
    EXPECT_EQ(report.bytes, 150u);
    // Fatal, because failures[1] is read next. That second failure shows that the cut in a.bin did
    // not stop the run.
    ASSERT_EQ(report.failures.size(), 2u);
    EXPECT_EQ(report.failures[1].path, "b.bin");
    EXPECT_EQ(readFile(all / "b.bin"), Bytes(50, 0));
}

}  // namespace
}  // namespace vestrel
