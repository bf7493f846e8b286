// Changes of several archives: whole or not at all, whatever fails or ends
// the program part way, and put right by whoever opens the folder next.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "archive/ArchiveSet.h"
#include "change/ChangeSet.h"
#include "support/ArchiveBuilder.h"
#include "support/FaultRun.h"
#include "support/Required.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"
#include "util/Platform.h"

using namespace vestrel;
using namespace vestrel::test;

namespace {

using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

const char* const kArchives[] = {"A.stuff", "B.stuff", "C.stuff"};

// A game folder of three archives and a mod that changes a file in each.
class ManyArchives : public ::testing::Test {
protected:
    void SetUp() override { makeGame(); }

    void makeGame() {
        fs::remove_all(game);
        fs::create_directories(game);
        for (const char* name : kArchives) {
            const std::string letter(1, char(std::tolower(name[0])));
            writeFile(game + "/" + name,
                      stuffBytes({{letter + ".txt", bytesOf("old " + letter)},
                                  {"big\\" + letter + ".bin", patternBytes(50000, name[0])}}));
            fs::create_directories(mod);
            writeFile(mod + "/" + letter + ".txt", bytesOf("new " + letter));
        }
    }

    std::vector<Bytes> archives() const {
        std::vector<Bytes> out;
        for (const char* name : kArchives) out.push_back(readFile(game + "/" + name));
        return out;
    }

    // Files a change leaves only when it was cut short: journals, undo
    // links, temporary files.
    std::vector<std::string> leftovers() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(game)) {
            const std::string name = e.path().filename().string();
            if (name.find("vestrel-") != std::string::npos)
                out.push_back(name);
        }
        return out;
    }

    ProgramRun cli(const std::vector<std::string>& args, const std::string& faults = {}) {
        return runCliWithFaults(args, faults, dir.path());
    }

    TempDir dir;
    std::string game = dir / "game";
    std::string mod = dir / "mod";
};

bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Each rename of a three-archive apply fails, or the program is killed
// there. After a failure the folder is all old or all new, and "nothing
// changed" is said exactly when it is old; when the rename that would put an
// archive back fails too, the journal stays. After the next command,
// whatever it is, the folder is all old or all new with nothing left over.
TEST_F(ManyArchives, AFailureOrAKillAtAnyRenameLeavesTheFolderAllOldOrAllNew) {
    VESTREL_LINUX_ONLY("faults put in through LD_PRELOAD");
#ifndef _WIN32
    const std::vector<Bytes> before = archives();
    ProgramRun r = cli({"apply", game, mod, "--no-backup"});
    ASSERT_EQ(r.status, 0) << r.all();
    const std::vector<Bytes> after = archives();
    ASSERT_NE(after, before);
    ASSERT_EQ(leftovers(), std::vector<std::string>{});

    enum Fault { kFails, kCannotBePutBack, kKilled };
    const struct {
        std::string faults;
        Fault fault;
        std::vector<std::string> next;  // the command that opens the folder next
    } cases[] = {
        {"VESTREL_SHIM_RENAME_FAIL=1", kFails, {"list", game}},
        {"VESTREL_SHIM_RENAME_FAIL=2", kFails, {"list", game}},
        {"VESTREL_SHIM_RENAME_FAIL=3", kFails, {"list", game}},
        // The third rename fails, then the one that would put A back.
        {"VESTREL_SHIM_RENAME_FAIL=3,4", kCannotBePutBack, {"check", game}},
        {"VESTREL_SHIM_RENAME_FAIL=2,3", kCannotBePutBack, {"list", game}},
        {"VESTREL_SHIM_RENAME_KILL=1", kKilled, {"list", game}},
        {"VESTREL_SHIM_RENAME_KILL=2", kKilled, {"extract", game, dir / "out", "a.txt"}},
        {"VESTREL_SHIM_RENAME_KILL=3", kKilled, {"diff", game, game}},
        {"VESTREL_SHIM_RENAME_KILL=3", kKilled, {"apply", game, mod, "--no-backup"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.faults + " then " + c.next[0]);
        makeGame();
        r = cli({"apply", game, mod, "--no-backup"}, c.faults);
        EXPECT_NE(r.status, 0) << r.all();
        const std::vector<Bytes> now = archives();
        if (c.fault == kFails) {
            EXPECT_EQ(now, before);
            EXPECT_TRUE(has(r.err, "nothing changed")) << r.err;
            EXPECT_EQ(leftovers(), std::vector<std::string>{});
        } else if (c.fault == kCannotBePutBack) {
            EXPECT_FALSE(has(r.err, "nothing changed")) << r.err;
            EXPECT_TRUE(has(r.err, "A.stuff could not be put back")) << r.err;
        }
        const bool journalLeft = !leftovers().empty();
        EXPECT_EQ(journalLeft, c.fault != kFails);

        ProgramRun next = cli(c.next);
        const std::vector<Bytes> then = archives();
        EXPECT_TRUE(then == before || then == after);
        EXPECT_EQ(leftovers(), std::vector<std::string>{}) << next.all();
        if (journalLeft) {
            EXPECT_TRUE(has(next.err, "undid the interrupted change of A.stuff, B.stuff, C.stuff"))
                << next.err;
        }
        if (c.next[0] == "apply") {
            EXPECT_EQ(then, after) << next.all();
        }
    }
#endif
}

// The journal's cases the renames above cannot reach: the last rename made
// and the journal not yet removed (finished), a kill while undoing (undone
// further), a journal cut short while it was written (nothing had begun).
TEST_F(ManyArchives, TheNextOpenFinishesOrUndoesWhatTheJournalNames) {
    VESTREL_LINUX_ONLY("hard links made by hand");
    const std::vector<Bytes> before = archives();
    const struct {
        const char* what;
        std::vector<bool> renamed;  // per archive
        bool cutShort;
        bool expectNew;
        const char* said;
    } cases[] = {
        {"every archive renamed", {true, true, true}, false, true, "finished the change"},
        {"one renamed", {true, false, false}, false, false, "undid the interrupted change"},
        {"a kill while undoing", {false, true, true}, false, false, "undid"},
        {"none renamed", {false, false, false}, false, false, "undid"},
        {"the journal cut short", {false, false, false}, true, false, "nothing had changed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        makeGame();
        std::string journal = "{\"vestrel-change\": 1, \"archives\": [";
        std::vector<Bytes> expected;
        for (std::size_t i = 0; i < 3; ++i) {
            const std::string archive = game + "/" + kArchives[i];
            const std::string next = archive + ".vestrel-tmp-abcdef";
            const Bytes fresh = stuffBytes({{"new.txt", bytesOf("new " + std::to_string(i))}});
            writeFile(next, fresh);
            if (!c.cutShort)
                fs::create_hard_link(archive, archive + ".vestrel-undo");
            if (c.renamed[i])
                fs::rename(next, archive);
            expected.push_back(c.expectNew ? fresh : before[i]);
            journal += std::string(i ? "," : "") + "{\"archive\": \"" + archive +
                       "\", \"target\": \"" + archive + "\", \"new\": \"" + next +
                       "\", \"undo\": \"" + archive + ".vestrel-undo\"}";
        }
        journal += c.cutShort ? "" : "]}";
        writeFile(game + "/" + kJournalPrefix + "x1y2z3", bytesOf(journal));

        ArchiveSet set;
        set.openFolder(game);
        ASSERT_EQ(set.recoveryNotes().size(), 1u);
        EXPECT_TRUE(has(set.recoveryNotes()[0], c.said)) << set.recoveryNotes()[0];
        EXPECT_EQ(set.streams().size(), 3u);
        set.close();
        EXPECT_EQ(archives(), expected);
        if (!c.cutShort) {  // a cut-short journal names no temporary file to remove
            EXPECT_EQ(leftovers(), std::vector<std::string>{});
        }
        EXPECT_FALSE(fs::exists(game + "/" + kJournalPrefix + "x1y2z3"));
    }
}

// A journal whose change still runs (its writer holds it) is left alone.
TEST_F(ManyArchives, AJournalInUseIsLeftAlone) {
    std::string path;
    const int fd = platform::createTemporary(game + "/" + kJournalPrefix, path);
    ASSERT_GE(fd, 0);
    writeFile(path, bytesOf("{"));
    EXPECT_TRUE(recoverInterruptedChanges(game).empty());
    EXPECT_TRUE(fs::exists(path));
    platform::closeFile(fd);
    EXPECT_EQ(recoverInterruptedChanges(game).size(), 1u);
    EXPECT_FALSE(fs::exists(path));
}

// One archive under two names (a symbolic or a hard link) in one change is
// refused at once, naming both, instead of waiting for itself.
TEST_F(ManyArchives, OneArchiveUnderTwoNamesIsRefusedNotWaitedFor) {
    VESTREL_LINUX_ONLY("links and timeout");
#ifndef _WIN32
    for (bool symbolic : {true, false}) {
        makeGame();
        if (symbolic)
            fs::create_symlink("A.stuff", game + "/Zlink.stuff");
        else
            fs::create_hard_link(game + "/A.stuff", game + "/Zlink.stuff");
        writeFile(mod + "/extra.txt", bytesOf("extra"));
        const std::vector<Bytes> before = archives();
        ProgramRun r = runCommand("timeout 60 " + shellQuoted(cliProgram()) + " apply " +
                                      shellQuoted(game) + " " + shellQuoted(mod) +
                                      " --add-to Zlink.stuff",
                                  dir.path());
        EXPECT_EQ(r.status, 1) << r.all();
        EXPECT_TRUE(has(r.err, "A.stuff and " + game + "/Zlink.stuff are one file under two "
                               "names"))
            << r.err;
        EXPECT_TRUE(has(r.err, "nothing changed")) << r.err;
        EXPECT_EQ(archives(), before);
    }
#endif
}

// revert --all puts back only an original that reads as a whole archive.
TEST_F(ManyArchives, RevertAllRefusesADamagedOriginal) {
    ProgramRun r = cli({"apply", game, mod});
    ASSERT_EQ(r.status, 0) << r.all();
    const std::vector<Bytes> applied = archives();
    const Bytes whole = readFile(game + "/B.stuff.orig");
    const struct {
        const char* what;
        Bytes original;
        const char* why;
    } cases[] = {
        {"empty", {}, "it is empty"},
        {"cut short", Bytes(whole.begin(), whole.end() - 10), "not a whole archive"},
        {"garbage", bytesOf("\xff\xff\xff\x7fgarbage"), "not a whole archive"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(game + "/B.stuff.orig", c.original);
        r = cli({"revert", game, "--all"});
        EXPECT_EQ(r.status, 1) << r.all();
        EXPECT_TRUE(has(r.err, "B.stuff.orig cannot serve as the original")) << r.err;
        EXPECT_TRUE(has(r.err, c.why)) << r.err;
        EXPECT_TRUE(has(r.err, "nothing changed")) << r.err;
        EXPECT_EQ(archives(), applied);  // A and C not reverted either
    }
    writeFile(game + "/B.stuff.orig", whole);
    r = cli({"revert", game, "--all"});
    EXPECT_EQ(r.status, 0) << r.all();
    EXPECT_NE(archives(), applied);
}

// The core names the way round an unusable backup; the command line words
// it as its option.
TEST_F(ManyArchives, TheCommandLineOffersItsOwnWayRoundAnUnusableBackup) {
    writeFile(game + "/B.stuff.orig", {});
    ProgramRun r = cli({"apply", game, mod});
    EXPECT_EQ(r.status, 1) << r.all();
    EXPECT_TRUE(has(r.err, "B.stuff.orig cannot serve as the backup: it is empty. Not changed: "
                           "move it away (or use --no-backup)\n"))
        << r.err;
    EXPECT_EQ(cli({"apply", game, mod, "--no-backup"}).status, 0);
}

// An interrupt during the renames waits until they are done: the folder is
// all new and no journal is left.
TEST_F(ManyArchives, AnInterruptDuringTheRenamesWaitsForThem) {
    VESTREL_LINUX_ONLY("signals");
#ifndef _WIN32
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        makeGame();
        ProgramRun r = cli({"apply", game, mod, "--no-backup"}, "VESTREL_SHIM_SIGNAL=" +
                                                                     std::to_string(signal));
        EXPECT_EQ(r.status, 128 + signal) << r.all();
        EXPECT_EQ(leftovers(), std::vector<std::string>{});
        EXPECT_EQ(readFile(game + "/C.stuff"),
                  stuffBytes({{"c.txt", bytesOf("new c")},
                              {"big\\c.bin", patternBytes(50000, 'C')}}));
    }
#endif
}

// An interrupt while twenty new archives are written removes every one of
// their temporary files.
TEST_F(ManyArchives, AnInterruptRemovesEveryTemporaryFile) {
    VESTREL_LINUX_ONLY("signals");
#ifndef _WIN32
    fs::remove_all(game);
    fs::create_directories(game);
    fs::remove_all(mod);
    fs::create_directories(mod);
    for (int i = 0; i < 20; ++i) {
        const std::string name = "f" + std::to_string(i) + ".txt";
        writeFile(game + "/D" + std::to_string(100 + i) + ".stuff",
                  stuffBytes({{name, bytesOf("old")}}));
        writeFile(mod + "/" + name, bytesOf("new"));
    }
    // The 20th flush is the last new archive's: all twenty are on disk.
    ProgramRun r = cli({"apply", game, mod, "--no-backup"}, "VESTREL_SHIM_FSYNC_SIGNAL=20");
    EXPECT_EQ(r.status, 128 + SIGTERM) << r.all();
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(readFile(game + "/D" + std::to_string(100 + i) + ".stuff"),
                  stuffBytes({{"f" + std::to_string(i) + ".txt", bytesOf("old")}}));
#endif
}

}  // namespace
