// export-all of the demo game's models, copied over and over into one
// archive of 2,000 models, with one worker and with one per core.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

// One run, in milliseconds, into an empty destination.
double timeExport(const ArchiveSet& archives, const BatchFormat& format, unsigned jobs,
                  const fs::path& out) {
    fs::remove_all(out);
    fs::create_directories(out);
    const auto start = std::chrono::steady_clock::now();
    const BatchPlan plan = planBatch(archives, format);
    const BatchReport report = runBatch(archives, plan, format, 1.0f, out.string(), jobs);
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    if (report.written != kModels)
        std::fprintf(stderr, "bench: %zu of %u models written\n", report.written, kModels);
    return took.count();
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
    std::printf("\nexport-all, %u demo models\n%-8s %6s %11s %12s\n", kModels, "format", "jobs",
                "time", "models/s");
    for (const BatchFormat& format : batchFormats()) {
        for (unsigned jobs : {1u, cores}) {
            double best = 1e300;
            for (int run = 0; run < 3; ++run)
                best = std::min(best, timeExport(archives, format, jobs, dir / "out"));
            std::printf("%-8s %6u %8s ms %12s\n", std::string(format.word).c_str(), jobs,
                        formatFixed(best, 1).c_str(),
                        formatFixed(kModels / best * 1000, 0).c_str());
        }
    }
    fs::remove_all(dir);
    return 0;
}

}  // namespace vestrel::bench
