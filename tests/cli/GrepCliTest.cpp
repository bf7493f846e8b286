// vestrel-cli grep, run as a user runs it on a small game folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "search/ContentSearch.h"
#include "support/ArchiveBuilder.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

namespace vestrel {
namespace {

namespace fs = std::filesystem;
using test::bytesOf;

// Builds two small archives in a scratch folder, runs the command-line program on them and checks
// its exit status, stdout and stderr. SetUp writes the archives before each test body, and grep()
// starts the program with the arguments a test passes. Googletest makes a new fixture object for
// each test, so an archive that one test adds is not there for the others. Expected output depends
// on the contents and order of the entries in SetUp, so a change there means going through the
// tables below.
class GrepCliTest : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp, and googletest then leaves the test body out, so no
        // archive is written and no program is run.
        if (!ContentSearch::regularExpressions())
            GTEST_SKIP() << "built without PCRE2";
        fs::create_directories(game_);
        // Windows-1250 text, UTF-16 text, a binary file and a model whose
        // bytes happen to spell the words searched for.
        test::writeFile(
            game_ / "a.stuff",
            test::stuffBytes({
                {"Scripts\\Boot.py", bytesOf("import game\r\nGAME.start()\n")},
                {"docs\\pl.txt", bytesOf("ok\nZ\xbf\xf3\xb3w idzie\n")},
                {"docs\\wide.ini", {0xFF, 0xFE, 'k', 0, '=', 0, 'G', 0, 'a', 0, 'm', 0, 'e', 0}},
            }));
        // The explicit length 11 keeps the zero bytes, since a plain C string would end at the
        // first one. It puts "game" at offset 2 and "GAME" at offset 7, the 0x2 and 0x7 expected
        // below.
        test::writeFile(game_ / "b.stuff",
                        test::stuffBytes({
                            {"data\\blob.bin", bytesOf(std::string("\0\x01game\0GAME", 11))},
                            {"models\\game.tri", bytesOf("game")},
                        }));
    }

    // Takes the arguments by value because it puts the program and the subcommand in front of
    // them; callers pass only what follows "grep".
    test::ProgramRun grep(std::vector<std::string> args) {
        args.insert(args.begin(), {test::cliProgram(), "grep"});
        return test::runProgram(args, scratch_.path());
    }

    // Must stay declared before game_, whose initializer calls scratch_.path(); members are
    // initialized in declaration order.
    test::TempDir scratch_;
    fs::path game_ = fs::path(scratch_.path()) / "game";
};

// Results come in archive order, not in the order of the path arguments: the last case names DATA/
// first, yet scripts/boot.py is printed first. Entry names are expected in lower case with forward
// slashes, and text lines without their line ending.
TEST_F(GrepCliTest, PrintsTextLinesAndByteOffsets) {
    struct Case {
        const char* name;
        std::vector<std::string> options;
        const char* out;
    } cases[] = {
        {"a literal, case counted",
         {"game"},
         "scripts/boot.py:1:import game\n"
         "data/blob.bin:0x2:67 61 6d 65\n"
         "models/game.tri:0x0:67 61 6d 65\n"},
        {"ignoring case: text, UTF-16 text and bytes",
         {"-i", "GAME"},
         "scripts/boot.py:1:import game\n"
         "scripts/boot.py:2:GAME.start()\n"
         "docs/wide.ini:1:k=Game\n"
         "data/blob.bin:0x2:67 61 6d 65\n"
         "data/blob.bin:0x7:47 41 4d 45\n"
         "models/game.tri:0x0:67 61 6d 65\n"},
        {"a regular expression",
         {"--regex", "^[A-Z]+\\.\\w+\\(\\)$"},
         "scripts/boot.py:2:GAME.start()\n"},
        {"Polish letters, ignoring case, in Windows-1250 text",
         {"-i", "\xc5\xbc\xc3\xb3\xc5\x82W"},
         "docs/pl.txt:2:Z\xc5\xbc\xc3\xb3\xc5\x82w idzie\n"},
        {"paths only",
         {"-l", "--ignore-case", "game"},
         "scripts/boot.py\ndocs/wide.ini\ndata/blob.bin\nmodels/game.tri\n"},
        {"a folder and a file named, in any case",
         {"game", "DATA/", "Scripts\\boot.PY"},
         "scripts/boot.py:1:import game\ndata/blob.bin:0x2:67 61 6d 65\n"},
    };
    for (const Case& c : cases) {
        // PATTERN GAMEDIR [PATH...]: the game folder right after the pattern.
        std::vector<std::string> args = c.options;
        // Skips the leading options to find the pattern, so each case needs an argument that does
        // not begin with a dash. For {"-i", "GAME"} it stops at 1 and the folder goes in at 2,
        // giving -i GAME folder.
        std::size_t pattern = 0;
        while (args[pattern][0] == '-') ++pattern;
        args.insert(args.begin() + std::ptrdiff_t(pattern) + 1, game_.string());
        test::ProgramRun r = grep(args);
        EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
        EXPECT_EQ(r.out, c.out) << c.name;
    }
}

TEST_F(GrepCliTest, ExitStatusSaysFoundNotFoundOrTrouble) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int status;
        // An empty string is found in any stderr, so those cases check only the status.
        const char* err;  // a part of stderr
    } cases[] = {
        {"found", {"start", game_.string()}, 0, ""},
        {"not found", {"nowhere", game_.string()}, 1, ""},
        {"a bad regular expression",
         {"--regex", "(a", game_.string()},
         2,
         "bad regular expression: missing closing parenthesis at offset 2"},
        {"an empty pattern", {"", game_.string()}, 2, "the pattern is empty"},
        {"a path the archives lack",
         {"start", game_.string(), "nope"},
         2,
         "nope: no such file or folder in the archives"},
        {"no game folder", {"start", scratch_.path() + "/none"}, 2, "none"},
        {"a regular expression that backtracks without end",
         {"--regex", "(a|aa)+$", game_.string()},
         1,
         ""},
    };
    // The last case ends in a plain "not found": in the files from SetUp no line ends in "a", and
    // the runs of that letter are too short to be costly.
    for (const Case& c : cases) {
        test::ProgramRun r = grep(c.args);
        EXPECT_EQ(r.status, c.status) << c.name << ": " << r.all();
        EXPECT_NE(r.err.find(c.err), std::string::npos) << c.name << ": " << r.err;
    }

    // A file on which the expression gives up is named, and the status says
    // trouble even though another file matched.
    test::writeFile(game_ / "c.stuff",
                    test::stuffBytes({{"long.txt", bytesOf(std::string(5000, 'a') + "!\n")},
                                      {"short.txt", bytesOf("aa\n")}}));
    // The 5000 letters can be split into "a" and "aa" in a huge number of ways, and the "!" after
    // them makes every split fail at $. The line "aa" matches at once.
    test::ProgramRun r = grep({"--regex", "(a|aa)+$", game_.string()});
    EXPECT_EQ(r.status, 2) << r.all();
    EXPECT_EQ(r.out, "short.txt:1:aa\n");
    EXPECT_NE(r.err.find("long.txt: the regular expression needs too much backtracking"),
              std::string::npos)
        << r.err;
}

// All three files contain "keel", so comparing bare name prefixes would also list ship2.txt and
// shipyard/dock.txt.
TEST_F(GrepCliTest, APathCoversItsFolderNotNamesThatBeginLikeIt) {
    test::writeFile(game_ / "c.stuff",
                    test::stuffBytes({{"models\\ship\\hull.txt", bytesOf("keel")},
                                      {"models\\ship2.txt", bytesOf("keel")},
                                      {"models\\shipyard\\dock.txt", bytesOf("keel")}}));
    for (const char* path : {"models/ship", "Models\\Ship\\", "models/ship/hull.txt"}) {
        test::ProgramRun r = grep({"-l", "keel", game_.string(), path});
        EXPECT_EQ(r.status, 0) << path << ": " << r.err;
        EXPECT_EQ(r.out, "models/ship/hull.txt\n") << path;
    }
}

TEST_F(GrepCliTest, JsonLinesForTextBytesAndPaths) {
    test::ProgramRun r = grep({"-i", "--json", "game", game_.string(), "docs", "data"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<nlohmann::json> lines;
    for (const std::string& line : test::lines(r.out)) lines.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(lines.size(), 3u) << r.out;
    // The column counts from zero while the line counts from one: in "k=Game" the match begins
    // after two characters.
    EXPECT_EQ(lines[0],
              nlohmann::json(
                  {{"path", "docs/wide.ini"}, {"line", 1}, {"column", 2}, {"text", "k=Game"}}));
    EXPECT_EQ(
        lines[1],
        nlohmann::json(
            {{"path", "data/blob.bin"}, {"offset", 2}, {"length", 4}, {"bytes", "67 61 6d 65"}}));
    EXPECT_EQ(lines[2]["offset"], 7);

    // Without -i only the upper-case spelling counts, which leaves out docs/wide.ini with "Game"
    // and models/game.tri with "game".
    test::ProgramRun names = grep({"-l", "--json", "GAME", game_.string()});
    EXPECT_EQ(names.out, "{\"path\":\"scripts/boot.py\"}\n{\"path\":\"data/blob.bin\"}\n");
}

}  // namespace
}  // namespace vestrel
