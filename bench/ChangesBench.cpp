// vestrel-cli diff of two game folders of 1 GB next to cmp over the same
// bytes, and vestrel-cli check of one next to reading its bytes with cat.
// The folders are generated here, at bench time, and removed afterwards.
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "archive/ArchiveSet.h"
#include "demo/DdsBuilder.h"
#include "demo/StuffWriter.h"
#include "demo/TriBuilder.h"

namespace vestrel::bench {

namespace {

namespace fs = std::filesystem;

// Times two commands of the tool against plain shell tools over generated data. runChangesBench
// writes a folder of archives, makes a copy with single bytes flipped, then times four shell
// commands through bestMs and prints them in pairs. The first folder has to be complete before the
// copy is made, because the copy takes its file list and entry offsets from it. Failed writes come
// back as false and failed commands as a negative time, and both end in exit status 1.
constexpr int kArchives = 4;
constexpr int kModels = 30;     // of about 2.7 MB each, per archive
constexpr int kTextures = 160;  // DXT1 1024 x 1024, 512 KiB each
constexpr int kOthers = 384;    // 256 KiB each
constexpr std::size_t kOther = 256 << 10;
constexpr int kEveryNth = 100;  // 1% of the entries changed
constexpr int kRuns = 3;

demo::Bytes gridModel() {
    // 256 is the largest side whose vertex numbers still fit std::uint16_t: the last vertex is 255
    // * 256 + 255 = 65,535.
    constexpr std::uint32_t kSide = 256;
    demo::TriBuilder b(1, 4, 32);
    for (std::uint32_t y = 0; y < kSide; ++y) {
        for (std::uint32_t x = 0; x < kSide; ++x) {
            const float u = float(x) / (kSide - 1), v = float(y) / (kSide - 1);
            b.addVertex({{u * 10 - 5, 0.25f * u * v, v * 10 - 5}, {0, 1, 0}, u, v});
        }
    }
    for (std::uint32_t t = 0; t < 100000; ++t) {
        // A surface has to be open before its triangles are added, so the first begins at t = 0;
        // 100,000 triangles make five surfaces.
        if (t % 20000 == 0)
            b.beginListSurface();
        // Two triangles in a row share one square, and a row has 255 squares. For t = 510 and 511,
        // q is 255, the first square of the second row, and at(0, 0) gives vertex 256.
        const std::uint32_t q = (t / 2) % ((kSide - 1) * (kSide - 1));
        auto at = [&](std::uint32_t dx, std::uint32_t dy) {
            return std::uint16_t((q / (kSide - 1) + dy) * kSide + q % (kSide - 1) + dx);
        };
        if (t % 2 == 0)
            b.addTriangle(at(0, 0), at(0, 1), at(1, 0));
        else
            b.addTriangle(at(1, 0), at(0, 1), at(1, 1));
    }
    return b.bytes();
}

// The folder's archives; false when one could not be written.
bool writeGameFolder(const fs::path& dir) {
    fs::create_directories(dir);
    // The model and the texture are built once and added under many names, which keeps generation
    // short; the other files are computed one by one.
    const demo::Bytes model = gridModel();
    const demo::Bytes texture =
        demo::buildDxt1Dds(1024, 1024, [](std::uint32_t x, std::uint32_t y) {
            return demo::Rgba{std::uint8_t(x), std::uint8_t(y), std::uint8_t(x ^ y), 255};
        });
    for (int a = 0; a < kArchives; ++a) {
        demo::StuffWriter w;
        const std::string folder = "Data" + std::to_string(a) + "\\";
        for (int i = 0; i < kModels; ++i)
            w.add(folder + "Models\\M" + std::to_string(i) + ".tri", model);
        for (int i = 0; i < kTextures; ++i)
            w.add(folder + "Textures\\T" + std::to_string(i) + ".dds", texture);
        for (int i = 0; i < kOthers; ++i) {
            demo::Bytes other(kOther);
            // As a byte, k * 7 repeats every 256 bytes; k >> 9 shifts the pattern by one after
            // each 512 bytes, so the blocks of a file are not all alike.
            for (std::size_t k = 0; k < kOther; ++k)
                other[k] = std::uint8_t(a * 131 + i * 31 + k * 7 + (k >> 9));
            w.add(folder + "Sounds\\S" + std::to_string(i) + ".ogg", std::move(other));
        }
        if (!demo::writeWholeFile((dir / ("Data" + std::to_string(a) + ".stuff")).string(),
                                  w.bytes()))
            return false;
    }
    return true;
}

// A copy of the folder with one byte in the middle of every 100th entry
// changed; gives how many entries changed.
std::size_t writeChangedCopy(const fs::path& from, const fs::path& to) {
    fs::create_directories(to);
    ArchiveSet set;
    set.openFolder(from.string());
    for (const auto& archive : set.streams())
        fs::copy_file(archive->path(), to / fs::path(archive->path()).filename());
    std::size_t changed = 0;
    // Each archive holds 30 + 160 + 384 = 574 entries. With all 2,296 listed, the indices 0, 100,
    // ... 2,200 give 23 changes.
    for (std::size_t i = 0; i < set.entries().size(); i += kEveryNth) {
        const ArchiveEntry& e = set.entries()[i];
        // Opening with in as well as out keeps the copied bytes; out alone would truncate the
        // archive.
        std::fstream f(to / fs::path(e.stream->path()).filename(),
                       std::ios::in | std::ios::out | std::ios::binary);
        // The offset was read from the source folder and holds in the copy too, because a flipped
        // byte moves nothing.
        const std::uint64_t at = e.dataOffset + e.size / 2;
        f.seekg(std::streamoff(at));
        // XOR with a nonzero value changes any byte, so the entry is sure to differ. Reading moves
        // the file position on by one, hence the second seek before the write.
        const char c = char(f.get() ^ 0x5A);
        f.seekp(std::streamoff(at));
        f.put(c);
        ++changed;
    }
    return changed;
}

// The best of kRuns runs of a shell command (after one that warms the
// cache); -1 when its exit status is not the one expected.
double bestMs(const std::string& command, int expected) {
    double best = 1e300;
    // Run 0 only warms the cache, so the command runs kRuns + 1 = 4 times and three of them count.
    // The time includes starting the shell.
    for (int i = 0; i <= kRuns; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const int status = std::system(command.c_str());
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        // A command ended by a signal has no exit status to compare, so WIFEXITED is tested first.
        // One bad run discards the whole measurement.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != expected) {
            std::fprintf(stderr, "bench: %s exited with %d, not %d\n", command.c_str(),
                         WEXITSTATUS(status), expected);
            return -1;
        }
        if (i > 0)
            best = std::min(best, ms);
    }
    return best;
}

// The last column is the first time divided by the second: above 1 the vestrel-cli command is
// slower, 2.00x meaning twice the time.
void row(const char* what, double ms, const char* other, double otherMs) {
    std::printf("%-46s %9.1f ms  %-12s %9.1f ms  %5.2fx\n", what, ms, other, otherMs, ms / otherMs);
}

}  // namespace

int runChangesBench() {
    const char* cli = std::getenv("VESTREL_CLI");
    if (cli == nullptr) {
        std::fprintf(stderr, "bench: VESTREL_CLI names vestrel-cli (scripts/run-bench sets it)\n");
        return 1;
    }
    const fs::path dir = fs::temp_directory_path() / "vestrel-changes-bench";
    // The folder name is fixed, so whatever an interrupted run left behind has to go before new
    // archives are written.
    fs::remove_all(dir);
    const fs::path old = dir / "old", now = dir / "new";
    if (!writeGameFolder(old)) {
        std::fprintf(stderr, "bench: cannot write %s\n", old.string().c_str());
        fs::remove_all(dir);
        return 1;
    }
    const std::size_t changed = writeChangedCopy(old, now);
    std::uintmax_t bytes = 0;
    for (const auto& f : fs::directory_iterator(old)) bytes += f.file_size();

    const std::string q = "'";
    const std::string diff =
        q + cli + "' diff '" + old.string() + "' '" + now.string() + "' >/dev/null";
    const std::string cmp = "for a in '" + old.string() + "'/*.stuff; do cmp -l \"$a\" '" +
                            now.string() + "/'\"${a##*/}\"; done >/dev/null; exit 1";
    const std::string check = q + cli + "' check '" + old.string() + "' >/dev/null";
    const std::string cat = "cat '" + old.string() + "'/*.stuff >/dev/null";
    // The two folders differ, so 1 is the status of a diff that worked; check and cat have to end
    // with 0.
    const double diffMs = bestMs(diff, 1), cmpMs = bestMs(cmp, 1);
    const double checkMs = bestMs(check, 0), catMs = bestMs(cat, 0);

    std::printf("changes (best of %d runs, warm cache; %.2f GB per folder, %zu entries changed)\n",
                kRuns, double(bytes) / 1e9, changed);
    fs::remove_all(dir);
    // With no entry changed the diff would have had nothing to find, so that counts as a failure
    // too.
    if (diffMs < 0 || cmpMs < 0 || checkMs < 0 || catMs < 0 || changed == 0)
        return 1;
    row("vestrel-cli diff of two game folders", diffMs, "cmp -l", cmpMs);
    row("vestrel-cli check of a game folder", checkMs, "cat", catMs);
    return 0;
}

}  // namespace vestrel::bench
