// Installed mods: mod install of 500 textures next to apply of the same
// folder, removing it next to installing it, and mod conflicts over 100
// mods of 1,000 files each.
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "bench/ProcessTiming.h"
#include "demo/StuffWriter.h"
#include "image/DdsWriter.h"
#include "image/ImageFile.h"
#include "image/PngEncoder.h"
#include "mod/ModList.h"
#include "util/ContentHash.h"

namespace vestrel::bench {

namespace {

namespace fs = std::filesystem;
using demo::Bytes;

// Times mod commands on two generated games, one after the other in the same temporary folder. The
// first game is rebuilt before each apply and each install, and remove runs on what the install
// just left. For the second, the list of installed mods is written straight to disk and only the
// conflict search is timed. A single ok flag gathers the success of the timed commands and decides
// the exit status.
constexpr int kTextures = 500;
constexpr int kMods = 100;
constexpr int kModFiles = 1000;

// The redirection is appended to the text, so command has to be a single command; in a chain only
// the last part would be silenced.
bool run(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

double secondsOf(const std::function<bool()>& work, bool& ok) {
    const auto start = std::chrono::steady_clock::now();
    // work() stands first so that it runs even when ok is already false; a later success cannot
    // set ok back to true.
    ok = work() && ok;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

RgbaImage gradient(std::uint32_t size, int seed) {
    RgbaImage image{size, size, Bytes(std::size_t(size) * size * 4)};
    for (std::uint32_t y = 0; y < size; ++y)
        for (std::uint32_t x = 0; x < size; ++x) {
            std::uint8_t* p = image.pixels.data() + (std::size_t(y) * size + x) * 4;
            // Over 128 pixels x * 2 runs from 0 to 254. The seed shifts red and blue, which wrap
            // at 256, while green and alpha stay the same for all seeds.
            p[0] = std::uint8_t(x * 2 + seed);
            p[1] = std::uint8_t(y * 2);
            p[2] = std::uint8_t((x ^ y) + seed * 3);
            p[3] = 255;
        }
    return image;
}

}  // namespace

int runModsBench() {
    const char* cli = std::getenv("VESTREL_CLI");
    if (cli == nullptr) {
        std::fprintf(stderr, "bench: VESTREL_CLI names vestrel-cli (scripts/run-bench sets it)\n");
        return 1;
    }
    // The quotes are for the shell, which would split a path with spaces. bestRun further down
    // gets its arguments as a list and takes cli without them.
    const std::string program = std::string("'") + cli + "'";
    const fs::path dir = fs::temp_directory_path() / "vestrel-mods-bench";
    fs::remove_all(dir);
    const std::string d = dir.string();

    // A game of 500 DXT1 textures, 128 x 128, and a mod of 500 PNGs for them.
    fs::create_directories(dir / "mod/textures");
    demo::StuffWriter archive;
    Bytes original;
    encodeDds(gradient(128, 0), {DdsLayout::kDxt1, 0, BlockQuality::kFast}, original);
    // The archive gets the same encoded texture 500 times, while each PNG is drawn with its own
    // seed. The names match up to the extension: t7.png is meant for t7.dds.
    for (int i = 0; i < kTextures; ++i) {
        archive.add("textures\\t" + std::to_string(i) + ".dds", original);
        const RgbaImage edited = gradient(128, i + 1);
        Bytes png;
        encodePng(edited.width, edited.height, edited.pixels, png);
        demo::writeWholeFile(d + "/mod/textures/t" + std::to_string(i) + ".png", png);
    }
    // Puts the game back to its untouched state, dropping whatever an earlier command left in the
    // folder. It is called outside secondsOf, so it costs no measured time.
    auto freshGame = [&] {
        fs::remove_all(dir / "game");
        fs::create_directories(dir / "game");
        demo::writeWholeFile(d + "/game/Data1.stuff", archive.bytes());
        return true;
    };
    bool ok = true;
    double apply = 1e300, install = 1e300, remove = 1e300;
    for (int i = 0; i < 3; ++i) {
        freshGame();
        apply = std::min(apply, secondsOf([&] {
            return run(program + " apply '" + d + "/game' '" + d + "/mod' --no-backup");
        }, ok));
        freshGame();
        install = std::min(install, secondsOf([&] {
            return run(program + " mod install '" + d + "/game' '" + d + "/mod'");
        }, ok));
        // No fresh game here: remove needs the mod that the install just before it recorded. It
        // goes by the name mod, that of the folder installed.
        remove = std::min(remove, secondsOf([&] {
            return run(program + " mod remove '" + d + "/game' mod");
        }, ok));
    }
    // The limits in these lines are printed for the reader and not tested; a slower result leaves
    // the exit status as it is.
    std::printf("mod install of %d textures: %.2f s, apply of the folder (--no-backup, "
                "unrecorded) %.2f s: %.2fx (at most 1.5x)\n",
                kTextures, install, apply, install / apply);
    std::printf("mod remove of them: %.2f s, installing them %.2f s: %.2fx (at most 1x)\n",
                remove, install, remove / install);

    // 100 mods of 1,000 files each over a game of 5,000 files: each mod
    // writes a fifth of them, half of it as another mod does.
    fs::remove_all(dir / "game");
    fs::create_directories(dir / "game/vestrel-mods");
    demo::StuffWriter big;
    for (int i = 0; i < 5000; ++i) big.add("data\\f" + std::to_string(i) + ".bin", Bytes(16, 1));
    demo::writeWholeFile(d + "/game/Data1.stuff", big.bytes());
    ModList list;
    for (int m = 0; m < kMods; ++m) {
        Mod mod{"mod" + std::to_string(m), "1", "", "", "bench", "2026-01-01T00:00:00Z", {}};
        for (int f = 0; f < kModFiles; ++f) {
            // Steps of 5 give a mod 1,000 different files. Mods whose numbers differ by a multiple
            // of 5 write the same set: file 185 is f = 37 in mod 0 and f = 0 in mod 5.
            const int file = (m * 37 + f * 5) % 5000;
            // Odd f gives the same contents in every mod, even f contents named after the mod.
            // File 375 is f = 75 in mod 0 and f = 1 in mod 10, so these two agree; on file 185,
            // mods 0 and 5 do not.
            const std::string text = f % 2 ? "shared" : mod.name + std::to_string(f);
            mod.files.push_back({"data/f" + std::to_string(file) + ".bin", "Data1.stuff",
                                 contentHash(ByteSpan(
                                     reinterpret_cast<const std::uint8_t*>(text.data()),
                                     text.size()))});
        }
        list.mods.push_back(std::move(mod));
    }
    // The list holds only hashes of those short texts. No mod is installed and no mod file is
    // written, which keeps the setup short.
    demo::writeWholeFile(modListPathOf(d + "/game"), modListBytes(list));
    const ProcessRun conflicts = bestRun({cli, "mod", "conflicts", d + "/game"}, 3);
    ok = ok && conflicts.ok;
    std::printf("mod conflicts over %d mods of %d files each: %.2f s (under 1 s)\n", kMods,
                kModFiles, conflicts.ms / 1000);
    fs::remove_all(dir);
    if (!ok)
        std::fprintf(stderr, "bench: a mod command failed\n");
    return ok ? 0 : 1;
}

}  // namespace vestrel::bench
