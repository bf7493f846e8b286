/*
 * Checks how archives are read, from raw directory bytes up to whole folders. The parser is fed
 * byte vectors, good and damaged; the set tests write small archives into a TempDir, open them
 * with addArchive or openFolder, and compare the entry list, the stream list and the bytes that
 * readEntry, entryBytes and seekEntry give. Entries follow the order in which their archives were
 * opened and, within one, the order of its records, so plain indices serve as expected values. An
 * entry reaches its bytes through a pointer to a stream the set holds, so the set has to outlive
 * any reading.
 */
#include <gtest/gtest.h>
#ifndef _WIN32
#include <locale.h>
#include <wctype.h>
#endif

#include "archive/ArchiveSet.h"
#include "support/ArchiveBuilder.h"
#include "support/NameSamples.h"
#include "support/Required.h"

namespace vestrel {
namespace {

using test::bytesOf;
using test::patternBytes;
using test::RawBytes;
using test::stuffBytes;
using test::TempDir;
using test::writeFile;

// --- the directory, from bytes ----------------------------------------------

struct Expected {
    std::string path;
    // Counted from the start of the archive. It needs 64 bits because it is the directory's length
    // plus the sizes of the earlier records, and that sum can pass 4 GiB.
    std::uint64_t dataOffset;
};

struct DirectoryCase {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::vector<Expected> entries;
    // Tells of a count or record that could not be read whole, not of missing contents: the 4 GiB
    // case below stores no contents at all and still expects false.
    bool truncated;
};

// A record takes 4 bytes of size, 4 of name length, the name and 1 terminator, so 9 bytes plus the
// name; the first contents start where the directory ends, and later ones follow in record order.
// With a zero inside the name, the directory is 4 + (9 + 5) + (9 + 1) = 28 bytes, so "ab" is at 28
// and "e" one byte on, at 29. In a damaged file the directory ends after the last whole record:
// the lying count keeps "a.txt" at 4 + 9 + 5 = 18.
std::vector<DirectoryCase> directoryCases() {
    // 'F' fills the bytes after a damaged record: 0xFFFFFFFF as a name length.
    return {
        {"worked example: D = 4 + (9 + 7) + (9 + 5)",
         stuffBytes({{"abcdefg", patternBytes(100)}, {"hijkl", patternBytes(10)}}),
         {{"abcdefg", 34}, {"hijkl", 134}},
         false},
        {"names lower-cased with slashes, high bytes decoded as Windows-1250",
         stuffBytes({{"Tex\\Ship\\HULL.DDS", {}}, {"\xC4\xFF/Ab", bytesOf("x")}}),
         {{"tex/ship/hull.dds", 44}, {"Ä˙/ab", 44}},
         false},
        {"no files", RawBytes().u32(0).take(), {}, false},
        {"empty name", stuffBytes({{"", bytesOf("abc")}}), {{"", 13}}, false},
        {"name of 300 bytes kept whole",
         stuffBytes({{std::string(300, 'n'), {}}}),
         {{std::string(300, 'n'), 313}},
         false},
        {"zero inside the name ends it; the record keeps its length",
         RawBytes()
             .u32(2)
             .u32(1)
             .u32(5)
             .text({"ab\0cd", 5})
             .byte(0)
             .u32(0)
             .u32(1)
             .text("e")
             .byte(0)
             .take(),
         {{"ab", 28}, {"e", 29}},
         false},
        {"terminator that is not zero is skipped",
         RawBytes().u32(1).u32(2).u32(3).text("abcXzz").take(),
         {{"abc", 16}},
         false},
        {"offsets go past 4 GiB without wrapping",
         RawBytes()
             .u32(2)
             .u32(0xFFFFFFF0u)
             .u32(1)
             .text("a")
             .byte(0)
             .u32(0x20)
             .u32(1)
             .text("b")
             .byte(0)
             .take(),
         {{"a", 24}, {"b", 24 + 0xFFFFFFF0ull}},
         false},
        // Damaged ones: the records read whole stay, the rest is dropped.
        {"empty file", {}, {}, true},
        {"fileCount cut short", {1, 0}, {}, true},
        {"lying fileCount of 4e9 in 40 bytes",
         RawBytes().u32(4000000000u).u32(3).u32(5).text("a.txt").byte(0).byte(0xFF, 22).take(),
         {{"a.txt", 18}},
         true},
        {"name running past the end",
         RawBytes().u32(2).u32(0).u32(1).text("x").byte(0).u32(0).u32(1000).text("abc").take(),
         {{"x", 14}},
         true},
        {"terminator missing at the end",
         RawBytes().u32(1).u32(0).u32(3).text("abc").take(),
         {},
         true},
        {"name length 0xFFFFFFFF does not wrap",
         RawBytes().u32(1).u32(0).u32(0xFFFFFFFFu).text("abc").take(),
         {},
         true},
        {"record header cut short", RawBytes().u32(1).u32(7).byte(0, 3).take(), {}, true},
    };
}

TEST(ArchiveDirectory, ParsesGoodAndDamagedDirectories) {
    for (const DirectoryCase& c : directoryCases()) {
        SCOPED_TRACE(c.name);
        ArchiveDirectory dir = parseArchiveDirectory(c.bytes);
        EXPECT_EQ(dir.truncated, c.truncated);
        // A fatal check, since the loop below indexes both lists by the same number.
        ASSERT_EQ(dir.entries.size(), c.entries.size());
        for (std::size_t i = 0; i < c.entries.size(); ++i) {
            EXPECT_EQ(dir.entries[i].path, c.entries[i].path) << "entry " << i;
            EXPECT_EQ(dir.entries[i].dataOffset, c.entries[i].dataOffset) << "entry " << i;
            // The parser sees bytes alone, so it has no stream to link; entries of an ArchiveSet
            // do carry one.
            EXPECT_EQ(dir.entries[i].stream, nullptr);
        }
        // No more records are ever reserved than the bytes can hold (9 bytes each).
        EXPECT_LE(dir.entries.capacity(), c.bytes.size() / 9);
    }
}

TEST(ArchiveDirectory, KeepsStoredSizesAndNameLengths) {
    // The 18 bytes hold a directory and nothing after it, while the record claims 100 bytes of
    // contents. The size is reported as stored, not cut down to what is there.
    std::vector<std::uint8_t> bytes =
        RawBytes().u32(1).u32(100).u32(5).text({"ab\0cd", 5}).byte(0).take();
    ArchiveDirectory dir = parseArchiveDirectory(bytes);
    EXPECT_EQ(dir.fileCount, 1u);
    ASSERT_EQ(dir.entries.size(), 1u);
    EXPECT_EQ(dir.entries[0].size, 100u);
    // The path is "ab" up to the zero, yet the length stays 5, so that the stored name can be
    // found again byte for byte.
    EXPECT_EQ(dir.entries[0].nameLength, 5u);
}

TEST(ArchiveDirectory, NormalisesOnlyCapitalsAndBackslashes) {
    EXPECT_EQ(normaliseArchivePath("Models\\Ship\\HULL.Tri"), "models/ship/hull.tri");
    // The characters just outside A-Z and a-z are the ones an off-by-one range would catch: '@'
    // and '[' beside the capitals, '`' and '{' beside the small letters. The high bytes come
    // through unchanged because this function knows no code page.
    EXPECT_EQ(normaliseArchivePath("@[\\]^_`{|}~ \xC0\xC9\xFF"), "@[/]^_`{|}~ \xC0\xC9\xFF");
    EXPECT_EQ(normaliseArchivePath(""), "");
}

// Names are Windows-1250 bytes by default, decoded once into UTF-8; the
// stored bytes stay where the archive has them.
TEST(ArchiveSet, NamesAreDecodedInTheSetsCodePage) {
    TempDir dir;
    const std::string stored = test::kMapyLodzBytes + ".tri";
    writeFile(dir / "a.stuff", stuffBytes({{stored, bytesOf("x")}, {"plain.txt", bytesOf("y")}}));
    for (CodePage page : {kDefaultCodePage, CodePage::Windows1252, CodePage::Utf8}) {
        SCOPED_TRACE(std::string(codePageName(page)));
        const std::string path = test::mapyLodzPath(page) + ".tri";
        ArchiveSet set;
        // Set before openFolder, so that the names of the archives it reads are decoded in this
        // page.
        set.setNameCodePage(page);
        set.openFolder(dir.path());
        ASSERT_EQ(set.entries().size(), 2u);
        EXPECT_EQ(set.entries()[0].path, path);
        EXPECT_EQ(set.entries()[1].path, "plain.txt");
        // The same bytes are expected under each code page: decoding changes the path and leaves
        // the stored name alone.
        ByteSpan name = ArchiveSet::storedName(set.entries()[0]);
        EXPECT_EQ(std::string(name.begin(), name.end()), stored);
        EXPECT_EQ(set.findEntry(path), 0);
    }
    EXPECT_EQ(test::mapyLodzPath(kDefaultCodePage), "mapy/Łódź");
}

// --- reading entries ----------------------------------------------------------

TEST(ArchiveSet, ReadsEntriesThroughTheMappedArchive) {
    TempDir dir;
    std::vector<std::uint8_t> first = patternBytes(100), second = patternBytes(10, 2);
    writeFile(dir / "a.stuff", stuffBytes({{"abcdefg", first}, {"hijkl", second}, {"nil", {}}}));
    ArchiveSet set;
    set.addArchive(dir / "a.stuff");
    ASSERT_EQ(set.entries().size(), 3u);
    ASSERT_EQ(set.streams().size(), 1u);
    const auto& e = set.entries();
    EXPECT_EQ(e[0].stream, set.streams()[0].get());

    // Starts out false, so that the first EXPECT_TRUE can pass only if readEntry has written to
    // it.
    bool complete = false;
    EXPECT_EQ(ArchiveSet::readEntry(e[0], &complete), first);
    EXPECT_TRUE(complete);
    EXPECT_EQ(ArchiveSet::readEntry(e[1], &complete), second);
    EXPECT_TRUE(complete);
    // An entry of size 0 is complete without a single byte, so an empty result alone must not be
    // taken for a failure.
    EXPECT_TRUE(ArchiveSet::readEntry(e[2], &complete).empty());
    EXPECT_TRUE(complete);

    // seekEntry gives everything from the entry's data to the end of the archive.
    ByteSpan from = ArchiveSet::seekEntry(e[0]);
    // 100 + 10 bytes: the span does not stop at the entry's own size. A caller that wants one
    // entry has to cut it or use entryBytes.
    EXPECT_EQ(from.size(), first.size() + second.size());
    EXPECT_EQ(from[0], first[0]);

    EXPECT_EQ(set.findEntry("hijkl"), 1);
    // findEntry compares exactly and expects a path already in small letters;
    // findEntryIgnoringCase is the one that takes any letter case.
    EXPECT_EQ(set.findEntry("HIJKL"), -1);
}

TEST(ArchiveSet, ReadPastTheEndIsZeroFilledAndReportedShort) {
    TempDir dir;
    std::vector<std::uint8_t> big = patternBytes(1000);
    std::vector<std::uint8_t> bytes =
        stuffBytes({{"a", bytesOf("abcd")}, {"b", big}, {"c", bytesOf("hello")}});
    // The count, then three records of 9 + 1 bytes each, as all three names have one letter: the
    // contents start at 34.
    std::size_t dataStart = 4 + 3 * 10;
    // The file ends at 48. "a" has its 4 bytes at 34, "b" has 10 of its 1000 from 38 on, and "c"
    // would start at 1038, far past the end.
    bytes.resize(dataStart + 4 + 10);  // b is cut after 10 bytes, c is gone
    writeFile(dir / "cut.stuff", bytes);
    ArchiveSet set;
    set.addArchive(dir / "cut.stuff");
    ASSERT_EQ(set.entries().size(), 3u);
    const auto& e = set.entries();

    // Reset to true before each short read, so that a false seen afterwards comes from that read
    // and not from the one before.
    bool complete = true;
    std::vector<std::uint8_t> b = ArchiveSet::readEntry(e[1], &complete);
    EXPECT_FALSE(complete);
    // The result has the size the record claims, whatever the archive really holds, so callers can
    // index it by the entry's size.
    ASSERT_EQ(b.size(), 1000u);
    EXPECT_TRUE(std::equal(b.begin(), b.begin() + 10, big.begin()));
    EXPECT_TRUE(std::all_of(b.begin() + 10, b.end(), [](std::uint8_t x) { return x == 0; }));

    // What the archive holds of it, without the zeros.
    complete = true;
    ByteSpan held = ArchiveSet::entryBytes(e[1], &complete);
    EXPECT_FALSE(complete);
    // With both ends given, std::equal compares the lengths too, so a span of fewer or more than
    // 10 bytes fails here.
    EXPECT_TRUE(std::equal(held.begin(), held.end(), big.begin(), big.begin() + 10));
    EXPECT_EQ(held.size(), 10u);

    complete = true;
    EXPECT_EQ(ArchiveSet::readEntry(e[2], &complete), std::vector<std::uint8_t>(5, 0));
    EXPECT_FALSE(complete);
    // The offset itself lies past the end of the file; that gives an empty span instead of one
    // that starts out of bounds.
    EXPECT_TRUE(ArchiveSet::seekEntry(e[2]).empty());

    // A failed read spoils nothing: the good entry still reads whole.
    EXPECT_EQ(ArchiveSet::readEntry(e[0], &complete), bytesOf("abcd"));
    EXPECT_TRUE(complete);

    // Its stream is null, the default. Reading treats it like an archive with no bytes: zeros up
    // to the size, reported as short.
    ArchiveEntry orphan;  // no archive at all
    orphan.size = 3;
    EXPECT_EQ(ArchiveSet::readEntry(orphan, &complete), std::vector<std::uint8_t>(3, 0));
    EXPECT_FALSE(complete);
}

// --- folders --------------------------------------------------------------------

std::vector<std::string> streamNames(const ArchiveSet& set) {
    std::vector<std::string> names;
    // Keeps what follows the last slash. Without a slash, rfind gives npos, and npos + 1 is 0, so
    // the whole path is kept.
    for (const auto& s : set.streams()) names.push_back(s->path().substr(s->path().rfind('/') + 1));
    return names;
}

std::vector<std::string> entryPaths(const ArchiveSet& set) {
    std::vector<std::string> paths;
    for (const ArchiveEntry& e : set.entries()) paths.push_back(e.path);
    return paths;
}

TEST(ArchiveSet, OpenFolderTakesStuffFilesByNameIgnoringCase) {
    TempDir dir;
    // Stored as "Same.txt" here and "same.txt" in A.STUFF: both become the same path once
    // lower-cased, which makes the duplicate checked below.
    writeFile(dir / "b.stuff", stuffBytes({{"Same.txt", bytesOf("from b")}, {"b.txt", {}}}));
    writeFile(dir / "A.STUFF", stuffBytes({{"same.txt", bytesOf("from A")}}));
    writeFile(dir / "c.Stuff", RawBytes().u32(0).take());  // no files, still kept
    // Windows ignores letter case in file names: C.stuff would be c.Stuff.
    if (!test::kWindowsBuild)
        writeFile(dir / "C.stuff", stuffBytes({{"upper-c.txt", {}}}));
    // Zero bytes do not even hold a count, so the directory is truncated, but the file still gets
    // its stream.
    writeFile(dir / "empty.stuff", {});
    writeFile(dir / "_x.stuff", stuffBytes({{"x.txt", {}}}));
    // Not archives of this folder:
    writeFile(dir / "notes.txt", stuffBytes({{"notes.txt", {}}}));
    writeFile(dir / "x.stuffed", stuffBytes({{"stuffed.txt", {}}}));
    // A folder can carry the ending as well. It is neither opened as an archive nor searched for
    // the one inside it.
    std::filesystem::create_directory(dir / "sub.stuff");
    writeFile(dir / "sub.stuff/inner.stuff", stuffBytes({{"inner.txt", {}}}));

    ArchiveSet set;
    set.openFolder(dir.path());
    // Compared in capitals, so '_' sorts after the letters; C and c tie and
    // keep byte order.
    std::vector<std::string> names = {"A.STUFF", "b.stuff",     "C.stuff",
                                      "c.Stuff", "empty.stuff", "_x.stuff"};
    std::vector<std::string> paths = {"same.txt", "same.txt", "b.txt", "upper-c.txt", "x.txt"};
    if (test::kWindowsBuild) {
        // Takes out "C.stuff", and the next line its one path "upper-c.txt", as that file was not
        // written on Windows.
        names.erase(names.begin() + 2);
        paths.erase(paths.begin() + 3);
    }
    EXPECT_EQ(streamNames(set), names);
    EXPECT_EQ(entryPaths(set), paths);
    // The same path twice: two entries, the first archive's first.
    ASSERT_EQ(set.entries().size(), paths.size());
    ASSERT_EQ(set.streams().size(), names.size());
    EXPECT_EQ(set.entries()[0].stream, set.streams()[0].get());
    EXPECT_EQ(set.entries()[1].stream, set.streams()[1].get());
    EXPECT_EQ(ArchiveSet::readEntry(set.entries()[0]), bytesOf("from A"));
    EXPECT_EQ(ArchiveSet::readEntry(set.entries()[1]), bytesOf("from b"));
    // Of two entries with one path the lower index wins, so the archive that sorts first, A.STUFF,
    // hides the one in b.stuff.
    EXPECT_EQ(set.findEntry("same.txt"), 0);

    ArchiveSet again;
    // A trailing slash must change neither the scan nor the names cut from the stream paths.
    again.openFolder(dir.path() + "/");
    EXPECT_EQ(streamNames(again), streamNames(set));
    EXPECT_EQ(entryPaths(again), entryPaths(set));
}

TEST(ArchiveSet, OpenFolderReplacesEverything) {
    TempDir dir, empty;
    writeFile(dir / "a.stuff", stuffBytes({{"a.txt", bytesOf("a")}}));
    writeFile(dir / "plain-file", {});
    for (std::string other : {empty.path(), dir / "missing", dir / "plain-file"}) {
        SCOPED_TRACE(other);
        ArchiveSet set;
        set.openFolder(dir.path());
        // Makes sure there is something to drop; without it the checks after the second openFolder
        // could pass on a set that never held an entry.
        ASSERT_EQ(set.entries().size(), 1u);
        set.openFolder(other);
        EXPECT_TRUE(set.entries().empty());
        EXPECT_TRUE(set.streams().empty());
    }
}

TEST(ArchiveSet, KeepsAStreamForEveryArchiveTried) {
    TempDir dir;
    writeFile(dir / "empty.stuff", {});
    std::filesystem::create_directory(dir / "folder.stuff");
    ArchiveSet set;
    set.addArchive(dir / "missing.stuff");
    set.addArchive(dir / "empty.stuff");
    set.addArchive(dir / "folder.stuff");
    EXPECT_TRUE(set.entries().empty());
    // A stream is kept even for a file that could not be opened, so the n-th stream belongs to the
    // n-th addArchive call.
    ASSERT_EQ(set.streams().size(), 3u);
    EXPECT_FALSE(set.streams()[0]->isOpen());
    EXPECT_TRUE(set.streams()[1]->isOpen());  // empty: open, no bytes
    EXPECT_TRUE(set.streams()[1]->bytes().empty());
    EXPECT_FALSE(set.streams()[2]->isOpen());
    EXPECT_EQ(set.streams()[0]->path(), dir / "missing.stuff");
}

// Three archives, one path in all of them and one twice in the first: the
// first holder is marked as findEntry finds it.
TEST(ArchiveSet, PathSharesMarkTheFirstOfSeveralHolders) {
    TempDir dir;
    writeFile(dir / "a.stuff",
              stuffBytes({{"same.txt", {}}, {"twice.txt", {}}, {"twice.txt", {}}, {"a.txt", {}}}));
    writeFile(dir / "b.stuff", stuffBytes({{"b.txt", {}}, {"same.txt", {}}}));
    writeFile(dir / "c.stuff", stuffBytes({{"same.txt", {}}}));
    ArchiveSet set;
    for (const char* name : {"a.stuff", "b.stuff", "c.stuff"}) set.addArchive(dir / name);
    using S = ArchiveSet::PathShare;
    ASSERT_EQ(entryPaths(set),
              (std::vector<std::string>{"same.txt", "twice.txt", "twice.txt", "a.txt", "b.txt",
                                        "same.txt", "same.txt"}));
    // One mark per entry, in entry order. "same.txt" is First at 0 and Later at 5 and 6;
    // "twice.txt" is First at 1 and Later at 2, so two records inside one archive count as sharing
    // too; the two paths held once are Alone.
    EXPECT_EQ(set.pathShares(), (std::vector<S>{S::First, S::First, S::Later, S::Alone, S::Alone,
                                                S::Later, S::Later}));
    EXPECT_TRUE(ArchiveSet().pathShares().empty());
}

// --- letter case ---------------------------------------------------------------

TEST(ArchiveSet, FindsAPathInAnyLetterCaseOverTheCodePage) {
    TempDir dir;
    // Windows-1250: "Łódź\Żółw.txt", then "łódź\żółw.TXT" (the second is never found first).
    writeFile(dir / "a.stuff", stuffBytes({{"a.txt", {}},
                                           {"\xa3\xf3\x64\x9f\\\xaf\xf3\xb3w.txt", {}},
                                           {"\xb3\xf3\x64\x9f\\\xbf\xf3\xb3w.TXT", {}}}));
    ArchiveSet set;
    set.openFolder(dir.path());
    const struct {
        std::string path;
        std::int32_t index;
    } cases[] = {
        {"A.TXT", 0},         {"łódź/żółw.txt", 1},  {"ŁÓDŹ\\ŻÓŁW.TXT", 1},
        {"Łódź/Żółw.txt", 1}, {"lodz/zolw.txt", -1},  // letters differ, not only their case
        {"łódź/żółw", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(set.findEntryIgnoringCase(c.path), c.index) << c.path;
}

// Every character of every code page folds as the C library's Unicode
// tables make it small.
TEST(NameCodec, FoldsLetterCaseOfEveryCharacterOfTheCodePagesAsUnicodeDoes) {
    VESTREL_LINUX_ONLY("the C library's C.UTF-8 locale");
#ifndef _WIN32
    // Character handling alone is taken from C.UTF-8; the other categories stay those of the C
    // locale.
    locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    if (unicode == nullptr)
        GTEST_SKIP() << "no C.UTF-8 locale";
    const locale_t previous = uselocale(unicode);  // for mbrtowc and wcrtomb
    for (CodePage page : {CodePage::Windows1250, CodePage::Windows1251, CodePage::Windows1252,
                          CodePage::Dos437, CodePage::Dos852, CodePage::Latin1}) {
        // An int counter, as an 8-bit one could never pass 0xFF and the loop would not end.
        for (int b = 0x41; b <= 0xFF; ++b) {
            const std::string text = decodeName(std::string(1, char(b)), page);
            const std::string folded = foldLetterCase(text);
            std::mbstate_t state{};
            wchar_t c = 0;
            // Each byte must decode to exactly one character: mbrtowc returns how many bytes it
            // used, and that has to be the whole text.
            ASSERT_EQ(mbrtowc(&c, text.data(), text.size(), &state), text.size()) << text;
            const wchar_t small = wchar_t(towlower(wint_t(c)));
            char expected[8] = {};
            // Cleared again, since the conversion back must begin in the initial state.
            state = {};
            const std::size_t n = wcrtomb(expected, small, &state);
            // wcrtomb writes no closing zero for a character other than zero, so the length it
            // returned bounds the string.
            EXPECT_EQ(folded, std::string(expected, n))
                << codePageName(page) << " byte " << std::hex << b << ": " << text;
        }
    }
    // The thread's old locale comes back first, because freeing a locale that is still in use is
    // undefined.
    uselocale(previous);
    freelocale(unicode);
#endif
}

}  // namespace
}  // namespace vestrel
