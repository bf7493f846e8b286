// Packing a folder next to tar, and changing one file of a large archive in
// place next to copying the archive.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "change/ArchiveEdit.h"
#include "change/Packing.h"
#include "demo/StuffWriter.h"

namespace vestrel::bench {

namespace {

namespace fs = std::filesystem;

// Times packing and in-place replacement against tar and cp on generated files. runModdingBench
// builds the inputs in a temporary folder and hands bestOf pairs of steps: an untimed one that
// clears the last result and a timed one that does the work. The archive for the replacement is
// written after the packing runs, and the copies are made from it once the replacement runs are
// over. A failed step gives a negative time.
constexpr int kRuns = 5;
constexpr int kFolders = 100;
constexpr int kFilesPerFolder = 200;  // 20,000 files
constexpr std::size_t kSmallFile = 4096;
constexpr int kArchiveFiles = 20;
constexpr std::size_t kArchiveFile = 4 << 20;  // 20 x 4 MiB = 80 MiB

// Gives the shortest of kRuns runs in milliseconds, or -1 as soon as work reports failure. There
// is no warming run: the first one counts like the rest.
double bestOf(const std::function<void()>& before, const std::function<bool()>& work) {
    double best = 1e300;
    for (int i = 0; i < kRuns; ++i) {
        before();
        auto start = std::chrono::steady_clock::now();
        if (!work())
            return -1;
        std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

bool shell(const std::string& command) {
    return std::system(command.c_str()) == 0;
}

// Bytes that depend on the seed and the position, the same on every run of the benchmark. They
// wrap at 256, so seeds that differ by 256 give equal bytes.
demo::Bytes pattern(std::size_t n, unsigned seed) {
    demo::Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = std::uint8_t(seed * 31 + i * 7 + (i >> 9));
    return b;
}

void row(const char* what, double ms, const char* other, double otherMs) {
    std::printf("%-46s %9.1f ms  %-10s %9.1f ms  %5.2fx\n", what, ms, other, otherMs, ms / otherMs);
}

}  // namespace

int runModdingBench() {
    const fs::path dir = fs::temp_directory_path() / "vestrel-modding-bench";
    fs::remove_all(dir);
    const fs::path source = dir / "mod";
    for (int f = 0; f < kFolders; ++f) {
        const fs::path folder = source / ("Folder" + std::to_string(f));
        fs::create_directories(folder);
        for (int i = 0; i < kFilesPerFolder; ++i) {
            // The seed numbers the files through all folders: file 3 of Folder2 gets 2 * 200 + 3 =
            // 403.
            demo::writeWholeFile((folder / ("File" + std::to_string(i) + ".dds")).string(),
                                 pattern(kSmallFile, unsigned(f * kFilesPerFolder + i)));
        }
    }
    const std::string packed = (dir / "Mod.stuff").string();
    const std::string tarred = (dir / "mod.tar").string();
    // The time covers planning as well as writing, and writeArchive is reached only when planPack
    // succeeded. Removing the archive first makes each run create it anew.
    const double packMs =
        bestOf([&] { fs::remove(packed); },
               [&] {
                   PackPlan plan;
                   return planPack(source.string(), packed, '\\', kDefaultCodePage, plan) &&
                          writeArchive(plan.items, packed, ArchiveCommit::kReplace);
               });
    // With -C, tar enters the temporary folder first, so the names it stores start with mod and
    // not with the full path.
    const double tarMs =
        bestOf([&] { fs::remove(tarred); },
               [&] { return shell("tar -cf '" + tarred + "' -C '" + dir.string() + "' mod"); });

    // An archive of 80 MiB, and one of its files replaced by other bytes.
    demo::StuffWriter writer;
    for (int i = 0; i < kArchiveFiles; ++i)
        writer.add("Big\\File" + std::to_string(i) + ".bin", pattern(kArchiveFile, unsigned(i)));
    const std::string archive = (dir / "Data1.stuff").string();
    demo::writeWholeFile(archive, writer.bytes());
    const std::string replacement = (dir / "new.bin").string();
    // Seed 99 starts at byte 253 and the seed of File10 at 54, so the new contents differ from the
    // old at each position while the size stays 4 MiB.
    demo::writeWholeFile(replacement, pattern(kArchiveFile, 99));
    ArchiveEdit edit;
    edit.kind = ArchiveEdit::Kind::kReplace;
    edit.name = "Big\\File10.bin";
    edit.sourcePath = replacement;
    // Only the .orig file beside the archive is cleared between runs. The archive itself is not
    // rebuilt, so each run edits what the previous one left.
    const double replaceMs = bestOf([&] { fs::remove(archive + ".orig"); },
                                    [&] { return bool(editArchive(archive, edit, true)); });
    const std::string copy = (dir / "copy.stuff").string();
    const double copyMs = bestOf([&] { fs::remove(copy); },
                                 [&] { return shell("cp '" + archive + "' '" + copy + "'"); });
    // cp alone can return while the data is still in the page cache. sync -d waits until the data
    // of the copy is written out, which makes this the closer match for a flushed replacement.
    const double copySyncMs = bestOf(
        [&] { fs::remove(copy); },
        [&] { return shell("cp '" + archive + "' '" + copy + "' && sync -d '" + copy + "'"); });

    std::printf("modding (best of %d runs)\n", kRuns);
    if (packMs < 0 || tarMs < 0 || replaceMs < 0 || copyMs < 0) {
        std::fprintf(stderr, "bench: a modding operation failed\n");
        fs::remove_all(dir);
        return 1;
    }
    // The labels spell the sizes out, so they have to be changed by hand along with the constants
    // above.
    row("pack 20,000 files of 4 KiB (80 MiB)", packMs, "tar -cf", tarMs);
    row("replace 4 MiB in an 80 MiB archive, flushed", replaceMs, "cp", copyMs);
    row("  the same", replaceMs, "cp + sync", copySyncMs);
    fs::remove_all(dir);
    return 0;
}

}  // namespace vestrel::bench
