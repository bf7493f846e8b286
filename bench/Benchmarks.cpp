// vestrel_bench: times the heavy operations next to plain file I/O of the
// same number of bytes, so that a slow path shows as a large ratio.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/ArchiveSet.h"
#include "archive/ArchiveTree.h"
#include "demo/StuffWriter.h"
#include "demo/TriBuilder.h"
#include "export/ExportCommand.h"
#include "model/TriModel.h"
#include "util/TextFormat.h"

namespace vestrel::bench {

namespace {

namespace fs = std::filesystem;
using demo::Bytes;

constexpr int kRepeats = 5;

// Set when a benchmark did not do its work: its time means nothing, and the
// run exits non-zero.
bool workMissing = false;

// Only notes the fault, so the remaining benchmarks still run; run() turns the flag into exit code
// 1 at its end.
void missing(const std::string& what) {
    std::fprintf(stderr, "bench: %s\n", what.c_str());
    workMissing = true;
}

// The best of kRepeats runs, in milliseconds: the least disturbed one.
double bestMs(const std::function<void()>& work) {
    // Starts above any real time, so the first run always replaces it. The work is called kRepeats
    // times and must therefore stand being repeated on the same objects and files.
    double best = 1e300;
    for (int i = 0; i < kRepeats; ++i) {
        auto start = std::chrono::steady_clock::now();
        work();
        std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

std::uint64_t fileBytes(const std::vector<std::string>& paths) {
    std::uint64_t total = 0;
    // file_size throws for a file that is not there, so the paths must exist.
    for (const auto& p : paths) total += fs::file_size(p);
    return total;
}

void plainRead(const std::vector<std::string>& paths) {
    std::vector<char> buffer;
    for (const auto& p : paths) {
        // One buffer serves all files and is sized to each, so that every file is read by a single
        // call.
        buffer.resize(fs::file_size(p));
        std::FILE* f = std::fopen(p.c_str(), "rb");
        if (!f)
            continue;
        if (std::fread(buffer.data(), 1, buffer.size(), f) != buffer.size())
            std::perror("read");
        std::fclose(f);
    }
}

// Writes the buffer, filled beforehand, so the yardstick times the write alone.
void plainWrite(const std::string& path, const std::vector<char>& buffer) {
    // Opening with "wb" empties the file, so each repeat writes the whole of it again.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return;
    if (std::fwrite(buffer.data(), 1, buffer.size(), f) != buffer.size())
        std::perror("write");
    std::fclose(f);
}

// One line of the table; both times are the best of their repeats, and bytes is the amount the
// plain I/O moved.
struct Row {
    std::string what;
    std::uint64_t bytes;
    double ms;
    double plainMs;
};

void printTable(const std::vector<Row>& rows) {
    std::printf("%-44s %10s %11s %11s %7s\n", "operation", "size", "time", "plain I/O", "ratio");
    for (const Row& r : rows) {
        // Times are padded to 8 and followed by " ms" to fill the heading's 11 columns. The plain
        // time is held at 0.001 ms or more, so a time of 0 gives a large ratio and no division by
        // zero.
        std::printf("%-44s %10s %8s ms %8s ms %6sx\n", r.what.c_str(),
                    formatFixed(double(r.bytes) / (1024.0 * 1024.0), 1).append(" MB").c_str(),
                    formatFixed(r.ms, 1).c_str(), formatFixed(r.plainMs, 1).c_str(),
                    formatFixed(r.ms / std::max(r.plainMs, 1e-3), 1).c_str());
    }
}

// --- inputs -----------------------------------------------------------------

// count entries spread over four archives, with paths like a game's.
std::vector<std::string> writeArchives(const fs::path& dir, std::uint32_t count) {
    std::vector<std::string> paths;
    // The division drops a remainder: 200,000 gives 50,000 for each archive, but 10 would give 2
    // each and 8 in all. The rows below expect exactly 200,000, so their count must stay a
    // multiple of four.
    const std::uint32_t perArchive = count / 4;
    for (std::uint32_t a = 0; a < 4; ++a) {
        demo::StuffWriter w;
        for (std::uint32_t i = 0; i < perArchive; ++i) {
            // The running number keeps names apart within an archive and the first folder keeps
            // the archives apart. With 50,000 entries each of the 500 folders gets 100 files.
            std::string name = formatC("Data%u\\Folder%03u\\File%06u.bin", a, i % 500, i);
            w.add(name, Bytes(16, std::uint8_t(i)));
        }
        paths.push_back((dir / formatC("part%u.stuff", a)).string());
        demo::writeWholeFile(paths.back(), w.bytes());
    }
    return paths;
}

// A grid of columns x rows vertices; triangles list surfaces of at most
// perSurface triangles, cycling over the grid's quads.
Bytes gridModel(std::uint32_t columns, std::uint32_t rows, std::uint32_t triangles,
                std::uint32_t perSurface) {
    demo::TriBuilder b(1, 4, 32);
    for (std::uint32_t y = 0; y < rows; ++y) {
        for (std::uint32_t x = 0; x < columns; ++x) {
            // Both sides of the grid need at least 2 vertices, or this divides by zero. u and v
            // run from 0 to 1, which puts the positions between -5 and 5.
            float u = float(x) / float(columns - 1), v = float(y) / float(rows - 1);
            b.addVertex({{u * 10 - 5, 0.25f * u * v, v * 10 - 5}, {0, 1, 0}, u, v});
        }
    }
    // A grid of 256 by 256 vertices has 255 * 255 = 65,025 quads, so 130,050 different triangles;
    // a million of them go round the grid more than seven times.
    const std::uint32_t quads = (columns - 1) * (rows - 1);
    for (std::uint32_t t = 0; t < triangles; ++t) {
        // Also true for the first triangle, so a surface is open before anything is added. With
        // 100,000 per surface, a million triangles make 10 surfaces.
        if (t % perSurface == 0)
            b.beginListSurface();
        std::uint32_t q = (t / 2) % quads;
        auto at = [&](std::uint32_t dx, std::uint32_t dy) {
            // A row has one quad fewer than it has vertices: with 256 columns, quad 255 is the
            // first of row 1, and its at(1, 1) is 2 * 256 + 0 + 1 = 513. The index has 16 bits, so
            // the grid may have at most 65,536 vertices.
            return std::uint16_t((q / (columns - 1) + dy) * columns + q % (columns - 1) + dx);
        };
        // Triangles 2q and 2q + 1 are the halves of quad q. They share the edge from at(1, 0) to
        // at(0, 1) and are wound the same way round.
        if (t % 2 == 0) {
            b.addTriangle(at(0, 0), at(0, 1), at(1, 0));
        } else {
            b.addTriangle(at(1, 0), at(0, 1), at(1, 1));
        }
    }
    return b.bytes();
}

// --- the measurements -------------------------------------------------------

Row openFolderRow(const fs::path& dir, const std::vector<std::string>& paths) {
    ArchiveSet set;
    double ms = bestMs([&] { set.openFolder(dir.string()); });
    // The same set was opened several times by now, so the count also shows that each opening
    // replaced the entries and did not add to them.
    if (set.entries().size() != 200000)
        missing(formatC("%zu of 200000 archive entries read", set.entries().size()));
    return {"open a folder of archives, 200,000 entries", fileBytes(paths), ms,
            bestMs([&] { plainRead(paths); })};
}

// The tree the window shows, built from the entries of an open folder.
Row treeRow(const fs::path& dir, const std::vector<std::string>& paths) {
    ArchiveSet set;
    // Opened outside the timed work, so that the row measures populate alone.
    set.openFolder(dir.string());
    ArchiveTree tree;
    double ms = bestMs([&] { tree.populate(set); });
    if (tree.size() <= 200000)
        std::fprintf(stderr, "bench: tree not built\n");
    // A tree has no file of its own to compare with, so the size and the plain read are those of
    // the archives its entries come from.
    return {"build the tree of 200,000 entries", fileBytes(paths), ms,
            bestMs([&] { plainRead(paths); })};
}

// Fills the caller's model, which run() goes on to export; the loads all go into the same object,
// and the triangle count is checked after the last one.
Row loadRow(const std::string& path, TriModel& model) {
    double ms = bestMs([&] {
        if (!model.loadFromFile(path))
            missing("model not loaded: " + path);
    });
    if (model.triangleTotal != 1000000)
        missing(formatC("%u of 1000000 triangles loaded", model.triangleTotal));
    return {formatC("load a model, %u triangles", model.triangleTotal), fs::file_size(path), ms,
            bestMs([&] { plainRead({path}); })};
}

Row writeRow(const std::string& what, const std::function<Status()>& write, const fs::path& dir,
             const std::vector<std::string>& outputs) {
    double ms = bestMs([&] {
        Status s = write();
        if (!s)
            missing(what + ": " + s.message());
    });
    std::vector<std::string> paths;
    bool written = true;
    for (const auto& o : outputs) {
        paths.push_back((dir / o).string());
        std::error_code ec;
        if (fs::file_size(paths.back(), ec) == 0) {
            missing(what + ": nothing written to " + paths.back());
            written = false;
        }
    }
    if (!written)
        return {what, 0, ms, 0};
    std::uint64_t bytes = fileBytes(paths);
    std::string plain = (dir / "plain.bin").string();
    // Several outputs are set against one plain file of their summed size: the OBJ row compares
    // with the bytes of out.obj and out.mtl together.
    const std::vector<char> buffer(bytes, 'x');
    return {what, bytes, ms, bestMs([&] { plainWrite(plain, buffer); })};
}

}  // namespace

int runProcessBench(const std::string& cli, const std::vector<std::string>& loader,
                    const fs::path& dir, const std::string& gameDir,
                    const std::vector<std::string>& archives, const std::string& modelPath,
                    const TriModel& model);

int run() {
    // The process id keeps two runs at the same time out of each other's folder.
    fs::path dir = fs::temp_directory_path() / ("vestrel-bench-" + std::to_string(getpid()));
    fs::create_directories(dir / "archives");
    std::vector<Row> rows;
    // The archives get a subfolder of their own, so the folder that is opened for timing holds
    // none of the models and exports written into dir later.
    const std::vector<std::string> archives = writeArchives(dir / "archives", 200000);
    rows.push_back(openFolderRow(dir / "archives", archives));
    rows.push_back(treeRow(dir / "archives", archives));

    // 1,000,000 triangles on 65,536 vertices in 10 surfaces.
    std::string big = (dir / "big.tri").string();
    demo::writeWholeFile(big, gridModel(256, 256, 1000000, 100000));
    TriModel model;
    rows.push_back(loadRow(big, model));
    const std::string folder = dir.string() + "/";
    const TextureSlots noSlots;
    const ArchiveSet noArchives;
    // The returned function takes format by value, because it is a local of this lambda and would
    // be gone by the time writeRow calls. The rest is held by reference and lives until run()
    // ends. The word must name a known format, as the pointer is used without a test.
    auto writer = [&](std::string_view word) {
        const ExportFormat* format = exportFormatNamed(word);
        return
            [&, format] { return format->write(model, 1.0f, "out", folder, noSlots, noArchives); };
    };
    rows.push_back(writeRow("write it as OBJ", writer("obj"), dir, {"out.obj", "out.mtl"}));
    rows.push_back(writeRow("write it as X", writer("x"), dir, {"out.x"}));
    rows.push_back(writeRow("write it as GLB", writer("glb"), dir, {"out.glb"}));

    std::string small = (dir / "small.tri").string();
    // 255 * 257 gives 65,535 vertices, and all 65,535 triangles lie in one surface, the most a
    // 16-bit count can hold. The 65,024 quads offer 130,048 triangles, so none is repeated.
    demo::writeWholeFile(small, gridModel(255, 257, 65535, 65535));
    // A model of its own, since the large one is still needed by runProcessBench below.
    TriModel small3ds;
    if (!small3ds.loadFromFile(small))
        missing("model not loaded: " + small);
    rows.push_back(writeRow("write a 65,535-triangle model as 3DS",
                            [&] { return small3ds.export3ds(1.0f, "out", folder); }, dir,
                            {"out.3ds"}));

    printTable(rows);
    std::printf("(best of %d runs each; plain I/O reads or writes the same bytes in one go)\n",
                kRepeats);

    int status = 0;
    if (const char* cli = std::getenv("VESTREL_CLI")) {
        std::printf("\n");
        // The loader is this very program, started again with --load, which main answers before
        // anything else.
        const std::vector<std::string> loader = {fs::read_symlink("/proc/self/exe").string(),
                                                 "--load"};
        status =
            runProcessBench(cli, loader, dir, (dir / "archives").string(), archives, big, model);
    }
    // Removed only now, because the process benchmark still reads the archives and the large
    // model.
    fs::remove_all(dir);
    // Missing work wins over the status of the process benchmark.
    return workMissing ? 1 : status;
}

}  // namespace vestrel::bench

namespace vestrel::bench {
int runExportAllBench();
int runModdingBench();
int runTextureBench();
int runChangesBench();
int runModsBench();
int runSoundBench();
int runGrepBench(const std::string& cli);
}  // namespace vestrel::bench

// vestrel_bench --load MODEL: loads the model and exits, 0 when it loaded
// with triangles; the whole-process timing of the loader.
int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--load") {
        vestrel::TriModel model;
        return model.readFile(argv[2]) && model.triangleTotal > 0 ? 0 : 1;
    }
    // vestrel_bench --grep: the grep comparison alone.
    if (argc == 2 && std::string(argv[1]) == "--grep") {
        // Asked for alone, the comparison fails with 1 when the variable is not set; the full run
        // below just leaves it out.
        const char* cli = std::getenv("VESTREL_CLI");
        return cli ? vestrel::bench::runGrepBench(cli) : 1;
    }
    // vestrel_bench --texture: the texture writer's figures alone.
    if (argc == 2 && std::string(argv[1]) == "--texture")
        return vestrel::bench::runTextureBench();
    // vestrel_bench --sound: the sound decoding and waveform alone.
    if (argc == 2 && std::string(argv[1]) == "--sound")
        return vestrel::bench::runSoundBench();
    // vestrel_bench --mods: the installed mods' figures alone.
    if (argc == 2 && std::string(argv[1]) == "--mods")
        return vestrel::bench::runModsBench();
    // Any other arguments also end here, so --load without a model runs everything. The results
    // are joined with |=, so each benchmark runs even after one has failed, and a single non-zero
    // result keeps the exit code non-zero.
    int status = vestrel::bench::run();
    std::printf("\n");
    status |= vestrel::bench::runExportAllBench();
    std::printf("\n");
    status |= vestrel::bench::runTextureBench();
    std::printf("\n");
    status |= vestrel::bench::runModdingBench();
    std::printf("\n");
    status |= vestrel::bench::runSoundBench();
    std::printf("\n");
    status |= vestrel::bench::runChangesBench();
    std::printf("\n");
    status |= vestrel::bench::runModsBench();
    if (const char* cli = std::getenv("VESTREL_CLI")) {
        std::printf("\n");
        status |= vestrel::bench::runGrepBench(cli);
    }
    return status;
}
