// vestrel-cli grep over 1 GiB of archives next to GNU grep -rF over the same
// files extracted, both on a warm cache (each is run once before it is timed).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/ProcessTiming.h"
#include "demo/StuffWriter.h"
#include "util/TextFormat.h"

namespace vestrel::bench {

namespace {

namespace fs = std::filesystem;

constexpr int kArchives = 8;
constexpr int kFilesPerArchive = 256;
constexpr std::size_t kFileBytes = 512 * 1024;  // 8 x 256 x 512 KiB = 1 GiB
constexpr int kRepeats = 3;
constexpr const char* kNeedle = "quantum_reactor_core";

// Lines of words, as configuration and script text is: a block long enough
// that the files cut from it at different places differ.
std::string wordText(std::size_t bytes) {
    static const char* const kWords[] = {
        "the",    "level",  "texture", "model",   "speed", "value", "enemy",  "player", "spawn",
        "health", "weapon", "ammo",    "trigger", "door",  "light", "sound",  "script", "if",
        "then",   "end",    "return",  "local",   "=",     "0.5",   "100",    "true",   "false",
        "camera", "path",   "node",    "object",  "set",   "get",   "update", "render"};
    std::mt19937 random(7);
    std::string text;
    text.reserve(bytes + 128);
    std::size_t lineLength = 0;
    while (text.size() < bytes) {
        const char* word = kWords[random() % std::size(kWords)];
        text += word;
        lineLength += std::char_traits<char>::length(word) + 1;
        if (lineLength > 60 + random() % 30) {
            text += '\n';
            lineLength = 0;
        } else {
            text += ' ';
        }
    }
    return text;
}

// Binary files: every byte value, in a pattern that rarely spells a word.
demo::Bytes binaryBytes(std::size_t bytes, std::uint32_t seed) {
    demo::Bytes b(bytes);
    std::mt19937 random(seed);
    for (std::size_t i = 0; i < bytes; i += 4) {
        const std::uint32_t r = std::uint32_t(random());
        for (std::size_t k = 0; k < 4 && i + k < bytes; ++k) b[i + k] = std::uint8_t(r >> (8 * k));
    }
    return b;
}

// Writes the archives into game and each file also into extracted; false
// when something could not be written.
bool makeInputs(const fs::path& game, const fs::path& extracted) {
    const std::string text = wordText(4 * 1024 * 1024);
    const demo::Bytes binary = binaryBytes(4 * 1024 * 1024, 11);
    std::mt19937 random(3);
    for (int a = 0; a < kArchives; ++a) {
        demo::StuffWriter archive;
        for (int f = 0; f < kFilesPerArchive; ++f) {
            // Three text files in four; the needle in one file of 97.
            const bool isText = f % 4 != 3;
            const std::string name = formatC("data%d/file%03d.%s", a, f, isText ? "cfg" : "bin");
            const std::size_t from = random() % (4 * 1024 * 1024 - kFileBytes);
            demo::Bytes contents =
                isText ? demo::Bytes(text.begin() + std::ptrdiff_t(from),
                                     text.begin() + std::ptrdiff_t(from + kFileBytes))
                       : demo::Bytes(binary.begin() + std::ptrdiff_t(from),
                                     binary.begin() + std::ptrdiff_t(from + kFileBytes));
            if ((a * kFilesPerArchive + f) % 97 == 0) {
                const std::string line = std::string("\nfound ") + kNeedle + " here\n";
                std::copy(line.begin(), line.end(), contents.begin() + kFileBytes / 2);
            }
            const fs::path out = extracted / name;
            fs::create_directories(out.parent_path());
            if (!demo::writeWholeFile(out.string(), contents))
                return false;
            archive.add(name, std::move(contents));
        }
        if (!demo::writeWholeFile((game / formatC("part%d.stuff", a)).string(), archive.bytes()))
            return false;
    }
    return true;
}

}  // namespace

int runGrepBench(const std::string& cli) {
    std::printf(
        "grep for a literal over 1 GiB of archives (%d x %d files of %zu KiB), warm cache\n",
        kArchives, kFilesPerArchive, kFileBytes / 1024);
    const fs::path dir =
        fs::temp_directory_path() / formatC("vestrel-grep-bench-%d", int(getpid()));
    const fs::path game = dir / "game", extracted = dir / "extracted";
    fs::create_directories(game);
    fs::create_directories(extracted);
    if (!makeInputs(game, extracted)) {
        std::fprintf(stderr, "bench: cannot write the grep inputs in %s\n", dir.c_str());
        fs::remove_all(dir);
        return 1;
    }
    const std::vector<std::string> ours = {cli, "grep", kNeedle, game.string()};
    const std::vector<std::string> theirs = {"grep", "-rF", kNeedle, extracted.string()};
    bestRun(ours, 1);  // the warming runs
    bestRun(theirs, 1);
    const ProcessRun vestrel = bestRun(ours, kRepeats);
    const ProcessRun gnu = bestRun(theirs, kRepeats);
    std::printf("%-40s %12s\n", "vestrel-cli grep (archives)",
                (formatFixed(vestrel.ms, 1) + " ms").c_str());
    std::printf("%-40s %12s\n", "GNU grep -rF (the files extracted)",
                (formatFixed(gnu.ms, 1) + " ms").c_str());
    std::printf("%-40s %11sx   (best of %d; asked: within 1.5x)\n", "ratio",
                formatFixed(vestrel.ms / std::max(gnu.ms, 1e-3), 2).c_str(), kRepeats);
    fs::remove_all(dir);
    return vestrel.ok && gnu.ok ? 0 : 1;
}

}  // namespace vestrel::bench
