// Headless pictures of the demo ship (textured) at 256 x 256: pictures per
// second drawn and read back, and with the PNG encoded as vestrel-cli render
// writes it; one renderer on one thread, best of 5 runs.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "archive/ArchiveSet.h"
#include "bench/DemoFolder.h"
#include "image/PngEncoder.h"
#include "render/PictureRenderer.h"

namespace {

namespace fs = std::filesystem;
using namespace vestrel;
using bench::demoFolder;

constexpr int kPicturesPerRun = 60;
constexpr int kRuns = 5;

// Pictures per second, the best of kRuns runs of kPicturesPerRun.
template <typename Draw>
double bestRate(Draw draw) {
    double best = 0;
    for (int run = 0; run < kRuns; ++run) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kPicturesPerRun; ++i) {
            if (!draw())
                return 0;
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::max(best, kPicturesPerRun / took.count());
    }
    return best;
}

}  // namespace

int main() {
    ArchiveSet archives;
    archives.openFolder(demoFolder());
    const std::int32_t model = archives.findEntry("models/ship/hull.tri");
    const std::int32_t texture = archives.findEntry("models/ship/hull_d.dds");
    TriModel ship;
    if (model < 0 || texture < 0 || !ship.loadFromEntry(archives.entries()[std::size_t(model)])) {
        std::fprintf(stderr, "picture bench: no demo ship in %s\n", demoFolder().c_str());
        return 1;
    }
    const std::vector<ByteSpan> textures = {
        ArchiveSet::entryBytes(archives.entries()[std::size_t(texture)])};
    PictureRenderer renderer;
    std::string why;
    if (!renderer.open(why)) {
        std::fprintf(stderr, "picture bench: cannot render: %s\n", why.c_str());
        return 1;
    }
    PictureOptions options;
    options.width = options.height = 256;
    Picture picture;
    std::vector<std::uint8_t> png;
    auto draw = [&] { return renderer.render(ship, textures, options, picture).ok(); };
    auto drawAndEncode = [&] {
        return draw() && encodePng(picture.width, picture.height, picture.rgba, png).ok();
    };
    draw();  // the first picture makes the framebuffer and compiles the shaders
    std::printf("Headless pictures of the demo ship, 256 x 256 (EGL, one thread)\n");
    std::printf("  drawn and read back      %8.1f pictures/s\n", bestRate(draw));
    std::printf("  ... and encoded as PNG   %8.1f pictures/s\n", bestRate(drawAndEncode));
    return 0;
}
