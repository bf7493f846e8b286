// End-to-end checks of vestrel-cli: the program is run as a user runs it, on
// the demo game folder and on small damaged inputs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "archive/ArchiveSet.h"
#include "model/TriModel.h"
#include "tests/support/TestSystem.h"
#include "util/TextFormat.h"

namespace vestrel {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Compares what vestrel-cli prints, writes and returns with the same data read in-process through
// ArchiveSet and TriModel. The fixture opens the demo folder and gives each test an empty scratch
// folder; the tests start the program there, then match its exit status, its two output streams
// and the files it left. Damaged inputs are made by altering good bytes, so each differs from a
// valid file in a known way. Three exit codes are told apart: 0 for success, 1 for a command that
// ran and failed, 2 for a command line that was refused.
struct CliRun {
    int status = -1;
    std::string out;
    std::string err;
};

// A file that cannot be opened yields an empty vector, not an error, so comparing contents cannot
// tell a missing file from an empty one.
Bytes readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

std::string readText(const fs::path& path) {
    Bytes b = readBytes(path);
    return std::string(b.begin(), b.end());
}

// Creates or truncates the file, but the parent folder must exist already. An empty vector makes a
// zero-length file.
void writeBytes(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Splits at '\n': "a\nb\n" gives two lines with no empty one after them. A '\r' before the break
// stays in the line, so CRLF text must be compared with it.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// A .stuff archive from (name, contents) records, laid out as the game's.
Bytes stuffArchive(const std::vector<std::pair<std::string, Bytes>>& files) {
    Bytes out;
    // Low byte first: 300 is written as 2C 01 00 00.
    auto u32 = [&out](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(v >> (8 * i)));
    };
    u32(std::uint32_t(files.size()));
    for (const auto& [name, contents] : files) {
        u32(std::uint32_t(contents.size()));
        // The length leaves out the zero byte that follows the name: "z.txt" is stored as length 5
        // and takes 6 bytes.
        u32(std::uint32_t(name.size()));
        out.insert(out.end(), name.begin(), name.end());
        out.push_back(0);
    }
    // No record holds an offset, so a file's position follows from the sizes before it. The data
    // must therefore come after the whole index and in the order of the records.
    for (const auto& file : files) out.insert(out.end(), file.second.begin(), file.second.end());
    return out;
}

// The program under test: VESTREL_CLI when set, else the one this build made.
std::string cliPath() {
    // A variable that is set but empty still counts as set and gives an empty path.
    const char* cli = std::getenv("VESTREL_CLI");
    return cli ? cli : VESTREL_CLI_PATH;
}

// Fixture shared by all the tests. demo_ is the reference the program's output is held against,
// and scratch_ is both the working folder of each run and the place for its files.
class CliTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* demo = std::getenv("VESTREL_DEMO_DIR");
        ASSERT_TRUE(demo) << "VESTREL_DEMO_DIR (set by ctest) names the demo game folder";
        cli_ = cliPath();
        demoDir_ = demo;
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id and the test's name keep tests that run at the same time out of each
        // other's folders.
        scratch_ = fs::temp_directory_path() /
                   ("vestrel-cli-" + std::to_string(test::processId()) + "-" + info->name());
        // A folder left by an earlier process with the same id would upset the tests that count
        // files or expect none.
        fs::remove_all(scratch_);
        fs::create_directories(scratch_);
        demo_.openFolder(demoDir_);
        // A fatal failure here skips the test body, which lets entry() rely on there being an
        // entry 0.
        ASSERT_FALSE(demo_.entries().empty()) << "no demo game in " << demoDir_;
    }
    void TearDown() override {
        // GoogleTest calls TearDown even when SetUp stopped early. If the demo folder was not
        // named, scratch_ was never set and there is nothing to remove.
        if (!scratch_.empty())
            fs::remove_all(scratch_);
    }

    // Runs vestrel-cli in folder cwd (the scratch folder by default).
    CliRun run(const std::vector<std::string>& args, const fs::path& cwd = {}) {
        test::ProcessRun run =
            test::runProcess(cli_, args, (cwd.empty() ? scratch_ : cwd).string());
        return {run.status, run.out, run.err};
    }

    // ASSERT_GE needs a function returning void, so a missing path is recorded as a non-fatal
    // failure and entry 0 is returned in its place. The test then runs on and ends as failed,
    // instead of throwing from at(-1).
    const ArchiveEntry& entry(const std::string& path) {
        std::int32_t i = demo_.findEntry(path);
        EXPECT_GE(i, 0) << path << " missing from the demo game";
        return demo_.entries().at(std::size_t(i < 0 ? 0 : i));
    }
    Bytes entryBytes(const std::string& path) { return ArchiveSet::readEntry(entry(path)); }

    std::string cli_;
    std::string demoDir_;
    fs::path scratch_;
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
        // Index, size and path are separated by tabs; the index is the entry's position over all
        // archives together.
        EXPECT_EQ(printed[i], formatC("%zu\t%u\t%s", i, e.size, e.path.c_str()));
    }
    // misc.Stuff sorts before Models.stuff and Textures.STUFF when case is ignored.
    EXPECT_EQ(printed.front(), "0\t60\tdocs/readme.txt");
    EXPECT_NE(r.out.find("\tmodels/ship/hull.tri\n"), std::string::npos);
}

TEST_F(CliTest, DamagedArchivesAreNamedAndFailTheCommand) {
    fs::path game = scratch_ / "game";
    fs::create_directories(game);
    Bytes whole = stuffArchive({{"Good.txt", {'o', 'k'}}, {"Cut\\Short.bin", Bytes(100, 7)}});
    // The two files hold 2 + 100 bytes of data, so the cut leaves good.txt whole and cut/short.bin
    // with 60 of its 100 bytes.
    whole.resize(whole.size() - 40);  // the second file's data run past the end
    writeBytes(game / "a.stuff", whole);
    Bytes lying = stuffArchive({{"z.txt", {'z'}}});
    // Byte 0 is the low byte of the record count, so the count goes from 1 to 3 and the rest of
    // the archive stays as it was.
    lying[0] = 3;  // claims three records, holds one
    writeBytes(game / "b.stuff", lying);

    CliRun list = run({"list", game.string()});
    EXPECT_EQ(list.status, 1);
    // Numbering runs on from a.stuff into b.stuff, and names come out in lower case with forward
    // slashes. The cut file is still listed with the 100 bytes its record states; the missing data
    // matters when it is extracted.
    EXPECT_EQ(list.out, "0\t2\tgood.txt\n1\t100\tcut/short.bin\n2\t1\tz.txt\n");
    EXPECT_NE(list.err.find("b.stuff"), std::string::npos) << list.err;

    fs::path dest = scratch_ / "out";
    CliRun extract = run({"extract", game.string(), dest.string()});
    EXPECT_EQ(extract.status, 1);
    EXPECT_NE(extract.err.find("cut/short.bin"), std::string::npos) << extract.err;
    // Damage to one file or one index must not stop the others: the intact file of each archive is
    // still written, though the command ends with 1.
    EXPECT_EQ(readText(dest / "good.txt"), "ok");
    EXPECT_EQ(readText(dest / "z.txt"), "z");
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
    writeBytes(scratch_ / "hull.tri", entryBytes("models/ship/hull.tri"));
    // The hull is asked for three ways that must agree: by its archive path, by the same path in
    // mixed case with backslashes, and as a loose file in the working folder without --game.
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
    // The vertices and surface table alone take the file past 8,400 bytes, so half of it still
    // holds the 86 bytes ahead of the vertices. The loader meets the shortage after the header,
    // unlike with empty.tri.
    Bytes truncated(hull.begin(), hull.begin() + std::ptrdiff_t(hull.size() / 2));
    Bytes badIndex = hull;
    // The first index of the first surface, right after the surface table.
    const std::size_t firstIndex = 86 + 172 * 48 + 3 * 24;
    // Setting both bytes makes the 16-bit index 65535, far beyond the hull's 172 vertices. The
    // offset works out as 86 + 8256 + 72 = 8414.
    badIndex[firstIndex] = badIndex[firstIndex + 1] = 0xFF;
    Bytes badVersion = hull;
    badVersion[0] = 2;
    badVersion[1] = 3;
    writeBytes(scratch_ / "truncated.tri", truncated);
    writeBytes(scratch_ / "index.tri", badIndex);
    writeBytes(scratch_ / "version.tri", badVersion);
    writeBytes(scratch_ / "empty.tri", {});

    const std::vector<std::vector<std::string>> cases = {
        {"info", "truncated.tri"},
        {"info", "index.tri"},
        {"info", "version.tri"},
        {"info", "empty.tri"},
        {"info", "missing.tri"},
        {"info", "--game", demoDir_, "docs/readme.txt"},
        {"info", "--game", demoDir_, "models/nothing.tri"},
        {"info", "--game", (scratch_ / "no-such-game").string(), "models/crate.tri"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args.back());
        CliRun r = run(args);
        EXPECT_EQ(r.status, 1);
        // Nothing may reach stdout before the model has proved good, or a script could take
        // partial figures for a result.
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("Model not loaded"), std::string::npos) << r.err;
    }
}

// --- extract ------------------------------------------------------------------

TEST_F(CliTest, ExtractWritesFilesByteForByte) {
    // An extracted path starts at the last component of the item asked for: models/ship/ gives
    // ship/hull.tri, while a single file lands directly in DEST. A trailing slash on a folder
    // makes no difference.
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
          {"globe_l.dds", "textures/globe_l.dds"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path dest = scratch_ / "out";
        // The count below takes in every file under dest, so files from the previous case would
        // spoil it.
        fs::remove_all(dest);
        std::vector<std::string> args = {"extract", demoDir_, dest.string()};
        args.insert(args.end(), c.items.begin(), c.items.end());
        CliRun r = run(args);
        ASSERT_EQ(r.status, 0) << r.err;
        std::uint64_t bytes = 0;
        std::size_t count = 0;
        for (const auto& [written, path] : c.files) {
            EXPECT_EQ(readBytes(dest / written), entryBytes(path)) << written;
            bytes += entry(path).size;
        }
        // Adds 1 for a regular file and 0 for a folder. With the comparisons above, an equal count
        // shows that nothing extra was written and that no expected file is missing.
        for (const auto& f : fs::recursive_directory_iterator(dest)) count += f.is_regular_file();
        EXPECT_EQ(count, c.files.size());
        EXPECT_NE(r.err.find(formatC("extracted %zu files, %llu bytes", c.files.size(),
                                     static_cast<unsigned long long>(bytes))),
                  std::string::npos)
            << r.err;
    }
}

TEST_F(CliTest, ExtractWithoutItemsWritesEverythingWithFullPaths) {
    fs::path dest = scratch_ / "all";
    CliRun r = run({"extract", demoDir_, dest.string() + "/"});
    ASSERT_EQ(r.status, 0) << r.err;
    for (const ArchiveEntry& e : demo_.entries()) {
        EXPECT_EQ(readBytes(dest / e.path), ArchiveSet::readEntry(e)) << e.path;
    }
    // The loop above would pass if an empty entry were never written, since readBytes gives no
    // bytes for a missing file either. This line tells the two apart.
    EXPECT_TRUE(fs::exists(dest / "data/empty.txt"));
    EXPECT_NE(r.err.find(formatC("extracted %zu files", demo_.entries().size())),
              std::string::npos);
}

TEST_F(CliTest, ExtractNamesWhatItCouldNotFind) {
    fs::path dest = scratch_ / "out";
    // The last item is a real file with a slash added, which asks for a folder and so must be
    // reported as not found. The valid item between the two bad ones is still extracted.
    CliRun r = run({"extract", demoDir_, dest.string(), "no/such/thing", "docs/readme.txt",
                    "docs/readme.txt/"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no/such/thing"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("docs/readme.txt/"), std::string::npos) << r.err;
    EXPECT_EQ(readBytes(dest / "readme.txt"), entryBytes("docs/readme.txt"));
}

// --- export -------------------------------------------------------------------

TEST_F(CliTest, ExportWritesEachFormatAndCopiesArchiveTextures) {
    const Bytes texture = entryBytes("models/ship/hull_d.dds");
    const std::vector<std::pair<std::string, std::vector<std::string>>> formats = {
        {"obj", {"ship.obj", "ship.mtl"}}, {"x", {"ship.x"}}, {"3ds", {"ship.3ds"}}};
    for (const auto& [ext, files] : formats) {
        SCOPED_TRACE(ext);
        fs::path out = scratch_ / ext;
        fs::create_directories(out);
        // Two textures for a model of three surfaces are accepted; naming fewer than there are
        // surfaces is no error.
        CliRun r =
            run({"export", "Models\\Ship\\Hull.tri", (out / ("ship." + ext)).string(), "--game",
                 demoDir_, "--texture", "models/ship/hull_d.dds", "--texture", "deck planks.png"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.err.find("Export to " + ext + " file complited!"), std::string::npos);
        // The formats' files are searched as one text because OBJ keeps its texture names in the
        // .mtl, not in the .obj.
        std::string all;
        for (const std::string& f : files) all += readText(out / f);
        EXPECT_NE(all.find("hull_d.dds"), std::string::npos);
        EXPECT_NE(all.find("deck planks.png"), std::string::npos);
        EXPECT_EQ(readBytes(out / "hull_d.dds"), texture);
        // This texture is named in the export, yet no file of that name appears beside the model
        // and the command still succeeds.
        EXPECT_FALSE(fs::exists(out / "deck planks.png"));
    }
}

TEST_F(CliTest, ExportFromDiskIntoTheCurrentFolderWithScale) {
    writeBytes(scratch_ / "crate.tri", entryBytes("models/crate.tri"));
    TriModel crate;
    ASSERT_TRUE(crate.loadFromFile((scratch_ / "crate.tri").string()));
    CliRun r = run({"export", "crate.tri", "box.obj", "--scale", "0.5", "--texture", "wood.dds"});
    ASSERT_EQ(r.status, 0) << r.err;
    auto obj = lines(readText(scratch_ / "box.obj"));
    // Stops the test before obj[0] and obj[2] are read from a file that is too short.
    ASSERT_GT(obj.size(), 3u);
    EXPECT_EQ(obj[0], "mtllib box.mtl\r");
    std::string v = "v";
    // Builds the expected line for the first vertex, with each coordinate halved by --scale 0.5:
    // -0.5 is expected as -0.25.
    for (float p : crate.vertex(0).position) {
        v += ' ';
        appendGeneral(v, p * 0.5f);
    }
    EXPECT_EQ(obj[2], v + "\r");
    EXPECT_NE(readText(scratch_ / "box.mtl").find("map_Kd wood.dds\r\n"), std::string::npos);
}

TEST_F(CliTest, ExportFailuresExitWithOne) {
    const std::string crate = "models/crate.tri";
    // The crate has two surfaces, so a third --texture is one too many. These command lines are
    // well formed and fail in the work itself, hence status 1, not 2.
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

// --- usage --------------------------------------------------------------------

TEST_F(CliTest, UsageErrorsExitWithTwoAndWriteNothing) {
    const std::string m = "models/crate.tri";
    // The extension is matched with its case, so .OBJ is refused. A scale must be a finite number
    // read to its end: "1,5" fails at the comma. Giving --game twice is an error even when both
    // values agree.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frobnicate"},
        {"list"},
        {"list", demoDir_, "extra"},
        {"list", "--bogus", demoDir_},
        {"info"},
        {"info", "--game"},
        {"extract", demoDir_},
        {"export", m},
        {"export", m, "out.fbx", "--game", demoDir_},
        {"export", m, "out.OBJ", "--game", demoDir_},
        {"export", m, "out", "--game", demoDir_},
        {"export", m, "out.obj", "--game", demoDir_, "--scale", "abc"},
        {"export", m, "out.obj", "--game", demoDir_, "--scale", "1,5"},
        {"export", m, "out.obj", "--game", demoDir_, "--scale", "nan"},
        {"export", m, "out.obj", "--game", demoDir_, "--scale"},
        {"export", m, "out.obj", "--game", demoDir_, "--game", demoDir_},
    };
    for (const auto& args : cases) {
        std::string shown;
        for (const auto& a : args) shown += a + " ";
        SCOPED_TRACE(shown);
        CliRun r = run(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("usage: vestrel-cli"), std::string::npos) << r.err;
    }
    // The message for an unknown extension must list the three that are accepted.
    CliRun bad = run({"export", m, "out.fbx", "--game", demoDir_});
    for (const char* ext : {".obj", ".x", ".3ds"}) {
        EXPECT_NE(bad.err.find(ext), std::string::npos) << bad.err;
    }
    // The output names above are relative and the runs start in scratch_, so a file written in
    // spite of the error would show up here.
    EXPECT_TRUE(fs::is_empty(scratch_));
}

TEST_F(CliTest, HelpOnEveryCommand) {
    for (const char* command : {"list", "info", "extract", "export"}) {
        SCOPED_TRACE(command);
        // Help is a success and goes to stdout, where a usage error prints to stderr. It must also
        // work without the arguments the command otherwise requires.
        CliRun r = run({command, "--help"});
        EXPECT_EQ(r.status, 0);
        EXPECT_NE(r.out.find(std::string("usage: vestrel-cli ") + command), std::string::npos);
    }
    CliRun r = run({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("usage: vestrel-cli COMMAND"), std::string::npos);
}

}  // namespace
}  // namespace vestrel
