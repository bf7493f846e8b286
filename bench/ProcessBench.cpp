// Whole-process timings: vestrel-cli next to its yardstick in the same run
// (cat of the same bytes, and assimp's export of the same mesh where assimp
// is installed), so the ratio holds however busy the machine is.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/ProcessTiming.h"
#include "model/TriModel.h"
#include "util/TextFormat.h"

extern char** environ;

namespace vestrel::bench {

namespace {

namespace fs = std::filesystem;

constexpr int kProcessRepeats = 5;
constexpr int kAssimpRepeats = 2;  // its OBJ export alone takes seconds

// The peak resident memory of a spawned program cannot come from wait4: a
// process started from this one inherits this one's peak at exec. GNU time
// forks from its own small process and reports the program's peak.
const char* kTimeProgram = "/usr/bin/time";

bool timeInstalled() {
    return access(kTimeProgram, X_OK) == 0;
}

// One run of argv with stdout and stderr to /dev/null: wall time and, with
// GNU time, peak resident memory.
ProcessRun runOnce(const std::vector<std::string>& argv) {
    static const std::string peakFile =
        (fs::temp_directory_path() / ("vestrel-bench-peak-" + std::to_string(getpid()))).string();
    std::vector<std::string> command = argv;
    if (timeInstalled())
        command.insert(command.begin(), {kTimeProgram, "-f", "%M", "-o", peakFile});
    std::vector<char*> args;
    for (const std::string& a : command) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    ProcessRun run;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid;
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) == 0) {
        int status = 0;
        if (waitpid(pid, &status, 0) == pid) {
            run.ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();
            run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
            if (std::FILE* f = timeInstalled() ? std::fopen(peakFile.c_str(), "r") : nullptr) {
                long kib = 0;
                if (std::fscanf(f, "%ld", &kib) == 1)
                    run.peakMiB = double(kib) / 1024.0;
                std::fclose(f);
            }
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    return run;
}

bool assimpInstalled() {
    return std::system("command -v assimp >/dev/null 2>&1") == 0;
}

// The mesh as binary PLY for assimp: positions, normals, texture
// coordinates and every triangle (surfaces become one list).
void writePly(const TriModel& model, const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return;
    std::fprintf(f,
                 "ply\nformat binary_little_endian 1.0\nelement vertex %u\n"
                 "property float x\nproperty float y\nproperty float z\n"
                 "property float nx\nproperty float ny\nproperty float nz\n"
                 "property float s\nproperty float t\n"
                 "element face %u\nproperty list uchar int vertex_indices\nend_header\n",
                 model.vertexCount(), model.triangleTotal);
    for (std::uint32_t i = 0; i < model.vertexCount(); ++i) {
        const TriVertex v = model.vertex(i);
        std::fwrite(&v, sizeof v, 1, f);
    }
    for (std::uint32_t j = 0; j < model.surfaceCount(); ++j) {
        for (std::uint32_t t = 0; t < model.surfaces[j].primitiveCount; ++t) {
            const TriTriangle& tri = model.surfaceTriangles[j][t];
            unsigned char record[13] = {3};
            for (int k = 0; k < 3; ++k) {
                const std::int32_t index = tri.index[k];
                std::memcpy(record + 1 + 4 * k, &index, 4);
            }
            std::fwrite(record, sizeof record, 1, f);
        }
    }
    std::fclose(f);
}

std::string ms(double value) {
    return formatFixed(value, 1) + " ms";
}

void printRow(const std::string& what, const ProcessRun& ours, const std::string& yardstick,
              const ProcessRun& theirs, const std::string& note) {
    std::printf("%-38s %11s %9s MiB   %-22s %11s %9s MiB  %7sx  %s\n", what.c_str(),
                ms(ours.ms).c_str(), formatFixed(ours.peakMiB, 1).c_str(), yardstick.c_str(),
                ms(theirs.ms).c_str(), formatFixed(theirs.peakMiB, 1).c_str(),
                formatFixed(ours.ms / std::max(theirs.ms, 1e-3), 2).c_str(), note.c_str());
}

}  // namespace

// The fastest of repeats runs (the least disturbed); a failed run fails it.
ProcessRun bestRun(const std::vector<std::string>& argv, int repeats) {
    ProcessRun best;
    best.ok = true;
    for (int i = 0; i < repeats; ++i) {
        ProcessRun run = runOnce(argv);
        if (!run.ok) {
            std::fprintf(stderr, "bench: %s failed\n", argv[0].c_str());
            best.ok = false;
        }
        if (run.ms < best.ms) {
            best.ms = run.ms;
            best.peakMiB = run.peakMiB;
        }
    }
    return best;
}

// archives: the .stuff files of gameDir, 200,000 entries; modelPath: a
// 1,000,000-triangle .tri, loaded in model; dir: room for the outputs;
// loader: a program that loads the model given as its argument and does
// nothing else (this bench with --load).
int runProcessBench(const std::string& cli, const std::vector<std::string>& loader,
                    const fs::path& dir, const std::string& gameDir,
                    const std::vector<std::string>& archives, const std::string& modelPath,
                    const TriModel& model) {
    std::printf(
        "whole process, best of %d (assimp: of %d), next to its yardstick in the same run\n",
        kProcessRepeats, kAssimpRepeats);
    std::printf("%-38s %11s %13s   %-22s %11s %13s  %8s\n", "vestrel-cli", "time", "peak",
                "yardstick", "time", "peak", "ratio");
    int status = 0;
    auto check = [&](const ProcessRun& run) {
        if (!run.ok)
            status = 1;
        return run;
    };

    std::vector<std::string> cat = {"cat"};
    cat.insert(cat.end(), archives.begin(), archives.end());
    const ProcessRun list = check(bestRun({cli, "list", gameDir}));
    printRow("list, 200,000 entries", list, "cat of the archives", check(bestRun(cat)), "");

    const ProcessRun catModel = check(bestRun({"cat", modelPath}));
    const ProcessRun info = check(bestRun({cli, "info", modelPath}));
    printRow(formatC("info, %u triangles", model.triangleTotal), info, "cat of the .tri", catModel,
             "");
    // The loader alone, as the window and export load a model: every vertex
    // and triangle kept.
    std::vector<std::string> load = loader;
    load.push_back(modelPath);
    const ProcessRun loaded = check(bestRun(load));
    printRow(formatC("load, %u triangles (bench)", model.triangleTotal), loaded, "cat of the .tri",
             catModel, "");

    const bool assimp = assimpInstalled();
    const std::string ply = (dir / "mesh.ply").string();
    if (assimp)
        writePly(model, ply);
    struct Format {
        const char* extension;
        const char* assimpFormat;
    };
    for (const Format& format : {Format{"obj", "obj"}, Format{"x", "x"}, Format{"glb", "glb2"}}) {
        const std::string out = (dir / ("process." + std::string(format.extension))).string();
        const ProcessRun ours = check(bestRun({cli, "export", modelPath, out}));
        const std::string memory = formatC("peak %s MiB over the load's",
                                           formatFixed(ours.peakMiB - loaded.peakMiB, 1).c_str());
        if (!assimp) {
            printRow(std::string("export to .") + format.extension, ours, "(assimp not installed)",
                     ProcessRun{}, memory);
            continue;
        }
        const std::string theirsOut = (dir / ("assimp." + std::string(format.extension))).string();
        const ProcessRun theirs =
            bestRun({"assimp", "export", ply, theirsOut, std::string("-f") + format.assimpFormat},
                    kAssimpRepeats);
        printRow(std::string("export to .") + format.extension, ours,
                 std::string("assimp export (.ply)"), theirs,
                 memory + formatC("; %sx faster",
                                  formatFixed(theirs.ms / std::max(ours.ms, 1e-3), 1).c_str()));
    }
    return status;
}

}  // namespace vestrel::bench
