// Writing archives: the writer, packing a folder, and changing an archive of
// the game folder in place without ever losing it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "archive/ArchiveEdit.h"
#include "archive/ArchiveSet.h"
#include "archive/ArchiveWriter.h"
#include "support/ArchiveBuilder.h"
#include "support/Required.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

namespace vestrel {
namespace {

namespace fs = std::filesystem;
using test::bytesOf;
using test::filesBelow;
using test::patternBytes;
using test::readFile;
using test::stuffBytes;
using test::TempDir;
using test::writeFile;
using Bytes = std::vector<std::uint8_t>;

// Runs vestrel-cli in folder scratch. fileSizeLimit (when not 0, in bytes)
// caps the size of every file the program writes, as a full disk would;
// then SIGXFSZ either kills it part-way (killOnLimit) or, ignored, makes the
// write fail.
test::ProgramRun runCli(const std::vector<std::string>& args, const std::string& scratch,
                        std::size_t fileSizeLimit = 0, bool killOnLimit = false) {
    // The command is a shell line built in order: the optional limit, the optional trap, then the
    // program. The first two must come before exec, because the program inherits the limit and the
    // signal setting from the shell.
    std::string command;
    if (fileSizeLimit != 0) {
        // The shell's ulimit -f counts in blocks of 512 bytes and the division rounds down, so
        // 100000 becomes 195 blocks, which is 99840 bytes. A nonzero value below 512 would become
        // a limit of 0 blocks.
        command = "ulimit -f " + std::to_string(fileSizeLimit / 512) + "; ";
        if (!killOnLimit)
            command += "trap '' XFSZ; ";  // an ignored signal stays ignored across exec
    }
    // exec puts the program in the shell's place, so a signal that ends it ends this very process
    // and no shell stays in between to turn the death into an exit code of its own.
    command += "exec " + test::shellQuoted(test::cliProgram());
    // Each argument is quoted by itself, so backslashes, spaces and bytes outside ASCII reach the
    // program unchanged and as one argument.
    for (const std::string& a : args) command += " " + test::shellQuoted(a);
    return test::runCommand(command, scratch);
}

// Each record's stored name and contents, as a reader sees them.
struct Record {
    std::string name;
    Bytes data;
    // Vectors of records are compared whole with EXPECT_EQ, so a test checks names, contents,
    // order and count in one step.
    bool operator==(const Record&) const = default;
};
// Returns the records in directory order and keeps names that occur twice. The name comes from the
// raw bytes at nameOffset, so letter case, separators and code-page bytes appear exactly as
// stored. The EXPECT checks record a failure but do not stop the function.
std::vector<Record> recordsOf(const std::string& archive) {
    MappedFile file;
    EXPECT_TRUE(file.open(archive)) << archive;
    ArchiveDirectory dir = parseArchiveDirectory(file.bytes());
    EXPECT_FALSE(dir.truncated);
    std::vector<Record> records;
    for (const ArchiveEntry& e : dir.entries) {
        ByteSpan name = file.bytes().subspan(e.nameOffset, e.nameLength);
        ByteSpan data = file.from(e.dataOffset).first(e.size);
        // Both spans point into file, which is local to this function, so name and contents are
        // copied into the record before it goes away.
        records.push_back({std::string(name.begin(), name.end()), {data.begin(), data.end()}});
    }
    return records;
}

// The mark is searched for anywhere in the string that filesBelow gives, so the test need not know
// the rest of a temporary file's name.
std::vector<std::string> temporaryFilesIn(const std::string& folder) {
    std::vector<std::string> found;
    for (const std::string& f : filesBelow(folder)) {
        if (f.find(".vestrel-tmp-") != std::string::npos)
            found.push_back(f);
    }
    return found;
}

// --- the writer -------------------------------------------------------------

TEST(ArchiveNames, OnlyNamesTheReaderGivesBackAsTheSameSafePathAreStored) {
    struct Case {
        std::string name;
        bool ok;
    };
    // The dot cases show that a part is refused when it is exactly "." or "..", not when it merely
    // contains dots. The lengths 255 and 256 pin the limit from both sides. The last name is given
    // its length of 3, because a plain literal would end at the zero byte and become the valid
    // name "a".
    const Case cases[] = {
        {"a.txt", true},
        {"Models\\Ship\\Hull.TRI", true},
        {"models/ship/hull.tri", true},
        {"caf\xe9\\\xb3.txt", true},  // code-page bytes are stored as they are
        {"..x\\y..", true},
        {std::string(255, 'n'), true},
        {std::string(256, 'n'), false},
        {"", false},
        {"\\abs.txt", false},
        {"/abs.txt", false},
        {"a\\..\\b", false},
        {"..", false},
        {"a/./b", false},
        {"a\\\\b", false},
        {"folder\\", false},
        {std::string("a\0b", 3), false},
    };
    for (const Case& c : cases) EXPECT_EQ(bool(checkArchiveName(c.name)), c.ok) << c.name;
}

TEST(ArchiveWriter, WritesTheLayoutTheReaderReadsFromFilesAndBytes) {
    TempDir dir;
    const Bytes big = patternBytes(3 << 20);  // larger than one copy block
    writeFile(dir / "big.bin", big);
    writeFile(dir / "source.bin", bytesOf("..hello.."));
    const Bytes inMemory = bytesOf("memory");
    // An item takes its contents from a source file, starting at an offset, or from bytes in
    // memory. The four items cover a slice of a file, an empty record with neither source, bytes
    // in memory and a whole file.
    std::vector<ArchiveItem> items(4);
    // Size 5 at offset 2 of "..hello.." picks out "hello", so an offset that was ignored would
    // show up as "..hel".
    items[0] = {"Docs\\Read Me.TXT", 5, dir / "source.bin", 2, {}};
    items[1] = {"empty", 0, {}, 0, {}};
    items[2] = {"m/mem.bin", std::uint32_t(inMemory.size()), {}, 0, inMemory};
    items[3] = {"big.bin", std::uint32_t(big.size()), dir / "big.bin", 0, {}};
    ASSERT_TRUE(writeArchive(items, dir / "out.stuff", ArchiveCommit::kReplace));

    const std::vector<Record> expected = {{"Docs\\Read Me.TXT", bytesOf("hello")},
                                          {"empty", {}},
                                          {"m/mem.bin", inMemory},
                                          {"big.bin", big}};
    EXPECT_EQ(recordsOf(dir / "out.stuff"), expected);
    // The same bytes as the reference encoder of the tests.
    EXPECT_EQ(readFile(dir / "out.stuff"), stuffBytes({{"Docs\\Read Me.TXT", bytesOf("hello")},
                                                       {"empty", {}},
                                                       {"m/mem.bin", inMemory},
                                                       {"big.bin", big}}));
    EXPECT_TRUE(temporaryFilesIn(dir.path()).empty());
}

TEST(ArchiveWriter, AFailureLeavesTheOldFileAndNoTemporaryFile) {
    TempDir dir;
    // The old file is a valid archive with contents unlike those of any case, so the byte
    // comparison after each failure notices even a partly written replacement.
    const Bytes old = stuffBytes({{"old.txt", bytesOf("old")}});
    writeFile(dir / "out.stuff", old);
    writeFile(dir / "short.bin", bytesOf("abc"));
    struct Case {
        const char* what;
        ArchiveItem item;
    };
    // Each case fails for one reason. The second asks for 10 bytes from a file of 3, which can
    // show up as late as the reading of the contents. The third has a size that fits short.bin, so
    // its name alone is at fault.
    const Case cases[] = {
        {"missing source", {"a", 3, dir / "missing.bin", 0, {}}},
        {"source shorter than its size", {"a", 10, dir / "short.bin", 0, {}}},
        {"unsafe name", {"..\\a", 3, dir / "short.bin", 0, {}}},
    };
    for (const Case& c : cases) {
        Status s = writeArchive({c.item}, dir / "out.stuff", ArchiveCommit::kDurable);
        EXPECT_FALSE(s) << c.what;
        EXPECT_FALSE(s.message().empty()) << c.what;
        EXPECT_EQ(readFile(dir / "out.stuff"), old) << c.what;
        EXPECT_TRUE(temporaryFilesIn(dir.path()).empty()) << c.what;
    }
}

// --- changing an archive in place -----------------------------------------

class ArchiveEditing : public ::testing::Test {
protected:
    void SetUp() override {
        // The tests refer to these records by index, so their order matters. Records 2 and 4
        // differ only in letter case, record 1 mixes both separators, record 3 has code-page
        // bytes, and record 6 is empty. Record 5 has a zero byte in its name, which
        // checkArchiveName refuses for new names, yet an edit must carry it over; its length of 11
        // is given so that the literal does not end at that byte.
        records = {
            {"Docs\\ReadMe.TXT", bytesOf("read me")},
            {"models/Ship\\hull.tri", patternBytes(1000, 2)},
            {"DUP.txt", bytesOf("first dup")},
            {"caf\xe9\\\xb3.txt", bytesOf("code page")},
            {"dup.TXT", bytesOf("second dup")},
            {std::string("zero\0inside", 11), bytesOf("kept")},
            {"last.bin", {}},
        };
        writeStuff(records);
        writeFile(dir / "new.bin", bytesOf("NEW CONTENTS"));
    }
    // The archive is built by the tests' encoder and not by writeArchive, so the starting point of
    // an edit does not depend on the code under test.
    void writeStuff(const std::vector<Record>& r) {
        std::vector<test::StuffRecord> stuff;
        for (const Record& x : r) stuff.push_back({x.name, x.data});
        writeFile(archive(), stuffBytes(stuff));
    }
    std::string archive() const { return dir / "Data1.stuff"; }

    TempDir dir;
    std::vector<Record> records;
};

TEST_F(ArchiveEditing, ReplaceAddAndRemoveKeepEveryOtherRecordAsStored) {
    struct Case {
        const char* what;
        ArchiveEdit edit;
        std::vector<Record> expected;
    };
    // This helper and the two after it derive the expected list from a copy of records, leaving
    // records itself unchanged for the next case. Everything outside the one edited record must
    // therefore match what SetUp stored, position included.
    auto with = [this](std::size_t i, Bytes data) {
        std::vector<Record> r = records;
        r[i].data = std::move(data);
        return r;
    };
    auto without = [this](std::size_t i) {
        std::vector<Record> r = records;
        r.erase(r.begin() + std::ptrdiff_t(i));
        return r;
    };
    auto added = [this](std::string name, Bytes data) {
        std::vector<Record> r = records;
        r.push_back({std::move(name), std::move(data)});
        return r;
    };
    const Bytes fresh = bytesOf("NEW CONTENTS");
    using Kind = ArchiveEdit::Kind;
    // An edit holds its kind, the stored name, a source path and bytes; the third case leaves the
    // path empty and supplies bytes instead. Replacing "dup.TXT" must change index 4 and leave
    // "DUP.txt" at index 2 alone, which shows that the match respects letter case.
    const Case cases[] = {
        {"replace, stored name kept",
         {Kind::kReplace, "models/Ship\\hull.tri", dir / "new.bin", {}},
         with(1, fresh)},
        {"replace the one named so",
         {Kind::kReplace, "dup.TXT", dir / "new.bin", {}},
         with(4, fresh)},
        {"replace from bytes", {Kind::kReplace, "last.bin", "", fresh}, with(6, fresh)},
        {"remove by code-page name", {Kind::kRemove, "caf\xe9\\\xb3.txt", "", {}}, without(3)},
        {"remove the first record", {Kind::kRemove, "Docs\\ReadMe.TXT", "", {}}, without(0)},
        {"add at the end",
         {Kind::kAdd, "New\\Dir\\File.BIN", dir / "new.bin", {}},
         added("New\\Dir\\File.BIN", fresh)},
    };
    for (const Case& c : cases) {
        // The archive is written anew for each case, so the indices in the expected lists hold
        // whatever the case before it removed or added.
        writeStuff(records);
        fs::remove(dir / "Data1.stuff.orig");
        ArchiveEditResult result;
        // With false as the third argument no backup is asked for, and the check for the .orig
        // file below confirms that none appears.
        ASSERT_TRUE(editArchive(archive(), c.edit, false, &result)) << c.what;
        EXPECT_EQ(recordsOf(archive()), c.expected) << c.what;
        EXPECT_FALSE(fs::exists(dir / "Data1.stuff.orig")) << c.what;
    }
    EXPECT_TRUE(temporaryFilesIn(dir.path()).empty());
}

TEST_F(ArchiveEditing, RefusalsLeaveTheArchiveAsItWas) {
    using Kind = ArchiveEdit::Kind;
    const Bytes before = readFile(archive());
    struct Case {
        const char* what;
        ArchiveEdit edit;
    };
    // Replace and add compare names differently. Replace needs the exact stored spelling, so
    // "docs/readme.txt" does not find "Docs\\ReadMe.TXT". Add ignores letter case and the kind of
    // separator, so "models\\ship/HULL.tri" collides with the stored "models/Ship\\hull.tri".
    const Case cases[] = {
        {"no such entry", {Kind::kReplace, "nothing.txt", dir / "new.bin", {}}},
        {"a name is matched as stored", {Kind::kReplace, "docs/readme.txt", dir / "new.bin", {}}},
        {"missing file", {Kind::kReplace, "last.bin", dir / "missing.bin", {}}},
        {"folder as file", {Kind::kReplace, "last.bin", dir.path(), {}}},
        {"add a path it holds", {Kind::kAdd, "models\\ship/HULL.tri", dir / "new.bin", {}}},
        {"add an unsafe name", {Kind::kAdd, "a\\..\\..\\b", dir / "new.bin", {}}},
    };
    for (const Case& c : cases) {
        // A backup is requested here, so the missing .orig file shows that a refused edit leaves
        // no backup behind either.
        EXPECT_FALSE(editArchive(archive(), c.edit, true)) << c.what;
        EXPECT_EQ(readFile(archive()), before) << c.what;
        EXPECT_FALSE(fs::exists(dir / "Data1.stuff.orig")) << c.what;
    }

    // A damaged archive would lose files if rewritten.
    Bytes cut = before;
    cut.resize(cut.size() - 3);
    writeFile(archive(), cut);
    // The same removal succeeds on the intact archive in the next test, so the refusal here comes
    // from the three missing bytes and not from the edit.
    Status s = editArchive(archive(), {Kind::kRemove, "last.bin", "", {}}, true);
    EXPECT_FALSE(s);
    EXPECT_NE(s.message().find("damaged"), std::string::npos) << s.message();
    EXPECT_EQ(readFile(archive()), cut);
    EXPECT_TRUE(temporaryFilesIn(dir.path()).empty());
}

TEST_F(ArchiveEditing, TheFirstChangeKeepsTheOriginalAndLaterOnesNeverOverwriteIt) {
    using Kind = ArchiveEdit::Kind;
    const Bytes original = readFile(archive());
    ArchiveEditResult result;
    ASSERT_TRUE(editArchive(archive(), {Kind::kRemove, "last.bin", "", {}}, true, &result));
    EXPECT_TRUE(result.backupCreated);
    EXPECT_EQ(result.backupPath, dir / "Data1.stuff.orig");
    // The same result object is passed again, so backupCreated has to be set back to false by this
    // second call.
    ASSERT_TRUE(editArchive(archive(), {Kind::kRemove, "DUP.txt", "", {}}, true, &result));
    EXPECT_FALSE(result.backupCreated);
    // The backup must equal the archive from before the first change. Had the second edit renewed
    // it, it would lack last.bin.
    EXPECT_EQ(readFile(dir / "Data1.stuff.orig"), original);
    EXPECT_EQ(recordsOf(archive()).size(), records.size() - 2);

    // The folder scan sees the changed archive alone, not its backup.
    ArchiveSet set;
    set.openFolder(dir.path());
    // That leaves 7 - 2 = 5 entries. The backup still holds last.bin, so reading it as well would
    // bring that name back and raise the count.
    EXPECT_EQ(set.entries().size(), records.size() - 2);
}

// --- the command line, with failures injected -------------------------------

class ArchiveCommands : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(game);
        // The two archives hold 3 and 2 records, and both have a shared.txt, so a command naming
        // that path must choose between them. Their extensions differ in letter case, and the
        // folder scan has to find both.
        writeFile(game + "/A.stuff", stuffBytes({{"Docs\\One.txt", bytesOf("one")},
                                                 {"Big\\Blob.bin", patternBytes(300000, 3)},
                                                 {"shared.txt", bytesOf("in A")}}));
        writeFile(game + "/b.STUFF",
                  stuffBytes({{"shared.txt", bytesOf("in B")}, {"only\\b.txt", bytesOf("b")}}));
        writeFile(dir / "new.bin", patternBytes(200000, 9));
    }
    // Extracts one path and returns its bytes. The output folder is deleted first, so a file left
    // by an earlier call cannot pass for a new result. Extracting a single path puts the file
    // directly into x under its last component: "new/sub/file.bin" is read back from x/file.bin.
    Bytes extracted(const std::string& path) {
        fs::remove_all(dir / "x");
        test::ProgramRun r = runCli({"extract", game, dir / "x", path}, dir.path());
        EXPECT_EQ(r.status, 0) << r.all();
        return readFile(dir / ("x/" + fs::path(path).filename().string()));
    }

    TempDir dir;
    // The initializer uses dir, and members are initialized in order of declaration, so dir has to
    // stay above this line.
    std::string game = dir / "game";
};

TEST_F(ArchiveCommands, ReplaceAddRemoveThenExtractGiveTheNewBytesAndKeepTheRest) {
    const Bytes b = readFile(game + "/b.STUFF");
    // The command line finds "shared.txt" from "SHARED.TXT", whereas editArchive itself wants the
    // stored spelling. Of the two archives with that path, A.stuff is the one changed.
    test::ProgramRun r = runCli({"replace", game, "SHARED.TXT", dir / "new.bin"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.all();
    EXPECT_NE(r.all().find("also in"), std::string::npos) << r.all();  // says which one
    EXPECT_EQ(extracted("shared.txt"), patternBytes(200000, 9));
    EXPECT_EQ(readFile(game + "/b.STUFF"), b);  // only the archive holding it
    EXPECT_TRUE(fs::exists(game + "/A.stuff.orig"));

    r = runCli({"add", game, "A.stuff", "New/Sub/File.BIN", dir / "new.bin"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.all();
    r = runCli({"remove", game, "docs/one.txt"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.all();
    // The replaced shared.txt keeps its place and the added file comes last. Its name was given
    // with slashes and is stored with backslashes, while its letter case is kept.
    const std::vector<Record> expected = {{"Big\\Blob.bin", patternBytes(300000, 3)},
                                          {"shared.txt", patternBytes(200000, 9)},
                                          {"New\\Sub\\File.BIN", patternBytes(200000, 9)}};
    EXPECT_EQ(recordsOf(game + "/A.stuff"), expected);
    EXPECT_EQ(extracted("new/sub/file.bin"), patternBytes(200000, 9));
    EXPECT_EQ(extracted("big/blob.bin"), patternBytes(300000, 3));

    // Names are stored in the game's code page, Windows-1250 unless --names says otherwise.
    r = runCli({"add", game, "b.STUFF", "\xc5\x81/\xc5\xbc.txt", dir / "new.bin"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.all();
    // The argument was UTF-8: the two-byte characters c5 81 and c5 bc become the single bytes a3
    // and bf of Windows-1250, and the slash becomes a backslash.
    EXPECT_EQ(recordsOf(game + "/b.STUFF").back().name, "\xa3\\\xbf.txt");
    EXPECT_EQ(
        runCli({"add", game, "b.STUFF", "\xe6\x97\xa5.txt", dir / "new.bin"}, dir.path()).status,
        1);  // no such character in Windows-1250
    r = runCli({"add", game, "b.STUFF", "\xe6\x97\xa5.txt", dir / "new.bin", "--names", "utf-8"},
               dir.path());
    ASSERT_EQ(r.status, 0) << r.all();
    // With --names utf-8 the three bytes of the character are stored unchanged, so the name that
    // was refused a moment ago now fits.
    EXPECT_EQ(recordsOf(game + "/b.STUFF").back().name, "\xe6\x97\xa5.txt");

    // Status 1 means that the command was understood but could not be done: the entry is already
    // gone, or the archive does not exist. Status 2 stands for a wrong command line, here a
    // replace without its new file.
    EXPECT_EQ(runCli({"remove", game, "docs/one.txt"}, dir.path()).status, 1);
    EXPECT_EQ(runCli({"add", game, "c.stuff", "x", dir / "new.bin"}, dir.path()).status, 1);
    EXPECT_EQ(runCli({"replace", game, "only/b.txt"}, dir.path()).status, 2);
}

// Windows has no per-process file size limit (RLIMIT_FSIZE) to make a
// write fail or kill the program part-way.
#define VESTREL_NEEDS_FILE_SIZE_LIMIT() \
    VESTREL_LINUX_ONLY("no file size limit (RLIMIT_FSIZE) to stop a write part-way")

TEST_F(ArchiveCommands, AWriteFailingPartWayLeavesTheArchiveByteIdentical) {
    VESTREL_NEEDS_FILE_SIZE_LIMIT();
    // The new archive would hold the 300000 bytes of Big\Blob.bin and the 200000 of new.bin, about
    // five times the limit of 100000, so the write cannot finish.
    const Bytes before = readFile(game + "/A.stuff");
    // The new archive outgrows the limit part-way through its contents.
    test::ProgramRun r =
        runCli({"replace", game, "docs/one.txt", dir / "new.bin"}, dir.path(), 100000);
    // The signal is ignored in this run, so the program sees a failed write, can report it and can
    // clean up, unlike the killed process in the next test.
    EXPECT_EQ(r.status, 1) << r.all();
    EXPECT_NE(r.all().find("cannot write"), std::string::npos) << r.all();
    EXPECT_EQ(readFile(game + "/A.stuff"), before);
    EXPECT_TRUE(temporaryFilesIn(game).empty());
    // A failed change must not leave a backup either, since the archive it would guard was never
    // changed.
    EXPECT_FALSE(fs::exists(game + "/A.stuff.orig"));
}

TEST_F(ArchiveCommands, AProcessKilledPartWayLeavesTheArchiveAndTheNextChangeClearsItsLeftover) {
    VESTREL_NEEDS_FILE_SIZE_LIMIT();
#ifndef _WIN32
    // SIGXFSZ is not defined on Windows, so the skip above, which acts at run time, would not be
    // enough to let this part compile there.
    const Bytes before = readFile(game + "/A.stuff");
    test::ProgramRun r =
        runCli({"replace", game, "docs/one.txt", dir / "new.bin"}, dir.path(), 100000, true);
    // A death by signal is reported as 128 plus the signal number, so an ordinary failure with
    // status 1 cannot pass for the kill this test needs.
    EXPECT_EQ(r.status, 128 + SIGXFSZ) << r.all();
    EXPECT_EQ(readFile(game + "/A.stuff"), before);
    // A killed process has no chance to clean up, so exactly one temporary file must remain. The
    // test stops here otherwise, because the message checked further down counts on that one file.
    ASSERT_EQ(temporaryFilesIn(game).size(), 1u);
    // The leftover is no archive to the folder scan.
    ArchiveSet set;
    set.openFolder(game);
    // These are the 3 records of A.stuff and the 2 of b.STUFF, with shared.txt counted once for
    // each archive.
    EXPECT_EQ(set.entries().size(), 5u);

    // This change goes to b.STUFF, while the leftover came from a change to A.stuff. The clean-up
    // therefore covers the whole folder and not just the archive being edited.
    r = runCli({"remove", game, "only/b.txt"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.all();
    EXPECT_NE(r.all().find("removed 1 temporary file"), std::string::npos) << r.all();
    EXPECT_TRUE(temporaryFilesIn(game).empty());
    EXPECT_EQ(readFile(game + "/A.stuff"), before);
#endif
}

// --- pack -------------------------------------------------------------------

TEST(PackCommand, PackListExtractGivesBackEveryFileInTheTreeOrder) {
    TempDir dir;
    const std::string src = dir / "src";
    // The list is deliberately not in the expected order, so a result that merely followed the
    // order of creation would fail. It includes an empty file, a name with a space and a deep
    // folder.
    const std::vector<std::pair<std::string, Bytes>> files = {
        {"Models/Ship/Hull.tri", patternBytes(5000, 1)},
        {"models2/x.txt", bytesOf("x")},
        {"a.txt", bytesOf("a")},
        {"Models/crate.tri", patternBytes(70, 2)},
        {"Models/Ship/a b.dds", {}},
        {"zz/deep/er/file", patternBytes(3, 4)},
    };
    for (const auto& [name, data] : files) {
        fs::create_directories(fs::path(src + "/" + name).parent_path());
        writeFile(src + "/" + name, data);
    }
#ifndef _WIN32
    // Links and FIFOs need privileges or do not exist on Windows.
    fs::create_symlink("/etc/hostname", src + "/outside.lnk");
    // The target is relative to the folder of the link, so this leads to src/a.txt, inside the
    // packed tree, while the link before it leads out of the tree.
    fs::create_symlink("../a.txt", src + "/zz/inside.lnk");
    // Opening a FIFO for reading normally waits for a writer, so pack has to recognize it and pass
    // over it or this test would hang.
    mkfifo((src + "/pipe").c_str(), 0644);
#endif
    fs::create_directories(dir / "game");
    // The output inside the folder is left out, also when it is there already.
    writeFile(src + "/Out.stuff", bytesOf("old"));

    test::ProgramRun r = runCli({"pack", src, src + "/Out.stuff"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.all();
    // The order ignores letter case: crate.tri comes before Ship, although a capital S sorts
    // before a small c in ASCII. It also goes folder by folder: comparing whole strings would put
    // models2 before the contents of Models, because "2" sorts before the backslash.
    std::vector<std::string> treeOrder = {
        "a.txt",          "Models\\crate.tri", "Models\\Ship\\a b.dds", "Models\\Ship\\Hull.tri",
        "models2\\x.txt", "zz\\deep\\er\\file"};
    // The outside link and the FIFO are named in the output but not stored, and the run still
    // succeeds. The link that stays inside the tree is stored like a file.
    if (!test::kWindowsBuild) {
        EXPECT_NE(r.all().find("outside.lnk"), std::string::npos) << r.all();
        EXPECT_NE(r.all().find("pipe"), std::string::npos) << r.all();
        treeOrder.push_back("zz\\inside.lnk");
    }
    std::vector<std::string> names;
    for (const Record& rec : recordsOf(src + "/Out.stuff")) names.push_back(rec.name);
    EXPECT_EQ(names, treeOrder);

    // The move puts the archive into a folder that extract can read, and also takes it out of src,
    // so the second pack below does not store it as a file.
    fs::rename(src + "/Out.stuff", dir / "game/Out.stuff");
    r = runCli({"extract", dir / "game", dir / "x"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.all();
    for (const auto& [name, data] : files) {
        std::string lower = name;
        // Extracted paths are all in lower case, so the expected path is lowered too. The cast is
        // needed because tolower is undefined for negative char values other than EOF.
        for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_EQ(readFile(dir / "x/" + lower), data) << name;
    }
    if (!test::kWindowsBuild) {
        // The link was stored with the contents of its target, so what comes back is the "a" of
        // a.txt.
        EXPECT_EQ(readFile(dir / "x/zz/inside.lnk"), bytesOf("a"));
    }

    r = runCli({"pack", src, dir / "slash.stuff", "--separator", "/"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.all();
    // The order is the same with the other separator: a.txt is at index 0 and crate.tri follows at
    // index 1.
    EXPECT_EQ(recordsOf(dir / "slash.stuff")[1].name, "Models/crate.tri");
}

// The paths are relative to the folder being packed. Each file gets the same one-byte contents, so
// a refusal can depend only on the names.
struct PackRefusal {
    const char* what;
    std::vector<std::string> files;
};

void expectPackRefused(const std::vector<PackRefusal>& cases) {
    TempDir dir;
    for (const PackRefusal& c : cases) {
        // One temporary folder serves all cases, so the files of the case before are removed
        // first; otherwise they would be packed along with the new ones.
        fs::remove_all(dir / "src");
        for (const std::string& f : c.files) {
            fs::create_directories(fs::path(dir / "src/" + f).parent_path());
            writeFile(dir / "src/" + f, bytesOf("x"));
        }
        test::ProgramRun r = runCli({"pack", dir / "src", dir / "out.stuff"}, dir.path());
        EXPECT_EQ(r.status, 1) << c.what << r.all();
        EXPECT_FALSE(fs::exists(dir / "out.stuff")) << c.what;
    }
}

TEST(PackCommand, NamesTheArchiveCannotHoldAreRefusedAndNothingIsWritten) {
    // The stored path has 200 + 1 + 60 = 261 bytes and is too long as a whole, while each part
    // stays below the 255 bytes that common file systems allow for one name, so the file can be
    // created on disk.
    expectPackRefused(
        {{"name over 255 bytes", {std::string(200, 'd') + "/" + std::string(60, 'f')}}});
    TempDir dir;
    EXPECT_EQ(runCli({"pack", dir / "missing", dir / "out.stuff"}, dir.path()).status, 1);
    // The source folder does not exist here either, yet the status is 2 and not 1, so the bad
    // separator is found before the folder is looked at.
    EXPECT_EQ(runCli({"pack", dir / "src", dir / "o.stuff", "--separator", ":"}, dir.path()).status,
              2);
}

TEST(PackCommand, TwoPathsThatDifferOnlyInLetterCaseAreRefused) {
    VESTREL_LINUX_ONLY("the file system ignores letter case: the two paths are one file there");
    // Both the folder and the file name differ in letter case, so the two paths become equal only
    // when case is ignored over the whole path.
    expectPackRefused({{"same path but for case", {"Sub/A.txt", "sub/a.TXT"}}});
}

}  // namespace
}  // namespace vestrel
