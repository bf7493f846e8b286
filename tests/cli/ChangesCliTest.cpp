// diff, revert and check, and the --json of every command that has it: run
// as a user runs vestrel-cli, on small game folders built here.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "demo/DemoModels.h"
#include "demo/DemoTextures.h"
#include "support/ArchiveBuilder.h"
#include "support/RunProgram.h"
#include "support/TestPaths.h"

namespace vestrel {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using nlohmann::json;
using test::bytesOf;
using test::lines;
using test::readFile;
using test::stuffBytes;
using test::writeFile;

// Every line of the output parsed as JSON; a line that is not fails the test.
std::vector<json> jsonLines(const std::string& text) {
    std::vector<json> out;
    for (const std::string& line : lines(text)) {
        // With exceptions turned off, a bad line comes back as a discarded value instead of
        // throwing. It is still pushed, so the indexes into the result stay the line numbers of
        // the output and the remaining lines are parsed too.
        json parsed = json::parse(line, nullptr, false);
        EXPECT_FALSE(parsed.is_discarded()) << "not JSON: " << line;
        out.push_back(parsed);
    }
    return out;
}

// Runs the program against archives built in memory. A test writes its folders below dir_, runs
// commands on them in order, since an edit has to come before the diff or revert that looks at it,
// and reads exit status, output and the files left behind.
class ChangesCliTest : public ::testing::Test {
protected:
    // The list is taken by value because the program's path is put in front of it. The working
    // folder is the scratch folder, so anything written under a relative name lands there and not
    // in the source tree.
    test::ProgramRun run(std::vector<std::string> args) {
        args.insert(args.begin(), test::cliProgram());
        return test::runProgram(args, dir_.path());
    }
    // A folder below the scratch folder with these archives.
    std::string folder(const std::string& name,
                       const std::vector<std::pair<std::string, Bytes>>& archives) {
        const fs::path path = fs::path(dir_.path()) / name;
        // An existing folder is accepted, so a second call with the same name adds archives to the
        // ones already there. CheckNamesEveryKindOfDamage relies on it to keep Good.stuff beside
        // the damaged archives.
        fs::create_directories(path);
        for (const auto& [file, bytes] : archives) writeFile(path / file, bytes);
        return path.string();
    }
    std::string at(const std::string& name) { return dir_ / name; }

    test::TempDir dir_;
};

// The expected lines below quote the sizes of these texts: "hull version one" is 16 bytes, "crate"
// 5 and "read me" 7. Changing a text means changing the byte counts and first-difference positions
// in the tests too.
const Bytes kModels = stuffBytes({{"Models\\Hull.tri", bytesOf("hull version one")},
                                  {"Models\\Crate.tri", bytesOf("crate")},
                                  {"Docs\\ReadMe.txt", bytesOf("read me")}});
const Bytes kShared = stuffBytes({{"Docs\\ReadMe.txt", bytesOf("read me")}});

// --- diff ----------------------------------------------------------------------

TEST_F(ChangesCliTest, DiffNamesEachAddedRemovedAndChangedFileAndExitsAsDiffDoes) {
    const std::string old = folder("old", {{"Models.stuff", kModels}, {"Misc.stuff", kShared}});
    // Archive and entry names in other letter cases and separators are the
    // same files; docs/readme.txt is held by both archives and changed in
    // one of them only.
    const std::string now = folder(
        "new", {{"MODELS.STUFF", stuffBytes({{"models/hull.tri", bytesOf("hull version two!")},
                                             {"Docs\\README.TXT", bytesOf("read me")},
                                             {"Models\\Flag.tri", bytesOf("flag")}})},
                {"misc.stuff", stuffBytes({{"Docs\\ReadMe.txt", bytesOf("read ME")}})}});

    // A folder against itself: three entries of kModels and one of kShared make the 4, so
    // docs/readme.txt counts once for each archive that holds it.
    test::ProgramRun same = run({"diff", old, old});
    EXPECT_EQ(same.status, 0) << same.err;
    EXPECT_EQ(same.out, "no differences; 4 files the same\n");

    // Status 1 means differences were found, as against 2 for trouble further down. "hull version
    // one" and "hull version two!" share 13 bytes, "hull version " with its space, so counting
    // from 0 the first difference is at 13. "read me" and "read ME" part at 5 with equal lengths.
    // The one file the same is README.TXT in MODELS.STUFF.
    test::ProgramRun r = run({"diff", old, now});
    EXPECT_EQ(r.status, 1) << r.err;
    // Archive by archive in the newer folder's order, each by path.
    EXPECT_EQ(lines(r.out), (std::vector<std::string>{
                                "changed docs/readme.txt in misc.stuff: 7 -> 7 bytes, first "
                                "difference at byte 5",
                                "removed models/crate.tri in MODELS.STUFF: 5 bytes",
                                "added models/flag.tri in MODELS.STUFF: 4 bytes",
                                "changed models/hull.tri in MODELS.STUFF: 16 -> 17 bytes, first "
                                "difference at byte 13",
                                "4 files differ: 1 added, 1 removed, 2 changed; 1 the same",
                            }));

    // Two single archives, whatever their names; a prefix is a change at its end.
    writeFile(at("a.stuff"), stuffBytes({{"x.bin", bytesOf("abc")}}));
    writeFile(at("b.stuff"), stuffBytes({{"X.BIN", bytesOf("abcdef")}}));
    // "abc" is the whole start of "abcdef", so no byte differs within the common part and the
    // reported position is the shorter length, 3. The line names the newer side's archive, and
    // X.BIN is printed in lower case.
    r = run({"diff", at("a.stuff"), at("b.stuff")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(lines(r.out).at(0),
              "changed x.bin in b.stuff: 3 -> 6 bytes, first difference at byte 3");

    // One archive against a folder of several: the folder's archive of its name alone.
    const std::string several =
        folder("several", {{"a.stuff", stuffBytes({{"x.bin", bytesOf("abcdef")}})},
                           {"B.STUFF", stuffBytes({{"x.bin", bytesOf("abcxyz")}})}});
    // Archives pair by name without regard to case, not by content: b.stuff goes with B.STUFF. The
    // folder's a.stuff holds exactly the bytes of b.stuff, yet its x.bin is reported as added
    // because no older archive has that name.
    r = run({"diff", at("b.stuff"), several});
    EXPECT_EQ(lines(r.out),
              (std::vector<std::string>{
                  "added x.bin in a.stuff: 6 bytes",
                  "changed x.bin in B.STUFF: 6 -> 6 bytes, first difference at byte 3",
                  "2 files differ: 1 added, 0 removed, 1 changed; 0 the same"}))
        << r.out;

    // Differences far into big files are counted from the file's start, past
    // every block and chunk the comparison reads in.
    const Bytes big = test::noiseBytes((4 << 20) + 300000);
    Bytes near = big, far = big;
    near[140000] ^= 1;
    far[(4 << 20) + 200003] ^= 1;
    writeFile(at("big-old.stuff"), stuffBytes({{"near.bin", big}, {"far.bin", big}}));
    writeFile(at("big-new.stuff"), stuffBytes({{"near.bin", near}, {"far.bin", far}}));
    // Two jobs may finish in either order, but the output must not depend on that: far.bin comes
    // first because lines are sorted by path, although near.bin is put into the archive first. The
    // third line is the summary.
    r = run({"diff", at("big-old.stuff"), at("big-new.stuff"), "--json", "--jobs", "2"});
    std::vector<json> out = jsonLines(r.out);
    ASSERT_EQ(out.size(), 3u) << r.out;
    EXPECT_EQ(out[0]["path"], "far.bin");
    EXPECT_EQ(out[0]["first_difference"], (4 << 20) + 200003);
    EXPECT_EQ(out[1]["path"], "near.bin");
    EXPECT_EQ(out[1]["first_difference"], 140000);

    // Trouble: a side that is not there, an archive cut short.
    EXPECT_EQ(run({"diff", old, at("nowhere")}).status, 2);
    Bytes cut = kShared;
    // The last two bytes belong to the data of the only entry, so the directory still reads well
    // and just the content is short. Both sides are then the same file, and the status must still
    // be 2: equal damage does not count as equal files.
    cut.resize(cut.size() - 2);
    writeFile(at("cut.stuff"), cut);
    r = run({"diff", at("cut.stuff"), at("cut.stuff")});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("cut short"), std::string::npos) << r.err;
}

TEST_F(ChangesCliTest, DiffComparesEachRecordOfAPathHeldTwiceInOneArchive) {
    // Records of one path are paired in stored order, the first with the first and the second with
    // the second. "one" matches "one", and "two" differs from "TWO" at byte 0. X.txt is the same
    // path as x.txt, so it is the second copy and not an added file.
    const std::string old = folder(
        "old", {{"a.stuff", stuffBytes({{"x.txt", bytesOf("one")}, {"x.txt", bytesOf("two")}})}});
    const std::string now = folder(
        "new", {{"a.stuff", stuffBytes({{"x.txt", bytesOf("one")}, {"X.txt", bytesOf("TWO")}})}});
    test::ProgramRun r = run({"diff", old, now, "--json"});
    EXPECT_EQ(r.status, 1);
    const std::vector<json> out = jsonLines(r.out);
    ASSERT_EQ(out.size(), 2u) << r.out;
    // Whole objects are compared, so a field too many fails as well as one missing, while the
    // order of the keys does not matter. "copy" counts from 0, which makes the second record 1.
    EXPECT_EQ(out[0], json::parse(R"({"change":"changed","path":"x.txt","archive":"a.stuff",
        "copy":1,"old_size":3,"new_size":3,"first_difference":0})"));
    EXPECT_EQ(out[1], json::parse(R"({"summary":{"added":0,"removed":0,"changed":1,"same":1,
        "damaged":[]}})"));
}

// --- a mod's life: replace, diff against the original, revert -------------------

TEST_F(ChangesCliTest, RevertPutsFilesBackByteForByteAndDiffAgainstTheOriginalSeesIt) {
    const std::string game = folder("game", {{"Models.stuff", kModels}, {"Misc.stuff", kShared}});
    writeFile(at("new_hull.tri"), bytesOf("my own hull"));
    writeFile(at("flag.tri"), bytesOf("flag"));
    // One edit of each kind, so that the diff below has a changed, a removed and an added file to
    // show. ASSERT stops the test here, since the later expectations mean nothing if an edit did
    // not happen.
    ASSERT_EQ(run({"replace", game, "models/hull.tri", at("new_hull.tri")}).status, 0);
    ASSERT_EQ(run({"remove", game, "models/crate.tri"}).status, 0);
    ASSERT_EQ(run({"add", game, "Models.stuff", "models/flag.tri", at("flag.tri")}).status, 0);
    const std::string archive = game + "/Models.stuff";
    // Read after three edits and still equal to kModels: the .orig keeps the archive as it was
    // before the first edit, and the second and third do not overwrite it with a half-edited
    // state.
    const Bytes original = readFile(archive + ".orig");
    ASSERT_EQ(original, kModels);

    // With --original no second folder is given; an archive is compared with the .orig beside it.
    // Misc.stuff has none and is left out of the count, so the single file the same is
    // docs/readme.txt in Models.stuff. The new hull is 11 bytes and starts with "m" where the old
    // one has "h", hence byte 0.
    test::ProgramRun diff = run({"diff", game, "--original"});
    EXPECT_EQ(diff.status, 1) << diff.err;
    EXPECT_EQ(lines(diff.out), (std::vector<std::string>{
                                   "removed models/crate.tri in Models.stuff: 5 bytes",
                                   "added models/flag.tri in Models.stuff: 4 bytes",
                                   "changed models/hull.tri in Models.stuff: 16 -> 11 bytes, "
                                   "first difference at byte 0",
                                   "3 files differ: 1 added, 1 removed, 1 changed; 1 the same",
                               }));

    // One file back: only it changes.
    test::ProgramRun r = run({"revert", game, "Models\\Hull.tri"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The hull now joins docs/readme.txt among the files that are the same, which makes 2, and the
    // other two edits must still be there.
    diff = run({"diff", game, "--original", "--json"});
    std::vector<json> out = jsonLines(diff.out);
    ASSERT_EQ(out.size(), 3u) << diff.out;
    EXPECT_EQ(out[0]["path"], "models/crate.tri");
    EXPECT_EQ(out[1]["path"], "models/flag.tri");
    EXPECT_EQ(out[2]["summary"]["same"], 2);

    // The rest one by one, the removed file back in its place: the original's bytes.
    EXPECT_EQ(run({"revert", game, "models/crate.tri", "models/flag.tri"}).status, 0);
    // Comparing the whole archive, and not just its files, also checks the order of the entries
    // and the way their names are stored. The .orig has to survive, as the next round of edits is
    // reverted from it.
    EXPECT_EQ(readFile(archive), original);
    EXPECT_EQ(readFile(archive + ".orig"), original);
    EXPECT_EQ(run({"diff", game, "--original"}).status, 0);

    // A folder path stands for everything below it.
    ASSERT_EQ(run({"replace", game, "models/hull.tri", at("new_hull.tri")}).status, 0);
    ASSERT_EQ(run({"remove", game, "models/crate.tri"}).status, 0);
    // crate.tri is no longer in the archive at this point, so the folder has to be matched against
    // the original's entries as well as the current ones, or the removed file would not come back.
    EXPECT_EQ(run({"revert", game, "models/"}).status, 0);
    EXPECT_EQ(readFile(archive), original);
}

TEST_F(ChangesCliTest, RevertOfAFolderLeavesNamesThatOnlyBeginLikeIt) {
    const std::string game = folder(
        "game", {{"Models.stuff", stuffBytes({{"Models\\Ship\\Hull.tri", bytesOf("a")},
                                              {"Models\\Ship2.tri", bytesOf("b")},
                                              {"Models\\Shipyard\\Dock.tri", bytesOf("c")}})}});
    // The three entries hold one byte each and the new text three, so an entry that stays edited
    // is reported as 1 -> 3 bytes.
    writeFile(at("new.txt"), bytesOf("new"));
    for (const char* path :
         {"models/ship/hull.tri", "models/ship2.tri", "models/shipyard/dock.tri"})
        ASSERT_EQ(run({"replace", game, path, at("new.txt")}).status, 0) << path;

    // Given without a trailing slash, the path must still match whole folder names. Compared as
    // plain text, "models/ship" would also take in models/ship2.tri and models/shipyard/dock.tri;
    // just models/ship/hull.tri may be put back, and it is the one file the same.
    test::ProgramRun r = run({"revert", game, "Models/Ship"});
    EXPECT_EQ(r.status, 0) << r.err;
    r = run({"diff", game, "--original"});
    EXPECT_EQ(lines(r.out), (std::vector<std::string>{
                                "changed models/ship2.tri in Models.stuff: 1 -> 3 bytes, "
                                "first difference at byte 0",
                                "changed models/shipyard/dock.tri in Models.stuff: 1 -> 3 bytes, "
                                "first difference at byte 0",
                                "2 files differ: 0 added, 0 removed, 2 changed; 1 the same",
                            }));
}

TEST_F(ChangesCliTest, RevertAllMakesEveryChangedArchiveItsOriginalAgain) {
    // Both archives hold docs/readme.txt, and its replace below goes to Misc.stuff. Together with
    // the add, Misc.stuff is edited twice, so reverting it has to undo a changed entry and an
    // extra one.
    const std::string game = folder("game", {{"Models.stuff", kModels}, {"Misc.stuff", kShared}});
    writeFile(at("new.txt"), bytesOf("new"));
    ASSERT_EQ(run({"replace", game, "models/hull.tri", at("new.txt")}).status, 0);
    ASSERT_EQ(run({"replace", game, "docs/readme.txt", at("new.txt")}).status, 0);  // Misc.stuff
    ASSERT_EQ(run({"add", game, "Misc.stuff", "a.txt", at("new.txt")}).status, 0);

    test::ProgramRun r = run({"revert", game, "--all"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readFile(game + "/Models.stuff"), kModels);
    EXPECT_EQ(readFile(game + "/Misc.stuff"), kShared);
    // A revert copies from the original and leaves it in place, so the diff that follows still has
    // something to compare with.
    EXPECT_TRUE(fs::exists(game + "/Models.stuff.orig"));
    EXPECT_EQ(run({"diff", game, "--original"}).status, 0);
}

TEST_F(ChangesCliTest, RevertWithoutAnOriginalSaysSoAndChangesNothing) {
    const std::string game = folder("game", {{"Models.stuff", kModels}, {"Misc.stuff", kShared}});
    writeFile(at("new.txt"), bytesOf("new"));
    // Run before any edit, so neither archive has a .orig yet. Naming a file and asking for
    // everything must both fail with status 1 and the same message.
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"revert", game, "models/hull.tri"}, "no archive has an original"},
        {{"revert", game, "--all"}, "no archive has an original"},
    };
    for (const auto& c : cases) {
        test::ProgramRun r = run(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    // Misc.stuff gets an original; Models.stuff still has none, so a list
    // naming a file of each reverts neither.
    ASSERT_EQ(run({"replace", game, "docs/readme.txt", at("new.txt")}).status, 0);
    // Taken after the replace, so it holds the edited bytes. The comparison at the end then shows
    // that docs/readme.txt, which could have been reverted by itself, was left edited.
    const Bytes misc = readFile(game + "/Misc.stuff");
    // Three names with three outcomes: one that could be reverted, one whose archive has no
    // original and one that no archive holds. Both troubles are reported from a single run, before
    // anything is written.
    test::ProgramRun r = run({"revert", game, "docs/readme.txt", "models/hull.tri", "nothing.txt"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Models.stuff has no original (Models.stuff.orig); nothing changed"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("nothing.txt: no such file"), std::string::npos) << r.err;
    EXPECT_EQ(readFile(game + "/Misc.stuff"), misc);
    EXPECT_EQ(readFile(game + "/Models.stuff"), kModels);
}

// --- check ---------------------------------------------------------------------

TEST_F(ChangesCliTest, CheckNamesEveryKindOfDamage) {
    const Bytes hull = demo::buildHull(), texture = demo::buildHullTexture();
    // A sound folder goes first, which shows that the demo model and textures pass. The damaged
    // copies made from them below then fail because of the damage and not because of the base
    // files. notes.txt has no format to check.
    const std::string game =
        folder("game", {{"Good.stuff", stuffBytes({{"m\\hull.tri", hull},
                                                   {"t\\hull.dds", texture},
                                                   {"t\\crate.dds", demo::buildCrateTexture()},
                                                   {"notes.txt", bytesOf("any bytes")}})}});
    test::ProgramRun r = run({"check", game});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out, "checked 1 archive, 4 files: all readable\n");

    Bytes shortModel(hull.begin(), hull.begin() + std::ptrdiff_t(hull.size() / 2));
    std::string lines;  // text as long as a model's header, read as version 110.111
    // Ten times nine characters make 90 bytes, enough to get past the length of the header, so the
    // refusal is about the version. Its two numbers are the first two letters: "n" is 110 and "o"
    // is 111.
    for (int i = 0; i < 10; ++i) lines += "no model\n";
    const Bytes textModel = bytesOf(lines);
    Bytes unknownDds = texture;
    // Offset 84 is 4 bytes of "DDS ", 72 of header before the pixel format, and the 8 of that
    // block's size and flags. Only the first letter changes, so the file keeps its length and the
    // format name alone is wrong.
    unknownDds[84] = 'X';  // the pixel format's FourCC
    // The 40 leaves off that many bytes at the end. They come out of cut.bin, of which 60 of 100
    // remain, while ok.txt before it stays readable.
    Bytes cutArchive = stuffBytes({{"ok.txt", bytesOf("ok")}, {"cut.bin", Bytes(100, 1)}}, 40);
    Bytes lyingCount = stuffBytes({{"z.txt", bytesOf("z")}});
    // The archive starts with its number of entries. Claiming 3 while holding 1 makes the reader
    // run out of directory, yet z.txt is still found and counted.
    lyingCount[0] = 3;
    // An 8 x 8 DXT1 whose level 0 is one block: its header and bytes agree,
    // but its pixels are not all there.
    test::RawBytes oneBlock;
    oneBlock.text("DDS ");
    // The header claims 8 bytes of pixel data and the file has 8, so a check of one against the
    // other passes. DXT1 packs 4 x 4 pixels into 8 bytes, so 8 x 8 pixels need four blocks, 32
    // bytes. Just a check against the width and height finds the gap.
    for (std::uint32_t v : {124u, 0x81007u, 8u, 8u, 8u, 0u, 1u}) oneBlock.u32(v);
    oneBlock.byte(0, 44).u32(32).u32(0x4).text("DXT1").byte(0, 20).u32(0x1000).byte(0, 16);
    oneBlock.byte(0x55, 8);
    // Written into the same folder as before, so Good.stuff is still checked and has to add
    // entries to the summary but no problems.
    folder("game", {{"Bad.stuff", stuffBytes({{"m\\half.tri", shortModel},
                                              {"m\\text.tri", textModel},
                                              {"t\\odd.dds", unknownDds},
                                              {"t\\small.dds", oneBlock.take()},
                                              {"t\\tiny.dds", bytesOf("DDS ")}})},
                    {"Cut.stuff", cutArchive},
                    {"Lying.stuff", lyingCount}});
    r = run({"check", game, "--json"});
    EXPECT_EQ(r.status, 1);
    const std::vector<json> out = jsonLines(r.out);
    std::vector<std::string> found;
    for (const json& o : out) {
        if (o.contains("summary"))
            continue;
        // The archive is cut down to its file name, so the list does not depend on where the
        // scratch folder is. A problem of the archive itself has no "path" and shows as "-";
        // Cut.stuff has one of those and one for the file that runs past its end.
        found.push_back(fs::path(o["archive"].get<std::string>()).filename().string() + " " +
                        o.value("path", "-"));
        EXPECT_FALSE(o["problem"].get<std::string>().empty());
    }
    EXPECT_EQ(found, (std::vector<std::string>{"Bad.stuff m/half.tri", "Bad.stuff m/text.tri",
                                               "Bad.stuff t/odd.dds", "Bad.stuff t/small.dds",
                                               "Bad.stuff t/tiny.dds", "Cut.stuff -",
                                               "Cut.stuff cut.bin", "Lying.stuff -"}))
        << r.out;
    // Entries are 4 in Good.stuff, 5 in Bad.stuff, 2 in Cut.stuff and 1 in Lying.stuff, 12 in all.
    // Problems are 5 for Bad.stuff, 2 for Cut.stuff and 1 for Lying.stuff, which makes 8.
    EXPECT_EQ(out.back()["summary"], json::parse(R"({"archives":4,"entries":12,"problems":8})"));

    // The text form names the same, with the reasons.
    r = run({"check", game});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("cut.bin: cut short: the archive holds 60 of its 100 bytes"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("Lying.stuff: damaged archive: its directory is cut short"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("t/small.dds: not a texture: its pixels do not cover 8 x 8"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("m/text.tri: not a model: version 110.111"), std::string::npos)
        << r.out;  // said once, though the reader says it too
    EXPECT_NE(r.out.find("checked 4 archives, 12 files: 8 problems"), std::string::npos) << r.out;
}

// --- --json of list, info and export-all ----------------------------------------

TEST_F(ChangesCliTest, JsonOfListInfoAndExportAllParsesBack) {
    const Bytes hull = demo::buildHull();
    // Ł in Windows-1250 is 0xA3: the JSON carries it as UTF-8.
    std::string polish =
        "\xA3\xF3"
        "d\x9F.tri";
    const std::string game = folder(
        "game", {{"Models.stuff", stuffBytes({{"m\\hull.tri", hull}, {polish, bytesOf("bad")}})}});

    test::ProgramRun r = run({"list", game, "--json"});
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<json> out = jsonLines(r.out);
    ASSERT_EQ(out.size(), 2u);
    // The size has to be a JSON number equal to the length of the model, and "archive" the bare
    // file name. An object with further fields would not compare equal.
    EXPECT_EQ(out[0], json::parse(R"({"index":0,"size":)" + std::to_string(hull.size()) +
                                  R"(,"path":"m/hull.tri","archive":"Models.stuff"})"));
    // The literal is split before "d" because that is a hex digit and would otherwise be read as
    // part of the escape in front of it. Ł keeps its capital (C5 81), unlike the ASCII capitals in
    // other paths, which are printed in lower case.
    EXPECT_EQ(out[1]["path"],
              "\xC5\x81\xC3\xB3"
              "d\xC5\xBA.tri");  // Łódź.tri

    r = run({"info", "--game", game, "m/hull.tri", "--json"});
    EXPECT_EQ(r.status, 0) << r.err;
    out = jsonLines(r.out);
    ASSERT_EQ(out.size(), 1u);
    // The parser stores a whole number without a sign as unsigned, so a figure written as a
    // string, a fraction or a negative number fails here. The version is a string instead, as it
    // is two numbers joined by a dot.
    for (const char* field : {"vertices", "vertex_size", "surfaces", "type", "triangles"})
        EXPECT_TRUE(out[0][field].is_number_unsigned()) << field;
    EXPECT_EQ(out[0]["path"], "m/hull.tri");
    EXPECT_TRUE(out[0]["version"].is_string());
    EXPECT_EQ(out[0]["min"].size(), 3u);
    EXPECT_GT(out[0]["triangles"].get<int>(), 0);

    r = run({"export-all", game, at("out"), "--format", "obj", "--json"});
    EXPECT_EQ(r.status, 1);  // łódź.tri is no model
    out = jsonLines(r.out);
    // One line for each model and then the summary. The second file cannot be read as a model, but
    // that neither stops the run nor hides the first result; it sets "ok" to false and the exit
    // status to 1.
    ASSERT_EQ(out.size(), 3u) << r.out;
    EXPECT_EQ(out[0]["path"], "m/hull.tri");
    EXPECT_EQ(out[0]["ok"], true);
    EXPECT_TRUE(fs::exists(out[0]["output"].get<std::string>())) << out[0];
    EXPECT_EQ(out[1]["ok"], false);
    EXPECT_FALSE(out[1]["error"].get<std::string>().empty());
    EXPECT_EQ(out[2]["summary"],
              json::parse(R"({"models":2,"written":1,"failed":1,"damaged_archives":0})"));
}

}  // namespace
}  // namespace vestrel
