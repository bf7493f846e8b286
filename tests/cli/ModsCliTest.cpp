// Installed mods (vestrel-cli mod ...): the game is its originals with the
// mods laid over them in priority order, whatever order they are installed,
// moved and removed in, and whatever ends a change part way.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "support/ArchiveBuilder.h"
#include "support/FaultRun.h"
#include "support/Required.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

using namespace vestrel;
using namespace vestrel::test;

namespace {

using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Two archives and two mods: both write shared\s.txt (differently) and
// b.txt (identically); each has a file of its own.
class Mods : public ::testing::Test {
protected:
    void SetUp() override {
        makeGame(game);
        makeMod(one, {{"a.txt", "one a"}, {"shared/s.txt", "one s"}, {"b.txt", "same b"}});
        makeMod(two, {{"x.txt", "two x"}, {"shared/s.txt", "two s"}, {"b.txt", "same b"}});
    }

    static void makeGame(const std::string& folder) {
        fs::remove_all(folder);
        fs::create_directories(folder);
        writeFile(folder + "/A.stuff", stuffBytes({{"a.txt", bytesOf("orig a")},
                                                   {"shared\\s.txt", bytesOf("orig s")},
                                                   {"x.txt", bytesOf("orig x")}}));
        writeFile(folder + "/B.stuff", stuffBytes({{"b.txt", bytesOf("orig b")}}));
    }

    static void makeMod(const std::string& folder,
                        const std::vector<std::pair<std::string, std::string>>& files) {
        for (const auto& [path, text] : files) {
            fs::create_directories(fs::path(folder + "/" + path).parent_path());
            writeFile(folder + "/" + path, bytesOf(text));
        }
    }

    std::vector<Bytes> archives(const std::string& folder) const {
        return {readFile(folder + "/A.stuff"), readFile(folder + "/B.stuff")};
    }

    // The entry's bytes as vestrel-cli extracts them.
    std::string entry(const std::string& path) {
        const std::string out = dir / "out";
        fs::remove_all(out);
        ProgramRun r = cli({"extract", game, out, path});
        EXPECT_EQ(r.status, 0) << r.all();
        return readText(out + "/" + fs::path(path).filename().string());
    }

    // The mod list file, but for the times of installation.
    std::string modList() const {
        return std::regex_replace(readText(game + "/vestrel-mods/mods.json"),
                                  std::regex("\"installed\": ?\"[^\"]*\""), "");
    }

    ProgramRun cli(const std::vector<std::string>& args, const std::string& faults = {}) {
        return runCliWithFaults(args, faults, dir.path());
    }

    void ok(const std::vector<std::string>& args) {
        ProgramRun r = cli(args);
        ASSERT_EQ(r.status, 0) << r.all();
    }

    TempDir dir;
    std::string game = dir / "game";
    std::string one = dir / "one";
    std::string two = dir / "two";
};

// Two mods over one file, taken out in either order: what stays is exactly
// the other mod over the originals, and at the end exactly the originals.
TEST_F(Mods, RemovalInEitherOrderLeavesTheOtherModOrTheOriginal) {
    const std::vector<Bytes> original = archives(game);
    // What each mod alone makes of the game.
    std::map<std::string, std::vector<Bytes>> alone;
    for (const std::string& mod : {one, two}) {
        makeGame(game);
        ok({"mod", "install", game, mod});
        alone[fs::path(mod).filename().string()] = archives(game);
    }
    for (const auto& [first, second] : {std::pair{"one", "two"}, {"two", "one"}}) {
        SCOPED_TRACE(std::string("removing ") + first + " first");
        makeGame(game);
        ok({"mod", "install", game, one});
        ok({"mod", "install", game, two});
        EXPECT_EQ(entry("shared/s.txt"), "two s");  // the later install is on top
        ok({"mod", "remove", game, first});
        EXPECT_EQ(archives(game), alone[second]);
        ok({"mod", "verify", game});
        ok({"mod", "remove", game, second});
        EXPECT_EQ(archives(game), original);
        EXPECT_TRUE(fs::is_empty(game + "/vestrel-mods/files"));
    }
}

// Moving a mod swaps the winner of the paths both write; identical contents
// are no conflict.
TEST_F(Mods, OrderSwapsTheWinnerAndConflictsNameIt) {
    ok({"mod", "install", game, one});
    ok({"mod", "install", game, two});
    ProgramRun r = cli({"mod", "conflicts", game});
    EXPECT_EQ(r.out, "A.stuff: shared/s.txt: two wins over one\n1 conflict(s)\n");
    r = cli({"mod", "list", game});
    EXPECT_EQ(r.out,
              "1\ttwo\t3 file(s)\tapplied\n"
              "2\tone\t3 file(s)\tpartly overridden by a higher mod (1 file(s))\n");

    for (const auto& move : std::vector<std::vector<std::string>>{{"one", "--top"},
                                                                  {"one", "--after", "two"},
                                                                  {"two", "--bottom"},
                                                                  {"two", "--before", "one"}}) {
        SCOPED_TRACE(move[0] + " " + move[1]);
        std::vector<std::string> args = {"mod", "order", game};
        args.insert(args.end(), move.begin(), move.end());
        const std::string before = entry("shared/s.txt");
        ok(args);
        EXPECT_NE(entry("shared/s.txt"), before);
        EXPECT_EQ(entry("a.txt"), "one a");
        EXPECT_EQ(entry("x.txt"), "two x");
        ok({"mod", "verify", game});
    }
    r = cli({"mod", "conflicts", game, "--json"});
    EXPECT_EQ(r.out,
              "{\"archive\":\"A.stuff\",\"mods\":[\"two\",\"one\"],\"path\":\"shared/s.txt\","
              "\"winner\":\"two\"}\n");
}

// A file changed outside the mod list since: shown by list and verify,
// removal refused by name with nothing changed, then done with --force.
TEST_F(Mods, AFileChangedOutsideTheListIsRefusedByName) {
    ok({"mod", "install", game, one});
    writeFile(dir / "mine.txt", bytesOf("mine"));
    ok({"replace", game, "a.txt", dir / "mine.txt"});
    ProgramRun r = cli({"mod", "list", game});
    EXPECT_TRUE(has(r.out,
                    "one\t3 file(s)\tchanged outside the mod list (1 file(s))\n"
                    "\tchanged: A.stuff: a.txt\n"))
        << r.out;
    r = cli({"mod", "verify", game});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "A.stuff: a.txt: not what the mod list says\n");

    const std::vector<Bytes> before = archives(game);
    const Bytes list = readFile(game + "/vestrel-mods/mods.json");
    r = cli({"mod", "remove", game, "one"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has(r.err, "A.stuff: a.txt; nothing changed (--force")) << r.err;
    EXPECT_EQ(archives(game), before);
    EXPECT_EQ(readFile(game + "/vestrel-mods/mods.json"), list);

    ok({"mod", "remove", game, "one", "--force"});
    EXPECT_EQ(entry("a.txt"), "orig a");
    EXPECT_EQ(entry("shared/s.txt"), "orig s");
}

// A mod list that does not read, or a store that lost a file, stops every
// change that needs it, naming the file, with nothing changed.
TEST_F(Mods, ADamagedListOrStoreIsRefusedNotGuessed) {
    ok({"mod", "install", game, one});
    ok({"mod", "install", game, two});
    const std::vector<Bytes> before = archives(game);
    const std::string list = game + "/vestrel-mods/mods.json";
    const Bytes listBytes = readFile(list);
    for (const char* garbage : {"", "{\"vestrel-mods\": 1, \"mods\": [{\"name\": \"x\"}]}",
                                "{\"vestrel-mods\": 1, \"mods\": [{\"name\": \"x\", \"files\": "
                                "[[\"a.txt\", \"A.stuff\", \"not a hash\"]]}]}"}) {
        SCOPED_TRACE(garbage);
        writeFile(list, bytesOf(garbage));
        for (const auto& args : std::vector<std::vector<std::string>>{
                 {"mod", "remove", game, "two"}, {"apply", game, one}, {"mod", "list", game}}) {
            ProgramRun r = cli(args);
            EXPECT_EQ(r.status, 1) << r.all();
            EXPECT_TRUE(has(r.err, "mods.json cannot be read")) << r.err;
        }
        EXPECT_EQ(archives(game), before);
    }
    writeFile(list, listBytes);
    // Taking two out rebuilds shared/s.txt from one's store, whose copy of
    // it has changed.
    for (const auto& e : fs::directory_iterator(game + "/vestrel-mods/files")) {
        std::string store = readText(e.path().string());
        if (const std::size_t at = store.find("one s"); at != std::string::npos)
            store[at] = 'O';
        writeFile(e.path().string(), bytesOf(store));
    }
    ProgramRun r = cli({"mod", "remove", game, "two"});
    EXPECT_EQ(r.status, 1) << r.all();
    EXPECT_TRUE(has(r.err, "shared/s.txt: the copy one's store")) << r.err;
    EXPECT_TRUE(has(r.err, "is missing or damaged; not changed")) << r.err;
    EXPECT_EQ(archives(game), before);
}

// apply is the mod named after its folder: applying it again replaces it,
// and mod remove takes it out.
TEST_F(Mods, ApplyIsRecordedAsAMod) {
    const std::vector<Bytes> original = archives(game);
    ok({"apply", game, one + "/"});
    writeFile(one + "/a.txt", bytesOf("one a, second version"));
    ok({"apply", game, one});
    ProgramRun r = cli({"mod", "list", game});
    EXPECT_EQ(r.out, "1\tone\t3 file(s)\tapplied\n");
    EXPECT_EQ(entry("a.txt"), "one a, second version");
    ok({"mod", "remove", game, "one"});
    EXPECT_EQ(archives(game), original);
}

// A kill at each rename of an install, a reorder or a removal, and a failed
// rename: after the next command the archives hold what the mod list says,
// all of the change or none of it.
TEST_F(Mods, AKillAtAnyRenameLeavesTheListAndTheArchivesAgreeing) {
    VESTREL_LINUX_ONLY("faults put in through LD_PRELOAD");
#ifndef _WIN32
    const std::vector<std::vector<std::string>> changes = {
        {"mod", "install", game, two},
        {"mod", "order", game, "one", "--top"},
        {"mod", "remove", game, "two"},
    };
    for (const auto& change : changes) {
        // The folder before the change: one installed, and two for the
        // reorder and the removal.
        auto prepare = [&] {
            makeGame(game);
            fs::remove_all(game + "/vestrel-mods");
            ok({"mod", "install", game, one});
            if (change[1] != "install")
                ok({"mod", "install", game, two});
        };
        prepare();
        const std::vector<Bytes> before = archives(game);
        const std::string listBefore = modList();
        ok(change);
        const std::vector<Bytes> after = archives(game);
        const std::string listAfter = modList();
        ASSERT_NE(before, after);

        for (int rename = 1;; ++rename) {
            SCOPED_TRACE(change[1] + ", killed at rename " + std::to_string(rename));
            prepare();
            ProgramRun r = cli(change, "VESTREL_SHIM_RENAME_KILL=" + std::to_string(rename));
            if (r.status == 0)
                break;  // there are fewer renames than this
            ProgramRun next = cli({"mod", "verify", game});
            EXPECT_EQ(next.status, 0) << r.all() << next.all();
            const bool old = archives(game) == before;
            EXPECT_TRUE(old || archives(game) == after);
            EXPECT_EQ(modList(), old ? listBefore : listAfter);
            if (change[1] == "install") {  // the new mod's store stands or falls with it
                EXPECT_EQ(filesBelow(game + "/vestrel-mods/files").size(), old ? 1u : 2u);
            }
            ASSERT_LT(rename, 40);
        }
        for (int rename = 1;; ++rename) {
            SCOPED_TRACE(change[1] + ", rename " + std::to_string(rename) + " fails");
            prepare();
            ProgramRun r = cli(change, "VESTREL_SHIM_RENAME_FAIL=" + std::to_string(rename));
            if (r.status == 0)
                break;
            EXPECT_EQ(r.status, 1) << r.all();
            EXPECT_TRUE(has(r.err, "nothing changed")) << r.err;
            EXPECT_EQ(archives(game), before);
            EXPECT_EQ(modList(), listBefore);
            EXPECT_EQ(cli({"mod", "verify", game}).status, 0);
            ASSERT_LT(rename, 40);
        }
    }
#endif
}

// A package made by mod pack on one copy of the demo folder, installed on
// a fresh copy, makes the same archives byte for byte; installed on a copy
// whose original has changed since, it warns naming the file.
TEST_F(Mods, APackedModInstalledOnAFreshCopyGivesTheSameArchives) {
    VESTREL_LINUX_ONLY("the Windows build reads no packages");
    auto copyDemo = [&](const std::string& to) {
        fs::copy(demoGameDir(), to, fs::copy_options::recursive);
        fs::remove(to + "/stamp");
    };
    const std::string a = dir / "a", b = dir / "b", c = dir / "c";
    copyDemo(a);
    copyDemo(b);
    copyDemo(c);
    makeMod(dir / "mod", {{"docs/readme.txt", "read me, modded"},
                          {"data/level01.xyz", "level one, modded"},
                          {"docs/new/notes.txt", "a file of its own"}});
    ok({"apply", a, dir / "mod", "--add-to", "misc.Stuff"});
    ProgramRun r = cli({"mod", "pack", a, dir / "mine.zip", "--name", "Mine", "--version", "1.2"});
    ASSERT_EQ(r.status, 0) << r.all();
    EXPECT_EQ(r.out, "packed 3 file(s) into " + (dir / "mine.zip") + "\n");

    r = cli({"mod", "install", b, dir / "mine.zip"});
    ASSERT_EQ(r.status, 0) << r.all();
    EXPECT_FALSE(has(r.err, "warning")) << r.err;
    for (const auto& e : fs::directory_iterator(a)) {
        const std::string name = e.path().filename().string();
        if (e.is_regular_file()) {
            EXPECT_EQ(readFile(e.path().string()), readFile(b + "/" + name)) << name;
        }
    }
    EXPECT_TRUE(has(cli({"mod", "list", b}).out, "1\tMine 1.2\t3 file(s)\tapplied\n"));

    // The game updated: its readme is no longer the one the mod replaced.
    writeFile(dir / "updated.txt", bytesOf("read me, updated by the game"));
    ok({"replace", c, "docs/readme.txt", dir / "updated.txt", "--no-backup"});
    r = cli({"mod", "install", c, dir / "mine.zip"});
    EXPECT_EQ(r.status, 0) << r.all();
    EXPECT_TRUE(has(r.err,
                    "warning: misc.Stuff: Docs/ReadMe.txt: the game's original differs "
                    "from the one the mod was made against"))
        << r.err;
    EXPECT_FALSE(has(r.err, "Level01")) << r.err;
}

// A package is refused whole, nothing unpacked outside its folder and
// nothing changed, for a path that leaves it, an absolute path, a link, a
// size it declares and does not hold, or damage.
TEST_F(Mods, AHostilePackageIsRefused) {
    VESTREL_LINUX_ONLY("the Windows build reads no packages; zips made by Python");
    const std::string manifest =
        R"({"vestrel-mod": 1, "name": "m", "files": [{"path": "a.txt", "archive": "A.stuff", )"
        R"("size": 99}]})";
    const struct {
        const char* what;
        std::string python;  // z is an open zipfile.ZipFile
        const char* said;
    } cases[] = {
        {"dot-dot", "z.writestr('../escaped.txt', 'x')", "leaves the package"},
        {"dot-dot inside", "z.writestr('a/../../escaped.txt', 'x')", "leaves the package"},
        {"absolute", "z.writestr('/tmp/escaped.txt', 'x')", "absolute"},
        {"symbolic link",
         "i = zipfile.ZipInfo('a.txt'); i.external_attr = (0o120777 << 16); "
         "z.writestr(i, '/etc/passwd')",
         "not a plain file"},
        {"declared size",
         "z.writestr('a.txt', 'short'); z.writestr('vestrel-mod.json', '" + manifest + "')",
         "the manifest declares 99 bytes but it holds 5"},
    };
    const std::vector<Bytes> before = archives(game);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string zip = dir / "hostile.zip";
        fs::remove(zip);
        ProgramRun made =
            runCommand("python3 -c " + shellQuoted("import zipfile\nwith zipfile.ZipFile('" + zip +
                                                   "', 'w') as z:\n    " + c.python),
                       dir.path());
        ASSERT_EQ(made.status, 0) << made.all();
        ProgramRun r = cli({"mod", "install", game, zip});
        EXPECT_EQ(r.status, 1) << r.all();
        EXPECT_TRUE(has(r.err, c.said)) << r.err;
        EXPECT_EQ(archives(game), before);
        EXPECT_FALSE(fs::exists(dir / "escaped.txt"));
        EXPECT_FALSE(fs::exists(game + "/vestrel-mods/mods.json"));
    }
    // Cut short: a damaged package, refused.
    fs::create_directories(dir / "mod");
    writeFile(dir / "mod/a.txt", bytesOf(std::string(5000, 'a')));
    ProgramRun made =
        runCommand("python3 -c " + shellQuoted("import zipfile\nwith zipfile.ZipFile('" +
                                               (dir / "cut.zip") + "', 'w') as z:\n    z.write('" +
                                               (dir / "mod/a.txt") + "', 'a.txt')"),
                   dir.path());
    ASSERT_EQ(made.status, 0) << made.all();
    Bytes cut = readFile(dir / "cut.zip");
    cut.resize(cut.size() / 2);
    writeFile(dir / "cut.zip", cut);
    ProgramRun r = cli({"mod", "install", game, dir / "cut.zip"});
    EXPECT_EQ(r.status, 1) << r.all();
    EXPECT_EQ(archives(game), before);
}

}  // namespace
