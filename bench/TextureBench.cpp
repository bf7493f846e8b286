// Textures: the quality of our DXT1 next to ImageMagick's writer (PSNR, one
// decoder for both), encoding speed, and apply of 500 textures next to
// converting them alone.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "demo/StuffWriter.h"
#include "image/DdsWriter.h"
#include "image/ImageFile.h"
#include "image/PngEncoder.h"
#include "image/TextureImport.h"

namespace vestrel::bench {

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

Bytes readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeAll(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

double seconds(const std::chrono::steady_clock::time_point& start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool shell(const std::string& command) {
    return std::system(command.c_str()) == 0;
}

// Level 0 of a .dds file decoded by our reader, PSNR against the image.
double psnrOf(const Bytes& dds, const RgbaImage& image) {
    RgbaImage back;
    if (!decodeDdsImage(dds, back) || back.width != image.width)
        return -1;
    return imagePsnr(image, back, false);
}

// Flat colours in rectangles with hard edges, as painted textures have.
RgbaImage flatImage(std::uint32_t side) {
    RgbaImage image{side, side, Bytes(std::size_t(side) * side * 4)};
    const std::uint8_t colours[6][3] = {{200, 30, 30}, {20, 120, 220}, {240, 240, 240},
                                        {30, 30, 30},  {90, 200, 60},  {250, 190, 20}};
    for (std::uint32_t y = 0; y < side; ++y)
        for (std::uint32_t x = 0; x < side; ++x) {
            const auto& c = colours[((x / 37) * 7 + (y / 23) * 3 + (x + y) / 91) % 6];
            std::uint8_t* p = image.pixels.data() + (std::size_t(y) * side + x) * 4;
            p[0] = c[0];
            p[1] = c[1];
            p[2] = c[2];
            p[3] = 255;
        }
    return image;
}

}  // namespace

int runTextureBench() {
    const fs::path dir = fs::temp_directory_path() / "vestrel-texture-bench";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string d = dir.string();
    // The photo-like image: ImageMagick's plasma fractal, fixed seed.
    if (!shell("convert -seed 7 -size 512x512 plasma:fractal -blur 0x1 '" + d + "/photo.png'")) {
        std::printf("texture bench: ImageMagick's convert is needed\n");
        return 1;
    }
    RgbaImage photo, flat = flatImage(512);
    if (!decodeImage(readAll(dir / "photo.png"), photo))
        return 1;
    Bytes png;
    encodePng(flat.width, flat.height, flat.pixels, png);
    writeAll(dir / "flat.png", png);

    std::printf("\nDXT1 quality (PSNR of level 0 in dB, our decoder for all)\n");
    std::printf("%-8s %10s %14s %10s %16s\n", "image", "ours", "ImageMagick", "best",
                "IM cluster fit");
    for (const auto& [name, image] : {std::pair{"photo", photo}, std::pair{"flat", flat}}) {
        Bytes fast, best;
        encodeDds(image, {DdsLayout::kDxt1, 1, BlockQuality::kFast}, fast);
        const bool haveBest =
            encodeDds(image, {DdsLayout::kDxt1, 1, BlockQuality::kBest}, best).ok();
        const std::string in = d + "/" + name + ".png";
        shell("convert '" + in + "' -define dds:compression=dxt1 -define dds:mipmaps=0 '" + d +
              "/im.dds'");
        shell("convert '" + in + "' -define dds:compression=dxt1 -define dds:cluster-fit=true " +
              "-define dds:mipmaps=0 '" + d + "/imc.dds'");
        std::printf("%-8s %10.2f %14.2f %10.2f %16.2f\n", name, psnrOf(fast, image),
                    psnrOf(readAll(dir / "im.dds"), image), haveBest ? psnrOf(best, image) : -1.0,
                    psnrOf(readAll(dir / "imc.dds"), image));
    }

    // Encoding speed: 2048 x 2048, DXT1 with its whole chain. The blocks
    // are compressed on every core: the wall time is what a user waits, the
    // process's processor time over all threads is what one core does.
    RgbaImage big = resizeImage(photo, 2048, 2048);
    double bestTime = 1e300, bestCpu = 1e300;
    for (int run = 0; run < 3; ++run) {
        Bytes dds;
        auto start = std::chrono::steady_clock::now();
        const std::clock_t cpu = std::clock();
        encodeDds(big, {DdsLayout::kDxt1, 0, BlockQuality::kFast}, dds);
        bestCpu = std::min(bestCpu, double(std::clock() - cpu) / CLOCKS_PER_SEC);
        bestTime = std::min(bestTime, seconds(start));
    }
    std::printf(
        "\nDXT1 encode with mipmaps, 2048 x 2048: %.1f megapixels/s of level 0 "
        "(%.1f per core, by processor time)\n",
        4.194304 / bestTime, 4.194304 / bestCpu);

    // apply of 500 textures into one archive, next to converting them alone.
    const char* cli = std::getenv("VESTREL_CLI");
    if (cli == nullptr) {
        std::printf("apply: VESTREL_CLI names vestrel-cli\n");
        return 1;
    }
    constexpr int kTextures = 500;
    fs::create_directories(dir / "game");
    fs::create_directories(dir / "mod/textures");
    demo::StuffWriter archive;
    const RgbaImage small = resizeImage(photo, 128, 128);
    Bytes original;
    encodeDds(small, {DdsLayout::kDxt1, 0, BlockQuality::kFast}, original);
    std::vector<Bytes> pngs;
    for (int i = 0; i < kTextures; ++i) {
        const std::string name = "textures\\t" + std::to_string(i) + ".dds";
        archive.add(name, original);
        RgbaImage edited = small;
        for (std::size_t k = 0; k < edited.pixels.size(); k += 4)
            edited.pixels[k] ^= std::uint8_t(i);
        encodePng(edited.width, edited.height, edited.pixels, png);
        writeAll(dir / "mod/textures" / ("t" + std::to_string(i) + ".png"), png);
    }
    writeAll(dir / "game/Data1.stuff", archive.bytes());
    auto start = std::chrono::steady_clock::now();
    TextureTarget target{DdsLayout::kDxt1, 128, 128, 0, {}};
    for (int i = 0; i < kTextures; ++i) {
        ConvertedTexture t;
        convertImage(readAll(dir / "mod/textures" / ("t" + std::to_string(i) + ".png")), target,
                     false, BlockQuality::kFast, t);
    }
    const double alone = seconds(start);
    start = std::chrono::steady_clock::now();
    const bool applied = shell(std::string("'") + cli + "' apply '" + d + "/game' '" + d +
                               "/mod' --no-backup >/dev/null 2>&1");
    const double apply = seconds(start);
    std::printf(
        "apply of %d textures (128 x 128, DXT1) into one archive: %.2f s, converting them "
        "alone %.2f s: %.2fx%s\n",
        kTextures, apply, alone, apply / alone, applied ? "" : " (apply FAILED)");
    fs::remove_all(dir);
    return applied ? 0 : 1;
}

}  // namespace vestrel::bench
