// export-all of the demo game's models, copied over and over into one
// archive of 2,000 models, with one worker and with one per core, next to
// cp -r of the files it wrote.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "archive/ArchiveSet.h"
#include "bench/DemoFolder.h"
#include "demo/StuffWriter.h"
#include "export/BatchExport.h"
#include "util/TextFormat.h"

namespace vestrel::bench {

namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kModels = 2000;

// The demo's models, repeated under set0000/ ... until there are kModels.
bool writeScaledGame(const std::string& demo, const fs::path& game) {
    ArchiveSet source;
    source.openFolder(demo);
    std::vector<const ArchiveEntry*> models;
    for (const ArchiveEntry& e : source.entries()) {
        if (e.path.ends_with(".tri"))
            models.push_back(&e);
    }
    if (models.empty())
        return false;
    demo::StuffWriter archive;
    for (std::uint32_t i = 0; i < kModels; ++i) {
        const ArchiveEntry& e = *models[i % models.size()];
        archive.add(formatC("set%04zu/", i / models.size()) + e.path, ArchiveSet::readEntry(e));
    }
    fs::create_directories(game);
    return demo::writeWholeFile((game / "models.stuff").string(), archive.bytes());
}

// One run, in milliseconds, into an empty destination; a negative time when
// not every model was written.
double timeExport(const ArchiveSet& archives, const ExportFormat& format, unsigned jobs,
                  const fs::path& out) {
    fs::remove_all(out);
    fs::create_directories(out);
    const auto start = std::chrono::steady_clock::now();
    const BatchPlan plan = planBatch(archives, format);
    const BatchReport report = runBatch(archives, plan, format, 1.0f, out.string(), jobs);
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    if (report.written != kModels) {
        std::fprintf(stderr, "bench: %zu of %u models written\n", report.written, kModels);
        return -1;
    }
    return took.count();
}

// The yardstick: cp -r of the files one export wrote, in milliseconds.
double timeCopy(const fs::path& from, const fs::path& to) {
    fs::remove_all(to);
    const std::string command = "cp -r '" + from.string() + "' '" + to.string() + "'";
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system(command.c_str());
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    return status == 0 ? took.count() : -1;
}

}  // namespace

// Prints the export-all table (best of 3 runs per row). 1 when the demo
// folder is missing.
int runExportAllBench() {
    const fs::path dir =
        fs::temp_directory_path() / ("vestrel-bench-all-" + std::to_string(getpid()));
    if (!writeScaledGame(demoFolder(), dir / "game")) {
        std::fprintf(stderr, "bench: no demo models in %s (set VESTREL_DEMO_DIR)\n",
                     demoFolder().c_str());
        return 1;
    }
    ArchiveSet archives;
    archives.openFolder((dir / "game").string());
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    std::printf(
        "\nexport-all, %u demo models, next to cp -r of the files it wrote\n"
        "%-8s %6s %11s %12s %11s %7s\n",
        kModels, "format", "jobs", "time", "models/s", "cp -r", "ratio");
    int status = 0;
    for (const ExportFormat& format : exportFormats()) {
        if (!format.batch)
            continue;
        for (unsigned jobs : {1u, cores}) {
            double best = 1e300, copy = 1e300;
            for (int run = 0; run < 3; ++run) {
                const double ms = timeExport(archives, format, jobs, dir / "out");
                const double copied = ms < 0 ? -1 : timeCopy(dir / "out", dir / "copy");
                if (ms < 0 || copied < 0) {
                    std::fprintf(stderr, "bench: export-all %s did not do its work\n",
                                 std::string(format.word).c_str());
                    status = 1;
                    break;
                }
                best = std::min(best, ms);
                copy = std::min(copy, copied);
            }
            std::printf("%-8s %6u %8s ms %12s %8s ms %6sx\n", std::string(format.word).c_str(),
                        jobs, formatFixed(best, 1).c_str(),
                        formatFixed(kModels / best * 1000, 0).c_str(), formatFixed(copy, 1).c_str(),
                        formatFixed(best / copy, 1).c_str());
        }
    }
    fs::remove_all(dir);
    return status;
}

}  // namespace vestrel::bench
