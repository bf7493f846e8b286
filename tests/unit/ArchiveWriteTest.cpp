// Writing archives: the writer, packing a folder, and changing an archive of
// the game folder in place without ever losing it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "archive/ArchiveSet.h"
#include "change/ArchiveEdit.h"
#include "change/ArchiveWriter.h"
#include "support/ArchiveBuilder.h"
#include "support/Required.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"
#include "util/ReplacingFile.h"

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
// environment (shell words such as "A=1 B=2") goes before the program.
test::ProgramRun runCli(const std::vector<std::string>& args, const std::string& scratch,
                        std::size_t fileSizeLimit = 0, bool killOnLimit = false,
                        const std::string& environment = {}) {
    std::string command;
    if (fileSizeLimit != 0) {
        // In a POSIX shell ulimit -f counts blocks of 512 bytes, so the limit is rounded down to a
        // whole block: 100000 becomes 195 blocks, or 99,840 bytes.
        command = "ulimit -f " + std::to_string(fileSizeLimit / 512) + "; ";
        if (!killOnLimit)
            command += "trap '' XFSZ; ";  // an ignored signal stays ignored across exec
    }
    // With exec the program takes the shell's place, so an exit status or a fatal signal is the
    // program's own. The environment words go in unquoted, as they are several shell words; the
    // caller quotes values that need it.
    command += (environment.empty() ? "exec " : "exec env " + environment + " ") +
               test::shellQuoted(test::cliProgram());
    // Quoted one by one, so spaces, backslashes and code-page bytes arrive as a single argument
    // each.
    for (const std::string& a : args) command += " " + test::shellQuoted(a);
    return test::runCommand(command, scratch);
}

// Each record's stored name and contents, as a reader sees them.
struct Record {
    std::string name;
    Bytes data;
    // Lets EXPECT_EQ compare whole lists of records, so order, names and contents are checked in
    // one step.
    bool operator==(const Record&) const = default;
};
// Reads an archive back with the parser itself and fails the test if the directory is truncated.
// Names and contents are copied out, because the spans point into the mapping, which ends with
// this function.
std::vector<Record> recordsOf(const std::string& archive) {
    MappedFile file;
    EXPECT_TRUE(file.open(archive)) << archive;
    ArchiveDirectory dir = parseArchiveDirectory(file.bytes());
    EXPECT_FALSE(dir.truncated);
    std::vector<Record> records;
    for (const ArchiveEntry& e : dir.entries) {
        // Taken from the stored bytes and not from the entry's path, which has lost its capitals
        // and backslashes.
        ByteSpan name = file.bytes().subspan(e.nameOffset, e.nameLength);
        ByteSpan data = file.from(e.dataOffset).first(e.size);
        records.push_back({std::string(name.begin(), name.end()), {data.begin(), data.end()}});
    }
    return records;
}

std::vector<std::string> temporaryFilesIn(const std::string& folder) {
    std::vector<std::string> found;
    // Searches the whole tree below the folder, so a temporary file left in a subfolder counts as
    // well.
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
    // Dots are refused only where they make up a whole part: "..x\\y.." passes, "a\\..\\b" and
    // "a/./b" do not. Empty parts are refused too, from a leading, doubled or trailing separator.
    // A zero byte would end the name for the reader, which would then give back another path than
    // the one stored. The longest name has 255 bytes.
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
    const Bytes big = test::noiseBytes(3 << 20);  // larger than one copy block
    writeFile(dir / "big.bin", big);
    writeFile(dir / "source.bin", bytesOf("..hello.."));
    const Bytes inMemory = bytesOf("memory");
    std::vector<ArchiveItem> items(4);
    // Size 5 from offset 2 of "..hello..", so the dots on both sides must stay out: an item can be
    // a slice of a larger file, which is how records of an old archive can be carried over.
    items[0] = {"Docs\\Read Me.TXT", 5, dir / "source.bin", 2, {}};
    // With size 0 there is neither a source file nor bytes in memory, and no file has to be opened
    // for it.
    items[1] = {"empty", 0, {}, 0, {}};
    items[2] = {"m/mem.bin", std::uint32_t(inMemory.size()), {}, 0, inMemory};
    items[3] = {"big.bin", std::uint32_t(big.size()), dir / "big.bin", 0, {}};
    ASSERT_TRUE(writeArchive(items, dir / "out.stuff", ArchiveCommit::kReplace));

    const std::vector<Record> expected = {{"Docs\\Read Me.TXT", bytesOf("hello")},
                                          {"empty", {}},
                                          {"m/mem.bin", inMemory},
                                          {"big.bin", big}};
    // Read back through the parser first, for a failure that names the record; the comparison of
    // bytes after it also covers what the parser skips, such as terminators and anything at the
    // end.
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
    const Bytes old = stuffBytes({{"old.txt", bytesOf("old")}});
    writeFile(dir / "out.stuff", old);
    writeFile(dir / "short.bin", bytesOf("abc"));
    struct Case {
        const char* what;
        ArchiveItem item;
    };
    // Each case has one fault. The unsafe name has a source that holds its 3 bytes, so nothing but
    // the name can stop it; the second claims 10 bytes of a file of 3, which must fail and not be
    // padded.
    const Case cases[] = {
        {"missing source", {"a", 3, dir / "missing.bin", 0, {}}},
        {"source shorter than its size", {"a", 10, dir / "short.bin", 0, {}}},
        {"unsafe name", {"..\\a", 3, dir / "short.bin", 0, {}}},
    };
    for (const Case& c : cases) {
        Status s = writeArchive({c.item}, dir / "out.stuff", ArchiveCommit::kDurable);
        EXPECT_FALSE(s) << c.what;
        EXPECT_FALSE(s.message().empty()) << c.what;
        // The target existed before, so a failed write has to leave it in place, not just avoid
        // making a broken one.
        EXPECT_EQ(readFile(dir / "out.stuff"), old) << c.what;
        EXPECT_TRUE(temporaryFilesIn(dir.path()).empty()) << c.what;
    }
}

// --- changing an archive in place -----------------------------------------

class ArchiveEditing : public ::testing::Test {
protected:
    void SetUp() override {
        // The tests pick records by position. 2 and 4 are one path once lower-cased but differ as
        // stored; 3 has bytes above 0x7F; 5 has a zero inside its name, which a rewrite through
        // the decoded path would cut off; 6 is empty, so its data offset is the end of the file.
        // Both kinds of slash occur, since a rewrite must not turn one into the other.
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
    // Writes the archive anew from a list; tests call it to go back to the start or to set up
    // other records.
    void writeStuff(const std::vector<Record>& r) {
        std::vector<test::StuffRecord> stuff;
        for (const Record& x : r) stuff.push_back({x.name, x.data});
        writeFile(archive(), stuffBytes(stuff));
    }
    std::string archive() const { return dir / "Data1.stuff"; }

    TempDir dir;
    // What the archive holds after SetUp. Tests copy it and change the copy to get the expected
    // result.
    std::vector<Record> records;
};

TEST_F(ArchiveEditing, ReplaceAddAndRemoveKeepEveryOtherRecordAsStored) {
    struct Case {
        const char* what;
        ArchiveEdit edit;
        std::vector<Record> expected;
    };
    // This and the next two build the expected list from the full records with one change, so an
    // edit that touches any other record, or its place, shows up as a difference.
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
    // "dup.TXT" must hit record 4 although record 2 has the same path when case is ignored:
    // editArchive matches the stored name byte for byte. New contents come from a file, or from
    // bytes when the path is empty.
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
        // Each case starts from the seven records again, because the edit before it changed the
        // file.
        writeStuff(records);
        fs::remove(dir / "Data1.stuff.orig");
        ArchiveEditResult result;
        // The false asks for no backup, and the loop checks that no .orig appears.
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
    // The replaced name must equal the stored bytes, so "docs/readme.txt" does not find
    // "Docs\\ReadMe.TXT". Adding is stricter the other way round: "models\\ship/HULL.tri" is
    // refused because it gives the same path as the stored "models/Ship\\hull.tri".
    const Case cases[] = {
        {"no such entry", {Kind::kReplace, "nothing.txt", dir / "new.bin", {}}},
        {"a name is matched as stored", {Kind::kReplace, "docs/readme.txt", dir / "new.bin", {}}},
        {"missing file", {Kind::kReplace, "last.bin", dir / "missing.bin", {}}},
        {"folder as file", {Kind::kReplace, "last.bin", dir.path(), {}}},
        {"add a path it holds", {Kind::kAdd, "models\\ship/HULL.tri", dir / "new.bin", {}}},
        {"add an unsafe name", {Kind::kAdd, "a\\..\\..\\b", dir / "new.bin", {}}},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(editArchive(archive(), c.edit, true)) << c.what;
        EXPECT_EQ(readFile(archive()), before) << c.what;
        // A backup is asked for here, yet a refused edit leaves none: an .orig stands for a change
        // that was made.
        EXPECT_FALSE(fs::exists(dir / "Data1.stuff.orig")) << c.what;
    }

    // A damaged archive would lose files if rewritten: the records after the
    // damage, or the contents past the end.
    Bytes cut = before;
    // The last record is empty, so the three bytes come off "kept", the contents of the record
    // before it. Removing "last.bin" has to be refused although that entry itself is whole.
    cut.resize(cut.size() - 3);
    const Bytes middleCut =
        test::RawBytes()
            .append(stuffBytes({{"first.txt", bytesOf("1")}, {"second.txt", bytesOf("2")}}))
            .take();
    Bytes lyingName = middleCut;  // the second record's name runs past the end
    // The second record starts at 4 + (9 + 9) = 22, and its name length 4 bytes later, at 26. The
    // low byte goes from 10 to 255, more than the 43 bytes of the file can hold.
    lyingName[4 + 9 + 9 + 4] = 0xFF;
    Bytes countTooHigh = middleCut;  // a third record that is not there
    // The low byte of the count goes from 2 to 3. The third record would start at 41, where just
    // the two content bytes are left, too few for its 8-byte header.
    countTooHigh[0] = 3;
    // The first record claims 1000 bytes and stores 1. That also moves the place where the second
    // one's contents should start past the end.
    const Bytes lyingSize =
        stuffBytes({{"first.txt", bytesOf("1"), 1000}, {"second.txt", bytesOf("2")}});
    const struct {
        const char* what;
        Bytes bytes;
        const char* edited;
    } damages[] = {
        {"contents cut short", cut, "last.bin"},
        {"a middle record's name runs past the end", lyingName, "first.txt"},
        {"more records claimed than stored", countTooHigh, "first.txt"},
        {"a middle record's size runs past the end", lyingSize, "second.txt"},
    };
    for (const auto& d : damages) {
        writeFile(archive(), d.bytes);
        Status s = editArchive(archive(), {Kind::kRemove, d.edited, "", {}}, true);
        EXPECT_FALSE(s) << d.what;
        // Being refused is not enough: the message has to name the damage, or another cause, such
        // as an entry not found, would pass for it.
        EXPECT_NE(s.message().find("damaged"), std::string::npos) << d.what << s.message();
        EXPECT_EQ(readFile(archive()), d.bytes) << d.what;
        EXPECT_TRUE(temporaryFilesIn(dir.path()).empty()) << d.what;
    }
}

TEST_F(ArchiveEditing, TheFirstChangeKeepsTheOriginalAndLaterOnesNeverOverwriteIt) {
    using Kind = ArchiveEdit::Kind;
    const Bytes original = readFile(archive());
    ArchiveEditResult result;
    ASSERT_TRUE(editArchive(archive(), {Kind::kRemove, "last.bin", "", {}}, true, &result));
    // True when this call made the backup; the second edit reports false while the .orig is still
    // there. It tells what was done, not what exists.
    EXPECT_TRUE(result.backupCreated);
    EXPECT_EQ(result.backupPath, dir / "Data1.stuff.orig");
    ASSERT_TRUE(editArchive(archive(), {Kind::kRemove, "DUP.txt", "", {}}, true, &result));
    EXPECT_FALSE(result.backupCreated);
    // Compared after two edits: a backup renewed by the second one would lack "last.bin".
    EXPECT_EQ(readFile(dir / "Data1.stuff.orig"), original);
    EXPECT_EQ(recordsOf(archive()).size(), records.size() - 2);

    // The folder scan sees the changed archive alone, not its backup.
    ArchiveSet set;
    set.openFolder(dir.path());
    EXPECT_EQ(set.entries().size(), records.size() - 2);
}

// --- the command line, with failures injected -------------------------------

class ArchiveCommands : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(game);
        // "shared.txt" lies in both archives, and A.stuff sorts first, so lookups by path land
        // there. Blob.bin makes A.stuff larger than the 100000-byte limit of the failing writes
        // below.
        writeFile(game + "/A.stuff", stuffBytes({{"Docs\\One.txt", bytesOf("one")},
                                                 {"Big\\Blob.bin", patternBytes(300000, 3)},
                                                 {"shared.txt", bytesOf("in A")}}));
        writeFile(game + "/b.STUFF",
                  stuffBytes({{"shared.txt", bytesOf("in B")}, {"only\\b.txt", bytesOf("b")}}));
        writeFile(dir / "new.bin", patternBytes(200000, 9));
    }
    Bytes extracted(const std::string& path) {
        // An earlier result is cleared away, so a file read below must come from this run.
        fs::remove_all(dir / "x");
        test::ProgramRun r = runCli({"extract", game, dir / "x", path}, dir.path());
        EXPECT_EQ(r.status, 0) << r.all();
        // The name is UTF-8: cut by hand, as a narrow fs::path on Windows
        // would read it in the ANSI code page.
        return readFile(dir / ("x/" + path.substr(path.find_last_of('/') + 1)));
    }

    // Declared before game, whose initialiser uses it: members are made in the order of
    // declaration.
    TempDir dir;
    std::string game = dir / "game";
};

TEST_F(ArchiveCommands, ReplaceAddRemoveThenExtractGiveTheNewBytesAndKeepTheRest) {
    const Bytes b = readFile(game + "/b.STUFF");
    // No archive is named, so the command finds the entry itself, in any letter case, and takes
    // the first holder, A.stuff.
    test::ProgramRun r = runCli({"replace", game, "SHARED.TXT", dir / "new.bin"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.all();
    EXPECT_NE(r.all().find("also in"), std::string::npos) << r.all();  // says which one
    EXPECT_EQ(extracted("shared.txt"), patternBytes(200000, 9));
    EXPECT_EQ(readFile(game + "/b.STUFF"), b);  // only the archive holding it
    // The command keeps a backup unless --no-backup is given.
    EXPECT_TRUE(fs::exists(game + "/A.stuff.orig"));

    r = runCli({"add", game, "A.stuff", "New/Sub/File.BIN", dir / "new.bin"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.all();
    r = runCli({"remove", game, "docs/one.txt"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.all();
    // Three changes in a row: the replaced record keeps its place and stored name, the added one
    // stands at the end with its slashes stored as backslashes, and "Docs\\One.txt" is gone.
    const std::vector<Record> expected = {{"Big\\Blob.bin", patternBytes(300000, 3)},
                                          {"shared.txt", patternBytes(200000, 9)},
                                          {"New\\Sub\\File.BIN", patternBytes(200000, 9)}};
    EXPECT_EQ(recordsOf(game + "/A.stuff"), expected);
    EXPECT_EQ(extracted("new/sub/file.bin"), patternBytes(200000, 9));
    EXPECT_EQ(extracted("big/blob.bin"), patternBytes(300000, 3));

    // Names are stored in the game's code page, Windows-1250 unless --names says otherwise.
    r = runCli({"add", game, "b.STUFF", "\xc5\x81/\xc5\xbc.txt", dir / "new.bin"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.all();
    // The argument is UTF-8, two bytes for each of the two letters; what is stored is their single
    // Windows-1250 bytes A3 and BF.
    EXPECT_EQ(recordsOf(game + "/b.STUFF").back().name, "\xa3\\\xbf.txt");
    EXPECT_EQ(
        runCli({"add", game, "b.STUFF", "\xe6\x97\xa5.txt", dir / "new.bin"}, dir.path()).status,
        1);  // no such character in Windows-1250
    r = runCli({"add", game, "b.STUFF", "\xe6\x97\xa5.txt", dir / "new.bin", "--names", "utf-8"},
               dir.path());
    ASSERT_EQ(r.status, 0) << r.all();
    EXPECT_EQ(recordsOf(game + "/b.STUFF").back().name, "\xe6\x97\xa5.txt");

    // Status 1 is a change that could not be made: an entry already removed, then an archive that
    // does not exist. The replace without its file is a wrong command line and gives 2.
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
    // The whole archive is compared afterwards, so even a change that writes in place and undoes
    // its work has to restore each byte.
    const Bytes before = readFile(game + "/A.stuff");
    // The new archive outgrows the limit part-way through its contents.
    test::ProgramRun r =
        runCli({"replace", game, "docs/one.txt", dir / "new.bin"}, dir.path(), 100000);
    // With the signal ignored, the write beyond the limit returns an error, and the program lives
    // to report it and clean up. The test after this one takes the other way, where it gets no
    // such chance.
    EXPECT_EQ(r.status, 1) << r.all();
    EXPECT_NE(r.all().find("cannot write"), std::string::npos) << r.all();
    EXPECT_EQ(readFile(game + "/A.stuff"), before);
    EXPECT_TRUE(temporaryFilesIn(game).empty());
    // No backup stays behind for a change that did not happen.
    EXPECT_FALSE(fs::exists(game + "/A.stuff.orig"));
}

TEST_F(ArchiveCommands, AProcessKilledPartWayLeavesTheArchiveAndTheNextChangeClearsItsLeftover) {
    VESTREL_NEEDS_FILE_SIZE_LIMIT();
#ifndef _WIN32
    const Bytes before = readFile(game + "/A.stuff");
    test::ProgramRun r =
        runCli({"replace", game, "docs/one.txt", dir / "new.bin"}, dir.path(), 100000, true);
    // A shell's way of reporting death by a signal: 128 plus its number. It shows that the program
    // was really killed and did not end on its own.
    EXPECT_EQ(r.status, 128 + SIGXFSZ) << r.all();
    EXPECT_EQ(readFile(game + "/A.stuff"), before);
    // A killed process cannot remove its file, so exactly one leftover is expected. Were there
    // none, the clearing checked below would prove nothing.
    ASSERT_EQ(temporaryFilesIn(game).size(), 1u);
    // The leftover is no archive to the folder scan.
    ArchiveSet set;
    set.openFolder(game);
    // Three entries of A.stuff and two of b.STUFF.
    EXPECT_EQ(set.entries().size(), 5u);

    // This changes the other archive, b.STUFF: leftovers are cleared for the folder, not just for
    // the file being changed.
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
    // Listed out of order on purpose. Sorted without regard to case, "crate.tri" comes before the
    // folder "Ship" and "a b.dds" before "Hull.tri"; by plain bytes both pairs would be the other
    // way round.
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
    // Points at a file inside the packed folder, so it is stored as a file with the contents of
    // a.txt. The link that leads outside and the FIFO are left out and named in the output.
    fs::create_symlink("../a.txt", src + "/zz/inside.lnk");
    mkfifo((src + "/pipe").c_str(), 0644);
#endif
    fs::create_directories(dir / "game");
    // The output inside the folder is left out, also when an earlier pack
    // left it there.
    writeFile(src + "/Out.stuff", stuffBytes({{"old.txt", bytesOf("old")}}));

    test::ProgramRun r = runCli({"pack", src, src + "/Out.stuff"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.all();
    std::vector<std::string> treeOrder = {
        "a.txt",          "Models\\crate.tri", "Models\\Ship\\a b.dds", "Models\\Ship\\Hull.tri",
        "models2\\x.txt", "zz\\deep\\er\\file"};
    if (!test::kWindowsBuild) {
        EXPECT_NE(r.all().find("outside.lnk"), std::string::npos) << r.all();
        EXPECT_NE(r.all().find("pipe"), std::string::npos) << r.all();
        treeOrder.push_back("zz\\inside.lnk");
    }
    std::vector<std::string> names;
    for (const Record& rec : recordsOf(src + "/Out.stuff")) names.push_back(rec.name);
    EXPECT_EQ(names, treeOrder);

    // Moved into a folder of its own, since extract reads the archives of a folder. It also leaves
    // src without an archive for the second pack.
    fs::rename(src + "/Out.stuff", dir / "game/Out.stuff");
    r = runCli({"extract", dir / "game", dir / "x"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.all();
    for (const auto& [name, data] : files) {
        std::string lower = name;
        // The cast matters because tolower is undefined for negative values other than EOF.
        // Extracted files carry the lower-cased paths, so the expected names are changed likewise.
        for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_EQ(readFile(dir / "x/" + lower), data) << name;
    }
    if (!test::kWindowsBuild) {
        EXPECT_EQ(readFile(dir / "x/zz/inside.lnk"), bytesOf("a"));
    }

    r = runCli({"pack", src, dir / "slash.stuff", "--separator", "/"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.all();
    // Index 1 is the same file as in the first pack: the separator changes the stored name, not
    // the order.
    EXPECT_EQ(recordsOf(dir / "slash.stuff")[1].name, "Models/crate.tri");
}

struct PackRefusal {
    const char* what;
    std::vector<std::string> files;
};

void expectPackRefused(const std::vector<PackRefusal>& cases) {
    TempDir dir;
    for (const PackRefusal& c : cases) {
        // Empties the folder first, so that files from an earlier case cannot cause the refusal.
        fs::remove_all(dir / "src");
        for (const std::string& f : c.files) {
            fs::create_directories(fs::path(dir / "src/" + f).parent_path());
            writeFile(dir / "src/" + f, bytesOf("x"));
        }
        test::ProgramRun r = runCli({"pack", dir / "src", dir / "out.stuff"}, dir.path());
        EXPECT_EQ(r.status, 1) << c.what << r.all();
        // The output did not exist before, so any file here would be a part-written archive.
        EXPECT_FALSE(fs::exists(dir / "out.stuff")) << c.what;
    }
}

TEST(PackCommand, NamesTheArchiveCannotHoldAreRefusedAndNothingIsWritten) {
    // The limit counts the whole name: 200 + 1 + 60 = 261 bytes, while each part alone is short
    // enough for common file systems.
    expectPackRefused(
        {{"name over 255 bytes", {std::string(200, 'd') + "/" + std::string(60, 'f')}}});
    TempDir dir;
    EXPECT_EQ(runCli({"pack", dir / "missing", dir / "out.stuff"}, dir.path()).status, 1);
    // The folder does not exist in this TempDir either, yet the status is 2 and not 1: the bad
    // option is found before the folder is looked at.
    EXPECT_EQ(runCli({"pack", dir / "src", dir / "o.stuff", "--separator", ":"}, dir.path()).status,
              2);
}

TEST(PackCommand, TwoPathsThatDifferOnlyInLetterCaseAreRefused) {
    VESTREL_LINUX_ONLY("the file system ignores letter case: the two paths are one file there");
    // Extraction writes lower-cased paths, so two such files would land on one name and one would
    // be lost. The letters beyond ASCII show that folding by A-Z alone is not enough.
    expectPackRefused(
        {{"same path but for case", {"Sub/A.txt", "sub/a.TXT"}},
         {"Polish letters", {"\xc5\xbb\xc3\xb3\xc5\x82w.txt", "\xc5\xbc\xc3\xb3\xc5\x82w.txt"}},
         {"a folder in Cyrillic", {"\xd0\x94/a.txt", "\xd0\xb4/a.txt"}}});
}

// --- the backup, links, permissions -----------------------------------------

TEST_F(ArchiveEditing, AnOrigThatIsNoUsableBackupIsRefusedUnlessNoBackupIsAsked) {
    using Kind = ArchiveEdit::Kind;
    const Bytes before = readFile(archive());
    const std::string orig = dir / "Data1.stuff.orig";
    struct Case {
        const char* what;
        // Puts something unusable at the .orig path; run once per case, just before the edit.
        std::function<void()> make;
    };
    // Existing is not enough for a backup: it has to be a regular file that reads as a whole
    // archive. If any of these were taken for one, the change would go ahead with no way back.
    std::vector<Case> cases = {
        {"an empty file", [&] { writeFile(orig, {}); }},
        {"a folder", [&] { fs::create_directory(orig); }},
        {"not an archive", [&] { writeFile(orig, bytesOf("notes about the mod")); }},
        {"a damaged archive", [&] { writeFile(orig, Bytes(before.begin(), before.end() - 3)); }},
    };
    if (!test::kWindowsBuild) {
        cases.push_back({"a dangling link", [&] { fs::create_symlink(dir / "gone.stuff", orig); }});
        // A link to the archive reads as a good one now, but after the change it would show the
        // new bytes.
        cases.push_back({"a link to the archive", [&] { fs::create_symlink(archive(), orig); }});
    }
    for (const Case& c : cases) {
        writeFile(archive(), before);
        // remove_all, because one case leaves a folder with this name; for a link it removes the
        // link and not its target.
        fs::remove_all(orig);
        c.make();
        Status s = editArchive(archive(), {Kind::kRemove, "last.bin", "", {}}, true);
        EXPECT_FALSE(s) << c.what;
        EXPECT_NE(s.message().find("cannot serve as the backup"), std::string::npos)
            << c.what << ": " << s.message();
        // The way round it is each front end's own to word: the window has
        // no --no-backup.
        EXPECT_EQ(s.message().find("--"), std::string::npos) << s.message();
        // The cause is passed on as a value, so each front end can offer the way out in its own
        // words.
        EXPECT_EQ(s.remedy(), Remedy::kWithoutBackup);
        EXPECT_EQ(readFile(archive()), before) << c.what;
        // --no-backup: the user said no copy is wanted.
        EXPECT_TRUE(editArchive(archive(), {Kind::kRemove, "last.bin", "", {}}, false)) << c.what;
    }
    EXPECT_TRUE(temporaryFilesIn(dir.path()).empty());
}

TEST_F(ArchiveEditing, ALinkedArchiveStaysALinkAndItsBackupHoldsTheBytes) {
    VESTREL_LINUX_ONLY("symbolic links need privileges on Windows");
    using Kind = ArchiveEdit::Kind;
    const Bytes original = readFile(archive());
    fs::create_directories(dir / "store");
    // The link is relative, so it is resolved from the folder it lies in. A change that renamed
    // its new file over the link would turn it into a regular file and leave the store untouched.
    fs::rename(archive(), dir / "store/Data1.stuff");
    fs::create_symlink("store/Data1.stuff", archive());

    ASSERT_TRUE(editArchive(archive(), {Kind::kRemove, "last.bin", "", {}}, true));
    EXPECT_TRUE(fs::is_symlink(archive()));
    EXPECT_EQ(recordsOf(dir / "store/Data1.stuff").size(), records.size() - 1);
    // symlink_status looks at the name itself; plain status would follow a link and call it a
    // regular file.
    const fs::file_status backup = fs::symlink_status(dir / "Data1.stuff.orig");
    EXPECT_TRUE(fs::is_regular_file(backup));
    fs::remove(dir / "store/Data1.stuff");  // the shared target goes
    // Still readable with the target gone, so the backup is a copy of the bytes and does not lean
    // on the file in the store. It lies beside the link, where the user sees the archive.
    EXPECT_EQ(readFile(dir / "Data1.stuff.orig"), original);
    EXPECT_TRUE(temporaryFilesIn(dir.path()).empty());
}

TEST_F(ArchiveEditing, AReadOnlyArchiveIsRefusedAndOwnerAndModeAreKept) {
    VESTREL_LINUX_ONLY("permission bits and owners");
#ifndef _WIN32
    using Kind = ArchiveEdit::Kind;
    const Bytes before = readFile(archive());
    // Root may write to such a file all the same, so when the test runs as root the refusal has to
    // come from looking at the mode, not from a failed open.
    ASSERT_EQ(chmod(archive().c_str(), 0444), 0);
    Status s = editArchive(archive(), {Kind::kRemove, "last.bin", "", {}}, true);
    EXPECT_FALSE(s);
    EXPECT_NE(s.message().find("read-only"), std::string::npos) << s.message();
    EXPECT_EQ(readFile(archive()), before);

    ASSERT_EQ(chmod(archive().c_str(), 0640), 0);
    // Giving a file to another owner takes root, so the owner part is tested then and skipped
    // otherwise.
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(chown(archive().c_str(), 1234, 5678), 0);
    }
    ASSERT_TRUE(editArchive(archive(), {Kind::kRemove, "last.bin", "", {}}, true));
    struct stat st {};
    ASSERT_EQ(stat(archive().c_str(), &st), 0);
    // The changed archive is a new file renamed into place, which would carry the defaults of a
    // fresh file unless mode and owner were copied over. The mask leaves out the file type bits.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    if (root) {
        EXPECT_EQ(st.st_uid, 1234u);
        EXPECT_EQ(st.st_gid, 5678u);
    }
#endif
}

TEST_F(ArchiveEditing, AddRefusesANameThatDiffersOnlyInLetterCaseOverTheCodePage) {
    using Kind = ArchiveEdit::Kind;
    // "Żółw.txt" and its capitals and small letters in Windows-1250.
    writeStuff({{"\xaf\xf3\xb3w.txt", bytesOf("turtle")}});
    const Bytes before = readFile(archive());
    // The first name differs in one letter, \xbf for \xaf; the second has capitals throughout,
    // \xd3 and \xa3 among them. Changing A-Z alone would leave both different from the stored name
    // and let them in.
    for (const char* name : {"\xbf\xf3\xb3w.txt", "\xaf\xd3\xa3W.TXT"}) {
        ArchiveEdit add{Kind::kAdd, name, dir / "new.bin", {}};
        Status s = editArchive(archive(), add, false);
        EXPECT_FALSE(s) << name;
        EXPECT_NE(s.message().find("already holds"), std::string::npos) << s.message();
        EXPECT_EQ(readFile(archive()), before);
    }
}

// --- the replacing file ------------------------------------------------------

TEST(ReplacingFile, TheDataReachesTheDiskBeforeTheRenameAndTheRenameAfterIt) {
    TempDir dir;
    writeFile(dir / "a.stuff", stuffBytes({{"x.txt", bytesOf("x")}}));
    std::vector<std::string> steps;
    // The observer is kept outside this test and refers to the local steps, so it is taken off
    // again at the end; left in place, it would write to a vector that is gone.
    observeReplacing([&](ReplaceStep step, const std::string&) {
        steps.push_back(step == ReplaceStep::kFlushFile ? "flush file"
                        : step == ReplaceStep::kRename  ? "rename"
                                                        : "flush folder");
    });
    // The order guards against a power cut: a rename that reached the disk before the data could
    // leave an empty or half file under the final name, and the folder flush makes the rename
    // itself last.
    const std::vector<std::string> durable = {"flush file", "rename", "flush folder"};
    ASSERT_TRUE(replaceWholeFile(dir / "m.tri", bytesOf("model")));
    EXPECT_EQ(steps, durable) << "a whole file (import's .tri)";
    steps.clear();
    // Without a backup, so the steps are those of the archive alone.
    ASSERT_TRUE(editArchive(dir / "a.stuff", {ArchiveEdit::Kind::kRemove, "x.txt", "", {}}, false));
    EXPECT_EQ(steps, durable) << "an archive change";
    steps.clear();
    ASSERT_TRUE(writeArchive({}, dir / "new.stuff", ArchiveCommit::kReplace));
    EXPECT_EQ(steps, std::vector<std::string>{"rename"}) << "a new archive, not flushed";
    observeReplacing({});
}

TEST(ReplacingFile, ClearingLeftoversSparesATemporaryFileStillBeingWritten) {
    TempDir dir;
    ReplacingFile held;
    // Opens a temporary file beside a.stuff and holds it open, as a change still running in
    // another window would.
    ASSERT_TRUE(held.open(dir / "a.stuff"));
    ASSERT_TRUE(held.write("abc", 3));
    // A killed change's leftover, named as the temporary files are.
    writeFile(dir / "b.stuff.vestrel-tmp-abc123", bytesOf("left over"));
    // Both names carry the same mark, so the name alone cannot decide. The one left over is
    // counted and removed, the one in use stays.
    EXPECT_EQ(clearLeftovers(dir.path()), 1u);
    EXPECT_TRUE(fs::exists(held.temporaryPath()));
    EXPECT_FALSE(fs::exists(dir / "b.stuff.vestrel-tmp-abc123"));
    // The commit after the clearing shows that the spared file is still usable, not merely
    // present.
    ASSERT_TRUE(held.commit(false));
    EXPECT_EQ(readFile(dir / "a.stuff"), bytesOf("abc"));
}

// The game's offsets are 32-bit: the whole archive, directory and contents,
// must lie below 4 GiB. The limit is checked before any byte is read, so
// items whose sources do not exist show which side of it a size falls.
TEST(ArchiveWriter, TheFourGiBLimitCountsTheDirectoryToo) {
    TempDir dir;
    constexpr std::uint64_t kLimit = 0xFFFFFFFFu;
    auto items = [&](std::uint64_t total) {
        // Two files whose directory is 4 + 2 * (9 + 1) = 24 bytes.
        std::vector<ArchiveItem> v(2);
        v[0] = {"a", 0x80000000u, dir / "missing-a", 0, {}};
        // At the exact limit the second size is 0xFFFFFFFF - 24 - 0x80000000 = 2147483623. One
        // more byte takes the total over, while the contents alone, 4294967272 bytes, would still
        // fit. In the last case the contents are exactly the limit and the 24 bytes of directory
        // decide.
        v[1] = {"b", std::uint32_t(total - 24 - 0x80000000u), dir / "missing-b", 0, {}};
        return v;
    };
    const struct {
        const char* what;
        std::uint64_t total;
        bool refusedForSize;
    } cases[] = {
        {"exactly the limit", kLimit, false},
        {"one byte over, though the contents alone fit", kLimit + 1, true},
        {"the directory alone takes it over", kLimit + 24, true},
    };
    for (const auto& c : cases) {
        Status s = writeArchive(items(c.total), dir / "out.stuff", ArchiveCommit::kReplace);
        // Each case fails, as the sources are missing; the message tells whether the size or the
        // missing file stopped it.
        EXPECT_FALSE(s) << c.what;
        EXPECT_EQ(s.message().find("4 GiB") != std::string::npos, c.refusedForSize)
            << c.what << ": " << s.message();
    }
    EXPECT_TRUE(temporaryFilesIn(dir.path()).empty());
}

// --- the command line: big, interrupted and locked archives -------------------

#ifndef _WIN32
// Runs vestrel-cli with the fault shim of the tests preloaded (FaultShim.c).
test::ProgramRun runCliWithShim(const std::string& environment,
                                const std::vector<std::string>& args, const std::string& scratch) {
    // AddressSanitizer stops a program at the start when its runtime is not first among the loaded
    // libraries, which a preloaded shim causes; the option turns that check off. No file size
    // limit is set.
    return runCli(args, scratch, 0, false,
                  "LD_PRELOAD=" + test::shellQuoted(VESTREL_FAULT_SHIM_PATH) +
                      " ASAN_OPTIONS=verify_asan_link_order=0 " + environment);
}
#endif

TEST_F(ArchiveCommands, AnArchiveOver4GiBReadsAndRewritesTheRightBytes) {
    VESTREL_LINUX_ONLY("a sparse file of over 4 GiB");
#ifndef _WIN32
    // big.bin is a hole of almost 4 GiB; tail.txt lies past 4 GiB.
    const std::uint32_t bigSize = 0xFFFFFFF0u;
    const Bytes directory = test::RawBytes()
                                .u32(2)
                                .u32(bigSize)
                                .u32(7)
                                .text("big.bin")
                                .byte(0)
                                .u32(5)
                                .u32(8)
                                .text("tail.txt")
                                .byte(0)
                                .take();
    const std::string huge = game + "/C.stuff";
    writeFile(huge, directory);
    const int fd = ::open(huge.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    // The directory has 4 + (9 + 7) + (9 + 8) = 37 bytes, so tail.txt starts at 37 + 0xFFFFFFF0 =
    // 4294967317, which is 21 bytes past 4 GiB. Cut to 32 bits, the offset would be 21 and the
    // read would return directory bytes. Writing there leaves a hole before it, so the file takes
    // little room on a file system with sparse files.
    ASSERT_EQ(pwrite(fd, "hello", 5, off_t(directory.size()) + bigSize), 5);
    ::close(fd);
    ASSERT_GT(fs::file_size(huge), 0x100000000u);

    EXPECT_EQ(extracted("tail.txt"), bytesOf("hello"));
    // Without big.bin the archive fits the format again.
    test::ProgramRun r = runCli({"remove", game, "big.bin", "--no-backup"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.all();
    // The tail is copied from beyond 4 GiB in the old file to just after the new, short directory.
    EXPECT_EQ(recordsOf(huge), (std::vector<Record>{{"tail.txt", bytesOf("hello")}}));

    // One the game's 32-bit offsets cannot address is never written.
    writeFile(huge, directory);
    // Lengthens the file to its full size with zeros, which makes the contents complete; otherwise
    // the archive would count as damaged and be refused for that instead.
    ASSERT_EQ(truncate(huge.c_str(), off_t(directory.size()) + bigSize + 5), 0);
    r = runCli({"add", game, "C.stuff", "more.bin", dir / "new.bin", "--no-backup"}, dir.path());
    EXPECT_EQ(r.status, 1) << r.all();
    EXPECT_NE(r.all().find("4 GiB"), std::string::npos) << r.all();
    // The refusal leaves the length as it was. The contents are not read back, which would mean
    // going through 4 GiB.
    EXPECT_EQ(fs::file_size(huge), directory.size() + bigSize + 5);
    fs::remove(huge);
#endif
}

TEST_F(ArchiveCommands, ASignalRemovesTheTemporaryFileAndPackClearsLeftovers) {
    VESTREL_LINUX_ONLY("signals");
#ifndef _WIN32
    const Bytes before = readFile(game + "/A.stuff");
    // Each run must leave the archive as it was, so the loop needs no reset between the signals.
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        // The signal comes when the new archive is whole, just before its rename.
        test::ProgramRun r =
            runCliWithShim("VESTREL_SHIM_SIGNAL=" + std::to_string(signal),
                           {"replace", game, "docs/one.txt", dir / "new.bin"}, dir.path());
        // The program ends with the status of a death by that signal after it has cleaned up, so a
        // calling script still sees that it was interrupted.
        EXPECT_EQ(r.status, 128 + signal) << r.all();
        EXPECT_EQ(readFile(game + "/A.stuff"), before) << signal;
        EXPECT_TRUE(temporaryFilesIn(game).empty()) << signal;
    }

    // A killed pack's leftover beside OUT is cleared by the next pack, and a
    // leftover inside the folder is never packed.
    fs::create_directories(dir / "src");
    writeFile(dir / "src/a.txt", bytesOf("a"));
    // Carries the mark of a temporary file after an ordinary name; packed, it would put half a
    // file into the archive under a strange name.
    writeFile(dir / "src/b.txt.vestrel-tmp-Xy12ab", bytesOf("half"));
    writeFile(dir / "out.stuff.vestrel-tmp-Ab34cd", patternBytes(100000));
    test::ProgramRun r = runCli({"pack", dir / "src", dir / "out.stuff"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.all();
    EXPECT_NE(r.all().find("removed 1 temporary file"), std::string::npos) << r.all();
    EXPECT_FALSE(fs::exists(dir / "out.stuff.vestrel-tmp-Ab34cd"));
    // One record: neither the leftover in src nor any part of the old one beside the output is in
    // it.
    EXPECT_EQ(recordsOf(dir / "out.stuff"), (std::vector<Record>{{"a.txt", bytesOf("a")}}));
#endif
}

TEST_F(ArchiveCommands, WaitingForAnotherChangeIsSaidAndMissingLocksRefuse) {
    VESTREL_LINUX_ONLY("flock");
#ifndef _WIN32
    // The shell holds the archive's lock until the change says it waits.
    const std::string script =
        "exec 9<A.stuff; flock 9; (" + test::shellQuoted(test::cliProgram()) +
        " replace . docs/one.txt " + test::shellQuoted(dir / "new.bin") +
        " >log 2>&1; echo $? >status) 9<&- & "
        "n=0; until grep -q waiting log 2>/dev/null || [ $n -ge 500 ]; do sleep 0.02; "
        "n=$((n+1)); done; exec 9<&-; wait; "
        "cat log; exit $(cat status)";
    // Descriptor 9 holds the lock. The change runs in the background with 9 closed, since a flock
    // lock belongs to the open file and would live on in a child that inherited it. The loop looks
    // for "waiting" up to 500 times, 0.02 seconds apart, so about ten seconds at most; then the
    // shell closes 9, which frees the lock, waits for the change and exits with its status.
    test::ProgramRun r = test::runCommand(script, game);
    EXPECT_EQ(r.status, 0) << r.all();
    EXPECT_NE(r.all().find("another program is changing the archive; waiting"), std::string::npos)
        << r.all();
    // The change that waited went through once the lock was free; waiting is not a failure.
    EXPECT_EQ(extracted("docs/one.txt"), patternBytes(200000, 9));
    fs::remove(game + "/log");
    fs::remove(game + "/status");

    const Bytes before = readFile(game + "/A.stuff");
    r = runCliWithShim("VESTREL_SHIM_NO_FLOCK=1", {"remove", game, "docs/one.txt"}, dir.path());
    // Without locks two changes could each start from the same old archive and one would be lost,
    // so the command refuses instead of going on unlocked.
    EXPECT_EQ(r.status, 1) << r.all();
    EXPECT_NE(r.all().find("locking is not available"), std::string::npos) << r.all();
    EXPECT_EQ(readFile(game + "/A.stuff"), before);
#endif
}

TEST_F(ArchiveCommands, ImportAndRevertAllFlushTheFileBeforeRenamingIt) {
    VESTREL_LINUX_ONLY("LD_PRELOAD");
#ifndef _WIN32
    writeFile(dir / "tri.obj", bytesOf("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"));
    writeFile(dir / "old.tri", bytesOf("old model"));
    const Bytes before = readFile(game + "/A.stuff");
    // Leaves an .orig beside A.stuff; without one, revert --all would have nothing to bring back.
    ASSERT_EQ(runCli({"replace", game, "docs/one.txt", dir / "new.bin"}, dir.path()).status, 0);
    const struct {
        std::vector<std::string> args;
        const char* steps;  // the file's data, its rename, then (for an archive) its folder
    } cases[] = {
        {{"import", dir / "tri.obj", dir / "old.tri"}, "fsync\nrename\n"},
        {{"revert", game, "--all"}, "fsync\nrename\nfsync\n"},
    };
    for (const auto& c : cases) {
        // Starts each case with no log, so steps of the case before cannot satisfy the search.
        fs::remove(dir / "steps");
        test::ProgramRun r = runCliWithShim("VESTREL_SHIM_LOG=" + test::shellQuoted(dir / "steps"),
                                            c.args, dir.path());
        ASSERT_EQ(r.status, 0) << c.args[0] << r.all();
        const std::string steps = test::readText(dir / "steps");
        // Searched for as one run of lines, so nothing may come between the flush and the rename,
        // while other steps may stand before or after.
        EXPECT_NE(steps.find(c.steps), std::string::npos) << c.args[0] << ": " << steps;
    }
    EXPECT_EQ(readFile(game + "/A.stuff"), before);
#endif
}

TEST_F(ArchiveCommands, CopiesWithoutTheKernelsHelpKeepEveryByte) {
    VESTREL_LINUX_ONLY("LD_PRELOAD");
#ifndef _WIN32
    // copy_file_range fails as between two file systems: pack, add and
    // revert copy by reading, a block of 1 MiB at a time. The contents have
    // no period, so a block copied twice or skipped shows at the right size.
    const std::string noKernelCopy = "VESTREL_SHIM_NO_COPY_RANGE=1";
    // Neither size is a multiple of the 1 MiB block: big has three blocks and 12345 bytes, other
    // two and a half. The last, shorter block is thus copied as well.
    const Bytes big = test::noiseBytes((3 << 20) + 12345), other = test::noiseBytes(5 << 19, 2);
    fs::create_directories(dir / "src");
    writeFile(dir / "src/big.bin", big);
    writeFile(dir / "other.bin", other);
    const std::string archive = game + "/C.stuff";
    test::ProgramRun r = runCliWithShim(noKernelCopy, {"pack", dir / "src", archive}, dir.path());
    ASSERT_EQ(r.status, 0) << r.all();
    EXPECT_EQ(recordsOf(archive), (std::vector<Record>{{"big.bin", big}}));
    // Kept whole, so that the revert below can be checked against the very bytes that were packed
    // and not just the same records.
    const Bytes packed = readFile(archive);

    // The old records are copied from the old archive, the new one from its file.
    r = runCliWithShim(noKernelCopy, {"add", game, "C.stuff", "other.bin", dir / "other.bin"},
                       dir.path());
    ASSERT_EQ(r.status, 0) << r.all();
    EXPECT_EQ(recordsOf(archive), (std::vector<Record>{{"big.bin", big}, {"other.bin", other}}));

    r = runCliWithShim(noKernelCopy, {"revert", game, "--all"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.all();
    // This covers two copies: the backup made by the add and the way back from it.
    EXPECT_EQ(readFile(archive), packed);
#endif
}

TEST_F(ArchiveCommands, PathsMatchInAnyLetterCaseOverTheWholeCodePage) {
    // "Żółw.txt" in Windows-1250.
    writeFile(game + "/P.stuff", stuffBytes({{"Zwierz\xeata\\\xaf\xf3\xb3w.txt", bytesOf("w")}}));
    test::ProgramRun r =
        runCli({"replace", game, "zwierz\xc4\x99ta/\xc5\xbc\xc3\xb3\xc5\x82w.TXT", dir / "new.bin"},
               dir.path());
    ASSERT_EQ(r.status, 0) << r.all();
    // The argument was written in other letter case, but the record keeps the name it was stored
    // with; just its contents are new.
    EXPECT_EQ(recordsOf(game + "/P.stuff"),
              (std::vector<Record>{{"Zwierz\xeata\\\xaf\xf3\xb3w.txt", patternBytes(200000, 9)}}));
    EXPECT_EQ(extracted("ZWIERZ\xc4\x98TA/\xc5\xbb\xc3\xb3\xc5\x82w.txt"), patternBytes(200000, 9));
}

// --- pack: what it refuses ----------------------------------------------------

TEST(PackCommand, AFileOrFolderThatCannotBeReadFailsThePackAndKeepsOut) {
    VESTREL_LINUX_ONLY("permission bits");
#ifndef _WIN32
    TempDir dir;
    // Root reads everything: the pack runs as nobody then.
    const bool root = geteuid() == 0;
    // Opens the temporary folder to everyone, as the pack may run as another user, who has to get
    // in and write there.
    fs::permissions(dir.path(), fs::perms::all);
    const Bytes old = stuffBytes({{"old.txt", bytesOf("old")}});
    // First the folder cannot be listed, then a single file cannot be opened. The two fail at
    // different points of the pack, and both have to stop it: an archive that silently lacks files
    // would look complete.
    for (const char* unreadable : {"sub", "sub/b.txt"}) {
        fs::remove_all(dir / "src");
        fs::create_directories(dir / "src/sub");
        writeFile(dir / "src/a.txt", bytesOf("a"));
        writeFile(dir / "src/sub/b.txt", bytesOf("b"));
        writeFile(dir / "out.stuff", old);
        for (const std::string& p : {dir / "src", dir / "src/sub", dir / "out.stuff"})
            fs::permissions(p, fs::perms::all);
        // Done before the next line, which may close the folder this file lies in; after that, a
        // user other than root could not reach the file to set its mode.
        fs::permissions(dir / "src/sub/b.txt",
                        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        fs::permissions(dir / ("src/" + std::string(unreadable)), fs::perms::none);
        const std::string command =
            (root ? "exec setpriv --reuid=65534 --regid=65534 --clear-groups " : "exec ") +
            test::shellQuoted(test::cliProgram()) + " pack " + test::shellQuoted(dir / "src") +
            " " + test::shellQuoted(dir / "out.stuff");
        test::ProgramRun r = test::runCommand(command, dir.path());
        EXPECT_EQ(r.status, 1) << unreadable << r.all();
        EXPECT_NE(r.all().find(unreadable), std::string::npos) << r.all();
        EXPECT_NE(r.all().find("cannot be read"), std::string::npos) << r.all();
        // The pack replaces an existing archive only on success, so the old one is still there
        // byte for byte.
        EXPECT_EQ(readFile(dir / "out.stuff"), old) << unreadable;
        // Given back so that remove_all in the next round, and the clean-up of the TempDir, can
        // get into the folder.
        fs::permissions(dir / ("src/" + std::string(unreadable)), fs::perms::all);
    }
#endif
}

TEST(PackCommand, AnOutThatIsAnInputOrNoRegularFileIsRefused) {
    TempDir dir;
    fs::create_directories(dir / "src");
    writeFile(dir / "src/readme.txt", bytesOf("read me"));
    writeFile(dir / "src/notes.stuff", bytesOf("not an archive"));
    struct Case {
        const char* what;
        std::string out;
        // For the case that needs a FIFO, which the test makes only where there is mkfifo.
        bool linuxOnly;
    };
    const Case cases[] = {
        {"a file of the folder", dir / "src/readme.txt", false},
        {"a .stuff of the folder that is no archive", dir / "src/notes.stuff", false},
        {"a folder", dir / "src", false},
        // No device: a pack that failed to refuse it would replace a shared
        // one such as /dev/null.
        {"a FIFO", dir / "pipe", true},
    };
#ifndef _WIN32
    mkfifo((dir / "pipe").c_str(), 0644);
#endif
    for (const Case& c : cases) {
        if (c.linuxOnly && test::kWindowsBuild)
            continue;
        // Just regular files are read: opening a FIFO for reading would wait for a writer that
        // never comes. For the others the empty value stands for "no regular file".
        const Bytes before = fs::is_regular_file(c.out) ? readFile(c.out) : Bytes();
        test::ProgramRun r = runCli({"pack", dir / "src", c.out}, dir.path());
        EXPECT_EQ(r.status, 1) << c.what << r.all();
        // Both regular files have contents, so a non-empty before means the path was one. The
        // check then holds in both directions: a file stays a file, and a folder or FIFO is not
        // replaced by one.
        EXPECT_EQ(fs::is_regular_file(c.out), !before.empty()) << c.what;
        if (!before.empty()) {
            EXPECT_EQ(readFile(c.out), before) << c.what;
        }
    }
    EXPECT_TRUE(fs::is_fifo(dir / "pipe") || test::kWindowsBuild);
    EXPECT_TRUE(temporaryFilesIn(dir.path()).empty());
}

}  // namespace
}  // namespace vestrel
