// End-to-end checks of vestrel-cli: the program is run as a user runs it, on
// the demo game folder and on small damaged inputs.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "archive/ArchiveSet.h"
#include "model/TriModel.h"
#include "support/ArchiveBuilder.h"
#include "support/NameSamples.h"
#include "support/Required.h"
#include "support/RunProgram.h"
#include "support/TestPaths.h"
#include "util/TextFormat.h"

namespace vestrel {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

using CliRun = test::ProgramRun;
using test::lines;
using test::readFile;
using test::readText;
using test::writeFile;

// Compares what the program prints and writes with the same demo folder opened in the test through
// ArchiveSet. Commands run in a scratch folder of the test's own, so relative outputs land there
// and the shared demo folder is read but not changed.
class CliTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* demo = std::getenv("VESTREL_DEMO_DIR");
        // A fatal failure in SetUp keeps the test body from running, so a missing variable gives
        // one clear message instead of failures in whatever the test does next.
        ASSERT_TRUE(demo) << "VESTREL_DEMO_DIR (set by ctest) names the demo game folder";
        demoDir_ = demo;
        demo_.openFolder(demoDir_);
        // Several tests loop over these entries. With an empty folder such loops would pass
        // without checking anything.
        ASSERT_FALSE(demo_.entries().empty()) << "no demo game in " << demoDir_;
    }
    // Runs vestrel-cli in folder cwd (the scratch folder by default).
    CliRun run(std::vector<std::string> args, const fs::path& cwd = {}) {
        // The program's path goes in front of the caller's own copy of the arguments. Tests that
        // name inputs and outputs by bare file name depend on the working folder set here.
        args.insert(args.begin(), test::cliProgram());
        return test::runProgram(args, (cwd.empty() ? scratch_ : cwd).string());
    }

    // Looks an entry up by its path in the demo folder. A missing path fails the test but still
    // returns a reference, to entry 0, because ASSERT cannot be used in a function that returns a
    // value. SetUp has made sure that entry 0 exists. The reference points into demo_ and is good
    // as long as demo_ is not reopened.
    const ArchiveEntry& entry(const std::string& path) {
        std::int32_t i = demo_.findEntry(path);
        EXPECT_GE(i, 0) << path << " missing from the demo game";
        return demo_.entries().at(std::size_t(i < 0 ? 0 : i));
    }
    Bytes entryBytes(const std::string& path) { return ArchiveSet::readEntry(entry(path)); }

    std::string demoDir_;
    test::TempDir scratchDir_;
    // Initialised from scratchDir_, so it has to stay declared after it: members are built in the
    // order of their declaration.
    fs::path scratch_ = scratchDir_.path();
    ArchiveSet demo_;
};

// --- list ---------------------------------------------------------------------

TEST_F(CliTest, ListPrintsEveryEntryInIndexOrder) {
    CliRun r = run({"list", demoDir_});
    ASSERT_EQ(r.status, 0) << r.err;
    auto printed = lines(r.out);
    ASSERT_EQ(printed.size(), demo_.entries().size());
    for (std::size_t i = 0; i < printed.size(); ++i) {
        const ArchiveEntry& e = demo_.entries()[i];
        // Index, size and path are separated by tabs. The index is the position in the whole
        // folder, not in a single archive, so the listing has to follow the order in which
        // ArchiveSet holds the entries.
        EXPECT_EQ(printed[i], formatC("%zu\t%u\t%s", i, e.size, e.path.c_str()));
    }
    // misc.Stuff sorts before Models.stuff and Textures.STUFF when case is ignored.
    EXPECT_EQ(printed.front(), "0\t60\tdocs/readme.txt");
    EXPECT_NE(r.out.find("\tmodels/ship/hull.tri\n"), std::string::npos);
}

TEST_F(CliTest, DamagedArchivesAreNamedAndFailTheCommand) {
    fs::path game = scratch_ / "game";
    fs::create_directories(game);
    Bytes whole = test::stuffBytes({{"Good.txt", {'o', 'k'}}, {"Cut\\Short.bin", Bytes(100, 7)}});
    // Of the 100 bytes of Cut\Short.bin 60 are left. The directory and Good.txt come earlier in
    // the archive and are not touched.
    whole.resize(whole.size() - 40);  // the second file's data run past the end
    writeFile(game / "a.stuff", whole);
    Bytes lying = test::stuffBytes({{"z.txt", {'z'}}});
    lying[0] = 3;  // claims three records, holds one
    writeFile(game / "b.stuff", lying);

    CliRun list = run({"list", game.string()});
    EXPECT_EQ(list.status, 1);
    // A damaged archive does not stop the listing. The cut file appears with 100, the size its
    // directory gives, and z.txt is found although its archive claims more records than it has.
    // Numbering runs on from a.stuff into b.stuff, and the damage shows in the status and on the
    // error output.
    EXPECT_EQ(list.out, "0\t2\tgood.txt\n1\t100\tcut/short.bin\n2\t1\tz.txt\n");
    EXPECT_NE(list.err.find("b.stuff"), std::string::npos) << list.err;

    fs::path dest = scratch_ / "out";
    CliRun extract = run({"extract", game.string(), dest.string()});
    // Extraction goes on past the file it cannot read whole: the entries before and after it are
    // written, and the status tells that something is missing.
    EXPECT_EQ(extract.status, 1);
    EXPECT_NE(extract.err.find("cut/short.bin"), std::string::npos) << extract.err;
    EXPECT_EQ(readText(dest / "good.txt"), "ok");
    EXPECT_EQ(readText(dest / "z.txt"), "z");
}

// Archive names are Windows-1250 bytes unless --names says otherwise: list
// prints them as UTF-8, path arguments match the decoded names and files on
// disk get them too.
TEST_F(CliTest, ArchiveNamesAreDecodedForOutputMatchingAndDisk) {
    fs::path game = scratch_ / "game";
    fs::create_directories(game);
    // The byte 0xE9 is é in both Windows-1250 and Windows-1252 but is not valid UTF-8 on its own.
    // It is the first name that tells the two Windows pages apart, so both names are needed.
    writeFile(game / "a.stuff", test::stuffBytes({{test::kMapyLodzBytes + ".txt", {'L'}},
                                                  {"caf\xe9\\menu.txt", {'c'}}}));
    // No option, the option with its value as the next argument, and the option joined to its
    // value by "=": the two ways of writing it are tested along with the pages.
    struct Case {
        std::vector<std::string> names;
        CodePage page;
    } cases[] = {
        {{}, kDefaultCodePage},
        {{"--names", "cp1252"}, CodePage::Windows1252},
        {{"--names=utf-8"}, CodePage::Utf8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(codePageName(c.page)));
        std::vector<std::string> args = {"list", game.string()};
        args.insert(args.end(), c.names.begin(), c.names.end());
        CliRun r = run(args);
        EXPECT_EQ(r.status, 0) << r.err;
        // The expected names come from the program's own decoding functions, so the check is that
        // list uses the chosen page, and not that the page's table is right.
        EXPECT_EQ(r.out, "0\t1\t" + test::mapyLodzPath(c.page) + ".txt\n1\t1\t" +
                             decodeName("caf\xe9", c.page) + "/menu.txt\n");
    }
    fs::path dest = scratch_ / "out";
    // MAPY is given in capitals to show that letter case does not matter in decoded names either.
    // A single file is written under its bare name, while the folder café below keeps its own name
    // in the destination.
    CliRun file = run({"extract", game.string(), dest.string(), "MAPY/Łódź.txt"});
    EXPECT_EQ(file.status, 0) << file.err;
    EXPECT_EQ(readText(dest / test::TempDir::fsPath("Łódź.txt")), "L");
    CliRun folder = run({"extract", game.string(), dest.string(), "café"});
    EXPECT_EQ(folder.status, 0) << folder.err;
    EXPECT_EQ(readText(dest / test::TempDir::fsPath("café/menu.txt")), "c");
    // The bytes as stored match nothing: arguments are text, not archive bytes.
    // (A Windows command line is UTF-16: bytes that are not UTF-8 cannot be
    // passed there.)
    if (test::kWindowsBuild)
        return;
    // Taken as text, 0xE9 before "/" is not a letter at all, so it cannot equal the decoded é.
    // Status 1 is the answer for a path that was not found.
    CliRun raw = run({"extract", game.string(), dest.string(), "caf\xe9/menu.txt"});
    EXPECT_EQ(raw.status, 1);
}

// --- info ---------------------------------------------------------------------

// The demo ship is built to these figures: 108 + 44 + 20 vertices, and
// 176 + 38 + 10 triangles once the strips' joining triangles are dropped.
constexpr const char* kHullFigures =
    "version: 1.4\n"
    "vertices: 172\n"
    "vertex size: 48\n"
    "surfaces: 3\n"
    "type: 5\n"
    "min: {-1.00; -0.75; -3.00}\n"
    "max: {1.00; 1.25; 3.00}\n"
    "triangles: 224\n";

TEST_F(CliTest, InfoPrintsThePanelFigures) {
    // The same model as in the demo folder, put on disk for the case without --game. The figures
    // have to be identical whichever way the model is reached, and whatever the case and slashes
    // of its path.
    writeFile(scratch_ / "hull.tri", entryBytes("models/ship/hull.tri"));
    struct Case {
        std::vector<std::string> args;
        std::string expected;
    } cases[] = {
        {{"info", "--game", demoDir_, "models/ship/hull.tri"}, kHullFigures},
        {{"info", "--game", demoDir_, "Models\\Ship\\Hull.TRI"}, kHullFigures},
        {{"info", "hull.tri"}, kHullFigures},
        {{"info", "--game", demoDir_, "models/crate.tri"},
         "version: 1.0\nvertices: 24\nvertex size: 32\nsurfaces: 2\ntype: 4\n"
         "min: {-0.50; 0.00; -0.50}\nmax: {0.50; 1.00; 0.50}\ntriangles: 12\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        CliRun r = run(c.args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.expected);
    }
}

TEST_F(CliTest, InfoOnABadModelSaysModelNotLoaded) {
    Bytes hull = entryBytes("models/ship/hull.tri");
    // Half the file ends inside the vertices, which take up most of it, and so the expected reason
    // names the vertex block with the count the header promised.
    Bytes truncated(hull.begin(), hull.begin() + std::ptrdiff_t(hull.size() / 2));
    Bytes badIndex = hull;
    // The first index of the first surface, right after the surface table.
    const std::size_t firstIndex = 86 + 172 * 48 + 3 * 24;
    // Indexes are two bytes wide, so two bytes of 0xFF read as 65535 in either byte order. The
    // last vertex of 172 is 171.
    badIndex[firstIndex] = badIndex[firstIndex + 1] = 0xFF;
    Bytes badVersion = hull;
    // The first two bytes are the two parts of the version. 2.3 fits neither accepted form, as the
    // first part is not 1 and the second is not 4.
    badVersion[0] = 2;
    badVersion[1] = 3;
    writeFile(scratch_ / "truncated.tri", truncated);
    writeFile(scratch_ / "index.tri", badIndex);
    writeFile(scratch_ / "version.tri", badVersion);
    writeFile(scratch_ / "empty.tri", {});

#ifndef _WIN32
    // Opening a FIFO that nobody writes to would block, and reading /dev/zero would not come to an
    // end. Both cases need the program to look at the kind of file before it reads; otherwise the
    // test hangs instead of failing.
    ASSERT_EQ(mkfifo((scratch_ / "pipe.tri").c_str(), 0600), 0);
#endif

    // Each says "PATH: reason" before "Model not loaded" (an empty reason:
    // the path is all that is checked).
    const struct Case {
        std::vector<std::string> args;
        std::string reason;
    } cases[] = {
        {{"info", "truncated.tri"}, "truncated.tri: cut short in the vertex block (172 vertices)"},
        {{"info", "index.tri"}, "index.tri: surface 1: index 65535 past the last vertex (171)"},
        {{"info", "version.tri"}, "version.tri: not a model: version 2.3 (1.x or x.4 expected)"},
        {{"info", "empty.tri"}, "empty.tri: cut short in the header"},
        {{"info", "missing.tri"}, "missing.tri: No such file or directory"},
#ifdef _WIN32
        {{"info", "NUL"}, "NUL: not a regular file"},  // no FIFOs on Windows
#else
        {{"info", "pipe.tri"}, "pipe.tri: not a regular file"},
        {{"info", "/dev/zero"}, "/dev/zero: not a regular file"},
#endif
        {{"info", "--game", demoDir_, "docs/readme.txt"},
         "docs/readme.txt: not a model: version 68.101"},
        {{"info", "--game", demoDir_, "models/nothing.tri"}, "models/nothing.tri: no such file"},
        {{"info", "--game", (scratch_ / "no-such-game").string(), "models/crate.tri"},
         "no-such-game: no such folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        CliRun r = run(c.args);
        EXPECT_EQ(r.status, 1);
        // Figures go to the standard output and reasons to the error output. A model that fails
        // halfway must not leave some of its figures behind for a script to pick up.
        EXPECT_EQ(r.out, "");
        const std::size_t reason = r.err.find(c.reason);
        EXPECT_NE(reason, std::string::npos) << r.err;
        EXPECT_GT(r.err.find("Model not loaded"), reason) << r.err;
    }
}

// --- extract ------------------------------------------------------------------

TEST_F(CliTest, ExtractWritesFilesByteForByte) {
    // The items show how written paths are made: a file loses its folders, and a folder keeps its
    // own last name but not those above it. So models/ship/hull.tri is hull.tri when named itself,
    // ship/hull.tri by way of models/ship/ and models/ship/hull.tri by way of Models.
    struct Case {
        std::string name;
        std::vector<std::string> items;
        // written file (under DEST) -> the entry it must equal
        std::vector<std::pair<std::string, std::string>> files;
    } cases[] = {
        {"file", {"Models\\Ship\\Hull.tri"}, {{"hull.tri", "models/ship/hull.tri"}}},
        {"folder",
         {"models/ship/"},
         {{"ship/hull.tri", "models/ship/hull.tri"},
          {"ship/hull_d.dds", "models/ship/hull_d.dds"}}},
        {"folder without slash",
         {"Models"},
         {{"models/crate.tri", "models/crate.tri"},
          {"models/props/globe.tri", "models/props/globe.tri"},
          {"models/ship/hull.tri", "models/ship/hull.tri"},
          {"models/ship/hull_d.dds", "models/ship/hull_d.dds"}}},
        {"two items",
         {"data", "textures/globe_l.dds"},
         {{"data/empty.txt", "data/empty.txt"},
          {"data/level01.xyz", "data/level01.xyz"},
          {"data/palette.bin", "data/palette.bin"},
          {"globe_l.dds", "textures/globe_l.dds"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path dest = scratch_ / "out";
        // Cleared between cases, since the count below takes in whatever is in the folder and
        // files of an earlier case would be added to it.
        fs::remove_all(dest);
        std::vector<std::string> args = {"extract", demoDir_, dest.string()};
        args.insert(args.end(), c.items.begin(), c.items.end());
        CliRun r = run(args);
        ASSERT_EQ(r.status, 0) << r.err;
        std::uint64_t bytes = 0;
        std::size_t count = 0;
        for (const auto& [written, path] : c.files) {
            EXPECT_EQ(readFile(dest / written), entryBytes(path)) << written;
            bytes += entry(path).size;
        }
        // Folders add 0 and files 1. Comparing the total with the expected list catches files that
        // were written but not asked for, which the loop above cannot see.
        for (const auto& f : fs::recursive_directory_iterator(dest)) count += f.is_regular_file();
        EXPECT_EQ(count, c.files.size());
        // The cast is for the format: the 64-bit type is unsigned long on some platforms and
        // unsigned long long on others, and %llu takes just the latter.
        EXPECT_NE(r.err.find(formatC("extracted %zu files, %llu bytes", c.files.size(),
                                     static_cast<unsigned long long>(bytes))),
                  std::string::npos)
            << r.err;
    }
}

TEST_F(CliTest, ExtractWithoutItemsWritesEverythingWithFullPaths) {
    fs::path dest = scratch_ / "all";
    // The destination ends with a slash and does not exist yet; both have to work. Without items
    // nothing is shortened, so the path on disk is the whole path of the entry.
    CliRun r = run({"extract", demoDir_, dest.string() + "/"});
    ASSERT_EQ(r.status, 0) << r.err;
    for (const ArchiveEntry& e : demo_.entries()) {
        EXPECT_EQ(readFile(dest / e.path), ArchiveSet::readEntry(e)) << e.path;
    }
    // An empty file has no bytes that could be compared, so its existence is checked separately.
    // It must be created even though there is nothing to write into it.
    EXPECT_TRUE(fs::exists(dest / "data/empty.txt"));
    EXPECT_NE(r.err.find(formatC("extracted %zu files", demo_.entries().size())),
              std::string::npos);
}

TEST_F(CliTest, ExtractNamesWhatItCouldNotFind) {
    fs::path dest = scratch_ / "out";
    // A trailing slash asks for a folder, so docs/readme.txt/ is not found although the file of
    // that name is. The good item between the two bad ones is still extracted.
    CliRun r = run({"extract", demoDir_, dest.string(), "no/such/thing", "docs/readme.txt",
                    "docs/readme.txt/"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no/such/thing"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("docs/readme.txt/"), std::string::npos) << r.err;
    EXPECT_EQ(readFile(dest / "readme.txt"), entryBytes("docs/readme.txt"));
}

// --- export -------------------------------------------------------------------

TEST_F(CliTest, ExportWritesEachFormatAndCopiesArchiveTextures) {
    const Bytes texture = entryBytes("models/ship/hull_d.dds");
    const std::vector<std::pair<std::string, std::vector<std::string>>> formats = {
        {"obj", {"ship.obj", "ship.mtl"}}, {"x", {"ship.x"}}, {"3ds", {"ship.3ds"}}};
    for (const auto& [ext, files] : formats) {
        SCOPED_TRACE(ext);
        // A folder for each format: hull_d.dds is copied next to every export, and a copy left by
        // an earlier format would hide one that is missing.
        fs::path out = scratch_ / ext;
        fs::create_directories(out);
        CliRun r =
            run({"export", "Models\\Ship\\Hull.tri", (out / ("ship." + ext)).string(), "--game",
                 demoDir_, "--texture", "models/ship/hull_d.dds", "--texture", "deck planks.png"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.err.find("Export to " + ext + " file complited!"), std::string::npos);
        std::string all;
        // An OBJ export names its textures in the .mtl and the other two formats in the model file
        // itself. Joining the files lets one search serve all three.
        for (const std::string& f : files) all += readText(out / f);
        EXPECT_NE(all.find("hull_d.dds"), std::string::npos);
        EXPECT_NE(all.find("deck planks.png"), std::string::npos);
        // The texture was named with its folders but is written beside the export under its bare
        // name, with the bytes it has in the archive.
        EXPECT_EQ(readFile(out / "hull_d.dds"), texture);
        EXPECT_FALSE(fs::exists(out / "deck planks.png"));
        // A name the game folder does not hold is written, and said to be missing.
        EXPECT_NE(r.err.find("deck planks.png: warning: not in the game folder's archives"),
                  std::string::npos)
            << r.err;
        // The warning is meant for names that the game folder lacks. One for a texture that was
        // found and copied would be a false alarm.
        EXPECT_EQ(r.err.find("hull_d.dds: warning"), std::string::npos) << r.err;
    }
}

TEST_F(CliTest, ExportFromDiskIntoTheCurrentFolderWithScale) {
    writeFile(scratch_ / "crate.tri", entryBytes("models/crate.tri"));
    // Loaded by the test itself to know the first vertex. The expected line is then built from the
    // model and not from numbers copied into the test.
    TriModel crate;
    ASSERT_TRUE(crate.loadFromFile((scratch_ / "crate.tri").string()));
    CliRun r = run({"export", "crate.tri", "box.obj", "--scale", "0.5", "--texture", "wood.dds"});
    ASSERT_EQ(r.status, 0) << r.err;
    auto obj = lines(readText(scratch_ / "box.obj"));
    ASSERT_GT(obj.size(), 3u);
    // OBJ lines end in CR LF, and splitting at the line feed leaves the CR on each of them. The
    // output is given without a folder, and the .mtl still has to take its name from it.
    EXPECT_EQ(obj[0], "mtllib box.mtl\r");
    std::string v = "v";
    for (float p : crate.vertex(0).position) {
        v += ' ';
        // Uses the number formatting of the exporter and multiplies as floats, so the text agrees
        // to the last digit. Scaling in double could round differently.
        appendGeneral(v, p * 0.5f);
    }
    EXPECT_EQ(obj[2], v + "\r");
    EXPECT_NE(readText(scratch_ / "box.mtl").find("map_Kd wood.dds\r\n"), std::string::npos);
}

// Letters outside ASCII in every path that goes in or out (folders, models,
// exports in each format, an import, a packed and edited archive): the
// system gets them whole, on Windows too, never through a code page.
TEST_F(CliTest, PathsWithLettersOutsideAsciiWorkEverywhere) {
    const fs::path home = scratch_ / test::TempDir::fsPath("Ünïcode ñame");
    // Turns a UTF-8 name into a system path below home and back into the UTF-8 text that goes on a
    // command line. Names pass through fsPath so that Windows does not read their bytes in its own
    // code page.
    const auto at = [&](const std::string& name) {
        return test::TempDir::utf8(home / test::TempDir::fsPath(name));
    };
    fs::create_directories(home / "src");
    fs::create_directories(home / "gra");
    writeFile(at("src/Łódź.tri"), entryBytes("models/ship/hull.tri"));
    TriModel hull;
    ASSERT_TRUE(hull.loadFromFile(at("src/Łódź.tri")));

    CliRun info = run({"info", at("src/Łódź.tri")});
    EXPECT_EQ(info.status, 0) << info.err;
    EXPECT_EQ(info.out, kHullFigures);
    // The later steps feed on the earlier ones: the .glb written here is imported below, the
    // import replaces the model in the packed archive, and the extraction gets it back out. The
    // loop therefore has to come first and include glb.
    for (const std::string ext : {"obj", "x", "3ds", "glb", "gltf"}) {
        const std::string out = at("żółw." + ext);
        CliRun r = run({"export", at("src/Łódź.tri"), out, "--texture", "ß.dds"});
        EXPECT_EQ(r.status, 0) << ext << ": " << r.err;
        EXPECT_FALSE(readFile(out).empty()) << ext;
    }
    CliRun imported = run({"import", at("żółw.glb"), at("ß.tri")});
    EXPECT_EQ(imported.status, 0) << imported.err;
    TriModel back;
    EXPECT_TRUE(back.loadFromFile(at("ß.tri")));
    // Import may arrange the model anew, so its number of triangles is compared and not its bytes.
    EXPECT_EQ(back.triangleTotal, hull.triangleTotal);

    CliRun pack = run({"pack", at("src"), at("gra/Żółć.stuff")});
    EXPECT_EQ(pack.status, 0) << pack.err;
    // The archive was packed from src, so it holds the ship as Łódź.tri, and the replacement is
    // the imported model. With --no-backup the folder keeps no original copy of the archive.
    CliRun replace = run({"replace", at("gra"), "Łódź.tri", at("ß.tri"), "--no-backup"});
    EXPECT_EQ(replace.status, 0) << replace.err;
    CliRun extract = run({"extract", at("gra"), at("wynik") + "/"});
    EXPECT_EQ(extract.status, 0) << extract.err;
    // Equal to the imported model and not to the one that was packed, which shows that the replace
    // reached the entry under its Polish name.
    EXPECT_EQ(readFile(at("wynik/Łódź.tri")), readFile(at("ß.tri")));
}

TEST_F(CliTest, ExportFailuresExitWithOne) {
    const std::string crate = "models/crate.tri";
    // crate.tri has two surfaces, and three --texture names are refused. The other cases are an
    // output folder that does not exist, a model missing on disk and an archive entry that is not
    // a model.
    struct Case {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"export", crate, (scratch_ / "missing/dir/out.obj").string(), "--game", demoDir_},
         "missing/dir/out.obj"},
        {{"export", crate, "out.x", "--game", demoDir_, "--texture", "a", "--texture", "b",
          "--texture", "c"},
         "too many textures"},
        {{"export", "no-such.tri", "out.3ds"}, "Model not loaded"},
        {{"export", "docs/readme.txt", "out.obj", "--game", demoDir_}, "Model not loaded"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        CliRun r = run(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

// Texture names that are not UTF-8, given with --texture or found in an
// archive, still make a glTF file: the writer once threw out of the export
// (exit 134) with the .bin already written.
TEST_F(CliTest, ExportToGltfTakesTextureNamesThatAreNotUtf8) {
    VESTREL_LINUX_ONLY(
        "a command line is UTF-16 there: arguments that are not UTF-8 cannot be passed");
    const fs::path game = scratch_ / "game";
    fs::create_directories(game);
    writeFile(game / "a.stuff",
              test::stuffBytes({{"ship.tri", entryBytes("models/ship/hull.tri")},
                                {"textures/caf\xe9.dds", entryBytes("models/ship/hull_d.dds")}}));
    // Given as a full path because each case runs in a folder of its own and a relative name would
    // not be found from there.
    const std::string disk = (scratch_ / "ship.tri").string();
    writeFile(disk, entryBytes("models/ship/hull.tri"));
    // 0xE9 opens a longer UTF-8 sequence that "." cannot continue, and 0xFF in the cases below
    // does not occur in UTF-8 at all. glTF keeps its names in JSON, which has to be valid UTF-8,
    // so they cannot be written as they are.
    const std::string caf = "caf\xe9.dds", archived = "textures/caf\xe9.dds";
    const std::vector<std::vector<std::string>> cases = {
        {"export", disk, "m.glb", "--texture", "\xff"},
        {"export", disk, "m.gltf", "--texture", caf},
        {"export", "ship.tri", "m.glb", "--game", game.string(), "--texture", archived},
        {"export", "ship.tri", "m.gltf", "--game", game.string(), "--texture", archived},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& args = cases[i];
        SCOPED_TRACE(args[2] + " " + args.back());
        // Two cases write m.glb and two m.gltf. With separate folders, a file from an earlier case
        // cannot pass for the output of a later one.
        const fs::path out = scratch_ / ("out" + std::to_string(i));
        fs::create_directories(out);
        CliRun r = run(args, out);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(fs::exists(out / args[2])) << r.err;
    }
}

// The failure paths of every command: a damaged archive, a destination that
// cannot be written, an entry or folder that is not there. Each exits 1 and
// names what failed.
TEST_F(CliTest, FailurePathsOfEveryCommandExitWithOne) {
    const Bytes dds = entryBytes("models/ship/hull_d.dds");
    Bytes archive = test::stuffBytes({{"m/hull.tri", entryBytes("models/ship/hull.tri")},
                                      {"t/ok.dds", dds},
                                      {"t/cut.dds", dds}});
    // t/cut.dds is the last entry, so the missing 100 bytes are its own. m/hull.tri and t/ok.dds
    // stay whole for the cases that have to fail for another reason, such as a folder that cannot
    // be written to.
    archive.resize(archive.size() - 100);  // t/cut.dds runs past the end
    fs::create_directories(scratch_ / "game");
    writeFile(scratch_ / "game" / "a.stuff", archive);
    // A file where the extract and export-all cases want their destination folder, so creating the
    // folder has to fail whatever rights the test runs with.
    writeFile(scratch_ / "plain", {});
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"list", "nowhere"}, "nowhere: no such folder"},
        {{"info", "--game", "game", "m/none.tri"}, "m/none.tri: no such file"},
        {{"extract", "nowhere", "out"}, "nowhere: no such folder"},
        {{"extract", "game", "plain"}, "plain: cannot create the destination folder"},
        {{"extract", "game", "out", "t/none.dds"}, "t/none.dds: no such file or folder"},
        {{"export", "m/hull.tri", "nowhere/x.obj", "--game", "game"}, "cannot write nowhere/x.obj"},
        {{"export", "m/none.tri", "x.obj", "--game", "game"}, "m/none.tri: no such file"},
        {{"texture", "t/cut.dds", "c.png", "--game", "game"}, "t/cut.dds: the archive ends inside"},
        {{"texture", "t/none.dds", "c.png", "--game", "game"}, "t/none.dds: no such file"},
        {{"texture", "t/ok.dds", "nowhere/c.png", "--game", "game"}, "cannot write nowhere/c.png"},
        {{"export-all", "nowhere", "out", "--format", "obj"}, "nowhere: no such folder"},
        {{"export-all", "game", "plain", "--format", "obj"}, "plain: cannot create"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.message);
        CliRun r = run(c.args);
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    // Covers the two texture cases that name c.png as output, one with a cut entry and one with a
    // missing entry: neither may leave a file behind.
    EXPECT_FALSE(fs::exists(scratch_ / "c.png"));
}

// --- usage --------------------------------------------------------------------

// Every command with argument lists it must refuse as a usage error: exit 2,
// the usage text, nothing written. A new command adds its row here; --help
// is checked for every row too.
struct CommandUsage {
    std::string command;
    std::vector<std::vector<std::string>> misuses;  // each after the command's name
};

std::vector<CommandUsage> commandUsages(const std::string& game) {
    // Where a list names this model and the game folder, the rest is the mistake under test. With
    // --scale 1,5, for example, the model exists and the format is known, so it is the comma that
    // gets the command refused.
    const std::string m = "models/crate.tri";
    // The render rows are there just in builds that have the commands. Both the usage test and the
    // help test walk this table, so in other builds neither asks for them.
    return {
        {"list", {{}, {game, "extra"}, {"--bogus", game}, {game, "--names", "klingon"}}},
        {"info", {{}, {"--game"}}},
        {"extract", {{game}}},
        {"export",
         {{m},
          {m, "out.fbx", "--game", game},
          {m, "out.OBJ", "--game", game},
          {m, "out", "--game", game},
          {m, "out.obj", "--game", game, "--scale", "abc"},
          {m, "out.obj", "--game", game, "--scale", "1,5"},
          {m, "out.obj", "--game", game, "--scale", "nan"},
          {m, "out.obj", "--game", game, "--scale"},
          {m, "out.obj", "--game", game, "--game", game}}},
        {"texture",
         {{},
          {"a.dds"},
          {"a.dds", "out.png", "extra"},
          {"a.dds", "out.png", "--bogus"},
          {"a.dds", "out.png", "--game"}}},
        {"audio", {{}, {"a.ogg"}, {"a.ogg", "out.wav", "extra"}, {"a.ogg", "out.wav", "--game"}}},
        {"export-all",
         {{},
          {game},
          {game, "out"},
          {game, "out", "--format", "fbx"},
          {game, "out", "--format", "obj", "--jobs", "0"},
          {game, "out", "--format", "obj", "--jobs", "x"},
          {game, "out", "--format", "obj", "--scale", "abc"},
          {game, "out", "--format", "obj", "extra"}}},
        {"pack",
         {{},
          {"folder"},
          {"folder", "out.stuff", "extra"},
          {"folder", "out.stuff", "--separator", ":"},
          {"folder", "out.stuff", "--separator"},
          {"folder", "out.stuff", "--bogus"}}},
        // Never a whole argument list here: these would change the game folder.
        {"replace",
         {{},
          {game},
          {game, m},
          {game, m, "new.tri", "extra"},
          {game, m, "new.tri", "--bogus"},
          {game, m, "new.tri", "--no-backup=yes"}}},
        {"add",
         {{},
          {game, "Models.stuff", "x.txt"},
          {game, "Models.stuff", "x.txt", "new.txt", "extra"},
          {game, "Models.stuff", "x.txt", "new.txt", "--separator", ":"},
          {game, "Models.stuff", "x.txt", "new.txt", "--bogus"}}},
        {"remove", {{}, {game}, {game, m, "extra"}, {game, m, "--bogus"}}},
        {"diff",
         {{},
          {game},
          {game, game, game},
          {game, "--original", game},
          {game, game, "--jobs", "0"},
          {game, game, "--bogus"}}},
        {"revert", {{}, {game}, {game, "--all", m}, {game, m, "--bogus"}}},
        {"check", {{}, {game, game}, {game, "--jobs", "x"}, {game, "--json=1"}}},
        {"import",
         {{},
          {"model.glb"},
          {"model.glb", "out.obj"},
          {"model.glb", "out.tri", "extra"},
          {"model.glb", "out.tri", "--scale", "abc"},
          {"model.glb", "out.tri", "--scale"},
          {"model.glb", "out.tri", "--like"},
          {"model.glb", "out.tri", "--bogus"}}},
#ifdef VESTREL_HAVE_RENDER
        {"render",
         {{},
          {m},
          {m, "out.png", "extra"},
          {m, "out.png", "--game", game, "--size", "0x0"},
          {m, "out.png", "--game", game, "--size", "abc"},
          {m, "out.png", "--game", game, "--yaw", "x"},
          {m, "out.png", "--game", game, "--pitch"},
          {m, "out.png", "--game", game, "--bogus"}}},
        {"render-all",
         {{},
          {game},
          {game, "out", "extra"},
          {game, "out", "--jobs", "0"},
          {game, "out", "--size", "99999x1"},
          {game, "out", "--wire=1"}}},
#endif
    };
}

TEST_F(CliTest, OutputThatCannotBeWrittenIsAFailure) {
    VESTREL_LINUX_ONLY("/dev/full");
    // Each prints little enough to sit in its buffer until the end.
    const struct {
        std::vector<std::string> args;
        // For diff 1 already means that differences were found, so a failed write has to be 2.
        // list and check have no such clash and give 1.
        int status;
        const char* message;
    } cases[] = {
        {{"list", demoDir_}, 1, "cannot write the listing"},
        {{"list", demoDir_, "--json"}, 1, "cannot write the listing"},
        {{"grep", "-i", "e", demoDir_}, 2, "cannot write the matches"},
        {{"grep", "-l", "e", demoDir_}, 2, "cannot write the matches"},
        {{"grep", "--json", "e", demoDir_}, 2, "cannot write the matches"},
        {{"diff", demoDir_, demoDir_}, 2, "cannot write the differences"},
        {{"check", demoDir_}, 1, "cannot write the report"},
    };
    for (const auto& c : cases) {
        // The output has to go to /dev/full, where each write fails for want of space, so the
        // command goes through a shell. With exec the program takes the shell's place, and the
        // status is its own. Arguments are quoted one by one, while the redirection is left for
        // the shell to read.
        std::string command = "exec " + test::shellQuoted(test::cliProgram());
        for (const std::string& a : c.args) command += " " + test::shellQuoted(a);
        CliRun r = test::runCommand(command + " >/dev/full", scratch_.string());
        // Because the output is still in its buffer when the work is done, the error first shows
        // when the buffer is flushed. A command that does not check this last step would report
        // success.
        EXPECT_EQ(r.status, c.status) << c.args[0] << " " << c.args[1] << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

TEST_F(CliTest, UsageErrorsExitWithTwoAndWriteNothing) {
    // No arguments at all, and a command that does not exist. Neither belongs to a row of the
    // table, so they are put in by hand.
    std::vector<std::vector<std::string>> cases = {{}, {"frobnicate"}};
    for (const CommandUsage& usage : commandUsages(demoDir_)) {
        // Copied for each round, because the command's name is inserted in front of the misuse.
        for (std::vector<std::string> args : usage.misuses) {
            args.insert(args.begin(), usage.command);
            cases.push_back(args);
        }
    }
    for (const auto& args : cases) {
        std::string shown;
        for (const auto& a : args) shown += a + " ";
        SCOPED_TRACE(shown);
        CliRun r = run(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("usage: vestrel-cli"), std::string::npos) << r.err;
    }
    // Refusing an extension should tell the user which ones would do, so the message has to list
    // them.
    CliRun bad = run({"export", "models/crate.tri", "out.fbx", "--game", demoDir_});
    for (const char* ext : {".obj", ".x", ".3ds"}) {
        EXPECT_NE(bad.err.find(ext), std::string::npos) << bad.err;
    }
    // The commands ran in this folder with relative output names such as out.obj and out.png, so a
    // file written in spite of the refusal would show here.
    EXPECT_TRUE(fs::is_empty(scratch_));
}

#ifndef VESTREL_HAVE_RENDER
// A build without rendering (every Windows build) knows the commands it
// lacks and says why, rather than calling them unknown.
TEST_F(CliTest, RenderWithoutRenderingSaysItIsNotAvailable) {
    for (const char* command : {"render", "render-all"}) {
        CliRun r = run({command, "models/crate.tri", "out.png", "--game", demoDir_});
        // Status 1 and not 2: the command is known and was not misused, the build just cannot
        // carry it out.
        EXPECT_EQ(r.status, 1) << command;
#ifdef _WIN32
        const std::string says = std::string(command) + " is not available on Windows";
#else
        const std::string says = std::string(command) + " is not available";
#endif
        EXPECT_NE(r.err.find(says), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("unknown command"), std::string::npos) << r.err;
    }
    EXPECT_TRUE(fs::is_empty(scratch_));
}
#endif

TEST_F(CliTest, HelpOnEveryCommand) {
    for (const CommandUsage& usage : commandUsages(demoDir_)) {
        SCOPED_TRACE(usage.command);
        // --help stands without the arguments the command otherwise needs. It must succeed and
        // print to the standard output, where a usage error goes to the error output with status
        // 2.
        CliRun r = run({usage.command, "--help"});
        EXPECT_EQ(r.status, 0);
        EXPECT_NE(r.out.find("usage: vestrel-cli " + usage.command), std::string::npos);
        // The spaces around the name matter: with the one after it, the line for export-all cannot
        // pass for that of export, nor render-all for render.
        EXPECT_NE(run({"--help"}).out.find("  " + usage.command + " "), std::string::npos)
            << "the command list names " << usage.command;
    }
    CliRun r = run({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("usage: vestrel-cli COMMAND"), std::string::npos);
}

}  // namespace
}  // namespace vestrel
