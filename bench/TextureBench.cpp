// Textures: the quality of our DXT1 next to ImageMagick's writer (PSNR, one
// decoder for both), textures as an artist judges them (a cut-out, a soft
// alpha, a normal map) next to ImageMagick and nvcompress where they are
// installed, encoding speed, and apply of 500 textures next to converting
// them alone.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "demo/ArtImages.h"
#include "demo/StuffWriter.h"
#include "image/DdsWriter.h"
#include "image/ImageFile.h"
#include "image/PngEncoder.h"
#include "image/TextureImport.h"

namespace vestrel::bench {

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// A file that cannot be opened gives an empty vector, not an error, so a caller notices it only
// when it decodes the bytes.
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

// True only when the command ran and exited with 0. A program that is not installed makes the
// shell exit with 127, so the same call serves to probe for a tool and to run it.
bool shell(const std::string& command) {
    return std::system(command.c_str()) == 0;
}

// Level 0 of a .dds file decoded by our reader, PSNR against the image.
double psnrOf(const Bytes& dds, const RgbaImage& image) {
    // A result of -1 means there is nothing to compare: the bytes did not decode, or the width
    // differs from the image's. The tables print it as -1.00.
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
            // Columns 37 wide, rows 23 high and diagonal bands of 91 together pick the colour. At
            // x = 40, y = 50 the sum is 7 + 6 + 0 = 13, and 13 % 6 = 1 gives the blue. An edge
            // such as x = 37 falls inside a 4 x 4 DXT block, so that block has to hold two
            // colours.
            const auto& c = colours[((x / 37) * 7 + (y / 23) * 3 + (x + y) / 91) % 6];
            std::uint8_t* p = image.pixels.data() + (std::size_t(y) * side + x) * 4;
            p[0] = c[0];
            p[1] = c[1];
            p[2] = c[2];
            p[3] = 255;
        }
    return image;
}

// --- textures as an artist judges them ----------------------------------------

// A writer of .dds files from a PNG: ours in this process, or another
// program's command line. kind is "cutout" (DXT1a), "alpha" (DXT5) or
// "normal" (a normal map, uncompressed: the filter alone).
struct DdsWriterRun {
    const char* name;
    // png and image are the same picture: the external programs read the file, ours takes the
    // pixels already in memory. It returns false when no usable file was written to out.
    std::function<bool(const fs::path& png, const RgbaImage& image, const std::string& kind,
                       const fs::path& out)>
        write;
};

bool writeOurs(const RgbaImage& image, const std::string& kind, BlockQuality quality,
               const fs::path& out) {
    // The prefix test lets "alpha" and "alpha-grass" share DXT5 while their files keep different
    // names. A kind not listed here, such as "colour", ends up as X8R8G8B8.
    const DdsLayout layout = kind == "cutout"            ? DdsLayout::kDxt1a
                             : kind.starts_with("alpha") ? DdsLayout::kDxt5
                             : kind == "normal"          ? DdsLayout::kA8R8G8B8
                                                         : DdsLayout::kX8R8G8B8;
    Bytes dds;
    // The level count 0 asks for the whole mipmap chain, which the coverage and tilt columns need.
    // The last value is true only for "normal", so other kinds have their mipmaps filtered as
    // colour.
    if (!encodeDds(image, {layout, 0, quality, kind == "normal"}, dds))
        return false;
    writeAll(out, dds);
    return true;
}

// The quotes keep a path with spaces together as one argument of the shell command.
std::string quoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

// The order here is the order of the table rows. Our fast writer is added unconditionally and
// first, and runArtistTable relies on that when it inserts a row right after it.
std::vector<DdsWriterRun> writers(bool imageMagick, bool nvcompress) {
    std::vector<DdsWriterRun> list;
    list.push_back({"Vestrel", [](const fs::path&, const RgbaImage& image, const std::string& kind,
                                  const fs::path& out) {
                        return writeOurs(image, kind, BlockQuality::kFast, out);
                    }});
    // This row appears only where squish is available; it differs from the first one in block
    // quality alone.
    if (squishAvailable())
        list.push_back({"Vestrel best", [](const fs::path&, const RgbaImage& image,
                                           const std::string& kind, const fs::path& out) {
                            return writeOurs(image, kind, BlockQuality::kBest, out);
                        }});
    if (imageMagick)
        list.push_back({"ImageMagick", [](const fs::path& png, const RgbaImage&,
                                          const std::string& kind, const fs::path& out) {
                            // The same three-way choice as in writeOurs, in ImageMagick's words.
                            // No dds:mipmaps setting is passed here, unlike in the DXT1 quality
                            // table, so the levels are left to ImageMagick.
                            const char* compression = kind.starts_with("alpha") ? "dxt5"
                                                      : kind == "normal"        ? "none"
                                                                                : "dxt1";
                            return shell("convert " + quoted(png) + " -define dds:compression=" +
                                         compression + " " + quoted(out));
                        }});
    if (nvcompress)
        list.push_back({"nvcompress -fast", [](const fs::path& png, const RgbaImage&,
                                               const std::string& kind, const fs::path& out) {
                            // Cut-outs become BC1 with one-bit alpha and both alpha kinds BC3, the
                            // counterparts of DXT1a and DXT5. What is left is the normal map,
                            // stored uncompressed. The program's own output is discarded so that
                            // it does not break up the table.
                            const char* options = kind == "cutout"            ? "-alpha -bc1a"
                                                  : kind.starts_with("alpha") ? "-alpha -bc3"
                                                                              : "-normal -rgb";
                            return shell(std::string("nvcompress -fast -nocuda ") + options + " " +
                                         quoted(png) + " " + quoted(out) + " >/dev/null 2>&1");
                        }});
    return list;
}

// What the writer makes of one image (written as a PNG in dir, named by
// kind), level by level, and the time it took; no levels when it failed.
std::vector<RgbaImage> writtenLevels(const DdsWriterRun& w, const fs::path& dir,
                                     const RgbaImage& image, const std::string& kind,
                                     double* time = nullptr) {
    const fs::path out = dir / (kind + ".dds");
    // All writers use the same output name for a kind. Without this removal, a program that exits
    // with 0 but writes nothing would be scored on the previous writer's file.
    fs::remove(out);
    const auto start = std::chrono::steady_clock::now();
    // Only the write is timed; reading the result back and decoding it come after the clock is
    // read. The PNG for this kind must already be in dir.
    const bool written = w.write(dir / (kind + ".png"), image, kind, out);
    if (time != nullptr)
        *time = seconds(start);
    std::vector<RgbaImage> levels;
    // A decode that fails halfway may leave some levels behind, so they are cleared and an empty
    // list is the one sign of failure.
    if (!written || !decodeDdsLevels(readAll(out), levels))
        levels.clear();
    return levels;
}

// The alpha-weighted mean of green: how bright a cut-out's blades look.
double seenGreen(const RgbaImage& image) {
    double green = 0, weight = 0;
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
        // Weighting keeps hidden colour out: a texel of green 200 at alpha 255 beside one of green
        // 0 at alpha 0 gives 200, where a plain mean would give 100. An image with no alpha at all
        // gives 0.
        green += image.pixels[i + 1] * image.pixels[i + 3];
        weight += image.pixels[i + 3];
    }
    return weight > 0 ? green / weight : 0;
}

// The mean angle in degrees between a level's vectors and the mean
// direction of the level 0 texels each covers.
double meanTilt(const RgbaImage& source, const RgbaImage& level) {
    auto vectorAt = [](const RgbaImage& image, std::size_t texel) {
        // Maps a byte to the range -1 to 1: 0 gives -1 and 255 gives 1. Alpha is not read.
        const std::uint8_t* p = image.pixels.data() + texel * 4;
        return std::array<double, 3>{p[0] / 127.5 - 1, p[1] / 127.5 - 1, p[2] / 127.5 - 1};
    };
    // The number of source texels along one side of a level's texel: 1024 / 256 = 4 for level 2,
    // so each texel there covers 16. The same step is used for rows, so the level must be shrunk
    // equally in both directions.
    const std::uint32_t step = source.width / level.width;
    double sum = 0;
    for (std::uint32_t y = 0; y < level.height; ++y)
        for (std::uint32_t x = 0; x < level.width; ++x) {
            std::array<double, 3> mean{};
            for (std::uint32_t j = 0; j < step; ++j)
                for (std::uint32_t i = 0; i < step; ++i) {
                    // The covered vectors are only summed, not divided by their count, because the
                    // angle below depends on direction and the length cancels out.
                    const auto v =
                        vectorAt(source, std::size_t(y * step + j) * source.width + x * step + i);
                    for (int c = 0; c < 3; ++c) mean[c] += v[c];
                }
            const auto v = vectorAt(level, std::size_t(y) * level.width + x);
            double dot = 0, mm = 0, vv = 0;
            for (int c = 0; c < 3; ++c) {
                dot += mean[c] * v[c];
                mm += mean[c] * mean[c];
                vv += v[c] * v[c];
            }
            // Rounding can push the cosine of two equal directions just past 1, where acos returns
            // NaN and would spoil the whole sum; the clamp prevents that.
            sum += std::acos(std::clamp(dot / std::sqrt(mm * vv), -1.0, 1.0)) * 180 / M_PI;
        }
    return sum / double(level.width * level.height);
}

void runArtistTable(const fs::path& dir, bool imageMagick, bool nvcompress) {
    if (!imageMagick)
        std::printf("(ImageMagick's convert is not installed: its columns are skipped)\n");
    if (!nvcompress)
        std::printf("(nvcompress is not installed: its columns are skipped)\n");
    constexpr std::uint32_t kSide = 1024;
    const RgbaImage grass = demo::grassCutOut(kSide, {0, 0, 0});
    const RgbaImage smoke = demo::softAlpha(kSide);
    const RgbaImage bumps = demo::bumpNormalMap(kSide);
    // kind selects the format in each writer and also names the PNG and .dds files, so it must be
    // unique per input. The grass is listed twice, by reference and not copied, because it is
    // tested both as DXT1a and as DXT5.
    const struct {
        const char* kind;
        const RgbaImage& image;
    } inputs[] = {{"cutout", grass}, {"alpha", smoke}, {"alpha-grass", grass}, {"normal", bumps}};
    // The PNGs are written once before any table, so every external program reads the same files
    // and their encoding is in nobody's time.
    for (const auto& input : inputs) {
        Bytes png;
        encodePng(input.image.width, input.image.height, input.image.pixels, png);
        writeAll(dir / (std::string(input.kind) + ".png"), png);
    }
    std::printf(
        "\nTextures as an artist judges them, 1024 x 1024 with mipmaps (our decoder for all; the\n"
        "times are ours in this process, the others' whole runs from reading the PNG)\n"
        "grass cut-out, DXT1a: level 0 colour as seen and alpha PSNR (dB), share of texels\n"
        "passing the alpha test at levels 0 to 4 (%%), green of the blades at level 3 (level 0: "
        "%.0f)\n",
        seenGreen(grass));
    std::printf("%-18s %8s %8s %33s %8s %9s\n", "writer", "colour", "alpha",
                "coverage 0 / 1 / 2 / 3 / 4", "green 3", "time (s)");
    for (const DdsWriterRun& w : writers(imageMagick, nvcompress)) {
        double time = 0;
        const std::vector<RgbaImage> levels = writtenLevels(w, dir, grass, "cutout", &time);
        // The row reads levels 0 to 4, so a file with fewer than five counts as failed; this check
        // is what keeps the indexing below in range.
        if (levels.size() < 5) {
            std::printf("%-18s (failed)\n", w.name);
            continue;
        }
        // Five shares of 100.0 with their separators take 37 characters, which fits; snprintf
        // would cut off anything longer.
        char coverage[64];
        std::snprintf(coverage, sizeof coverage, "%.1f / %.1f / %.1f / %.1f / %.1f",
                      100 * alphaCoverage(levels[0]), 100 * alphaCoverage(levels[1]),
                      100 * alphaCoverage(levels[2]), 100 * alphaCoverage(levels[3]),
                      100 * alphaCoverage(levels[4]));
        std::printf("%-18s %8.2f %8.2f %33s %8.0f %9.3f\n", w.name,
                    visibleColourPsnr(grass, levels[0]), alphaPsnr(grass, levels[0]), coverage,
                    seenGreen(levels[3]), time);
    }

    std::printf(
        "\nDXT5: level 0 colour as seen and alpha PSNR (dB) of a soft alpha (smoke) and of "
        "the grass\n");
    std::printf("%-18s %8s %8s %9s %8s %8s\n", "writer", "colour", "alpha", "time (s)", "colour",
                "alpha");
    for (const DdsWriterRun& w : writers(imageMagick, nvcompress)) {
        double time = 0;
        const std::vector<RgbaImage> levels = writtenLevels(w, dir, smoke, "alpha", &time);
        // No time is passed for the grass, so the time column belongs to the smoke alone.
        const std::vector<RgbaImage> blades = writtenLevels(w, dir, grass, "alpha-grass");
        // Both images must succeed, since they share one row.
        if (levels.empty() || blades.empty()) {
            std::printf("%-18s (failed)\n", w.name);
            continue;
        }
        std::printf("%-18s %8.2f %8.2f %9.3f %8.2f %8.2f\n", w.name,
                    visibleColourPsnr(smoke, levels[0]), alphaPsnr(smoke, levels[0]), time,
                    visibleColourPsnr(grass, blades[0]), alphaPsnr(grass, blades[0]));
    }

    std::printf(
        "\nnormal map of bumps, uncompressed: mean tilt of levels 1 to 4 from the mean "
        "direction\nof the texels each covers (degrees), and ours filtered as colour\n");
    std::printf("%-18s %8s %8s %8s %8s\n", "writer", "level 1", "level 2", "level 3", "level 4");
    std::vector<DdsWriterRun> list = writers(imageMagick, nvcompress);
    // Placed second so the two filters of our own writer stand next to each other. The position is
    // valid even when no other writer is present, as the list has at least one entry.
    list.insert(list.begin() + 1,
                {"Vestrel as colour", [](const fs::path&, const RgbaImage& image,
                                         const std::string&, const fs::path& out) {
                     // The kind passed in is ignored and "colour" given instead, which switches
                     // off the normal map filter. The input is still the bumps, so the difference
                     // between the first two rows comes from how the mipmaps are averaged.
                     return writeOurs(image, "colour", BlockQuality::kFast, out);
                 }});
    for (const DdsWriterRun& w : list) {
        const std::vector<RgbaImage> levels = writtenLevels(w, dir, bumps, "normal");
        if (levels.size() < 5) {
            std::printf("%-18s (failed)\n", w.name);
            continue;
        }
        std::printf("%-18s %8.2f %8.2f %8.2f %8.2f\n", w.name, meanTilt(bumps, levels[1]),
                    meanTilt(bumps, levels[2]), meanTilt(bumps, levels[3]),
                    meanTilt(bumps, levels[4]));
    }
}

// The tables of textures as an artist judges them.
int runTextureLookBench() {
    const fs::path dir = fs::temp_directory_path() / "vestrel-texture-look-bench";
    // Clears what an earlier run that stopped early may have left, so that no old file is taken
    // for a new result.
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The two probes decide which writers get rows; a missing program leaves out its rows and does
    // not fail the bench.
    runArtistTable(dir, shell("convert -version >/dev/null 2>&1"),
                   shell("command -v nvcompress >/dev/null 2>&1"));
    fs::remove_all(dir);
    return 0;
}

}  // namespace

int runTextureBench() {
    // This works in a directory of its own and comes before the check for ImageMagick below, so
    // its tables are printed even where convert is missing. Its result does not affect the one
    // returned here.
    runTextureLookBench();
    const fs::path dir = fs::temp_directory_path() / "vestrel-texture-bench";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string d = dir.string();
    // The photo-like image: ImageMagick's plasma fractal, fixed seed.
    if (!shell("convert -seed 7 -size 512x512 plasma:fractal -blur 0x1 '" + d + "/photo.png'")) {
        std::printf("texture bench: ImageMagick's convert is needed\n");
        return 1;
    }
    // Both images are 512 x 512, so their rows in the table are comparable.
    RgbaImage photo, flat = flatImage(512);
    if (!decodeImage(readAll(dir / "photo.png"), photo))
        return 1;
    Bytes png;
    encodePng(flat.width, flat.height, flat.pixels, png);
    writeAll(dir / "flat.png", png);

    std::printf("\nDXT1 quality (PSNR of level 0 in dB, our decoder for all)\n");
    const bool nvcompress = shell("command -v nvcompress >/dev/null 2>&1");
    std::printf("%-8s %10s %14s %10s %16s %18s %12s\n", "image", "ours", "ImageMagick", "best",
                "IM cluster fit", "nvcompress -fast", "nvcompress");
    for (const auto& [name, image] : {std::pair{"photo", photo}, std::pair{"flat", flat}}) {
        Bytes fast, best;
        // One level is enough, as only level 0 is compared; the commands below ask the other
        // programs for no mipmaps either.
        encodeDds(image, {DdsLayout::kDxt1, 1, BlockQuality::kFast}, fast);
        const bool haveBest =
            encodeDds(image, {DdsLayout::kDxt1, 1, BlockQuality::kBest}, best).ok();
        const std::string in = d + "/" + name + ".png";
        shell("convert '" + in + "' -define dds:compression=dxt1 -define dds:mipmaps=0 '" + d +
              "/im.dds'");
        shell("convert '" + in + "' -define dds:compression=dxt1 -define dds:cluster-fit=true " +
              "-define dds:mipmaps=0 '" + d + "/imc.dds'");
        // nvcompress where installed (-1: not).
        double nvFast = -1, nvBest = -1;
        // Each pair carries a pointer to the variable that takes its result. Both runs write the
        // same nv.dds, so it is read back before the next run overwrites it. A program that is
        // absent or fails leaves the -1.
        for (auto [options, psnr] : {std::pair{"-fast ", &nvFast}, std::pair{"", &nvBest}}) {
            if (nvcompress && shell(std::string("nvcompress -nocuda -bc1 -nomips ") + options +
                                    "'" + in + "' '" + d + "/nv.dds' >/dev/null 2>&1"))
                *psnr = psnrOf(readAll(dir / "nv.dds"), image);
        }
        // The best column shows -1.00 when the encoder refused that quality, so its empty output
        // is not decoded.
        std::printf("%-8s %10.2f %14.2f %10.2f %16.2f %18.2f %12.2f\n", name, psnrOf(fast, image),
                    psnrOf(readAll(dir / "im.dds"), image), haveBest ? psnrOf(best, image) : -1.0,
                    psnrOf(readAll(dir / "imc.dds"), image), nvFast, nvBest);
    }

    // Encoding speed: 2048 x 2048, DXT1 with its whole chain. The blocks
    // are compressed on every core: the wall time is what a user waits, the
    // process's processor time over all threads is what one core does.
    RgbaImage big = resizeImage(photo, 2048, 2048);
    // Each minimum is kept separately, so the wall time and the processor time may come from
    // different runs.
    double bestTime = 1e300, bestCpu = 1e300;
    for (int run = 0; run < 3; ++run) {
        Bytes dds;
        auto start = std::chrono::steady_clock::now();
        const std::clock_t cpu = std::clock();
        encodeDds(big, {DdsLayout::kDxt1, 0, BlockQuality::kFast}, dds);
        bestCpu = std::min(bestCpu, double(std::clock() - cpu) / CLOCKS_PER_SEC);
        bestTime = std::min(bestTime, seconds(start));
    }
    // 2048 x 2048 is 4,194,304 texels, or 4.194304 megapixels; a best time of 0.1 s would print
    // 41.9. The smaller mipmaps are part of the time but not of the texel count.
    std::printf(
        "\nDXT1 encode with mipmaps, 2048 x 2048: %.1f megapixels/s of level 0 "
        "(%.1f per core, by processor time)\n",
        4.194304 / bestTime, 4.194304 / bestCpu);

    // apply of 500 textures into one archive, next to converting them alone.
    const char* cli = std::getenv("VESTREL_CLI");
    // The apply test needs the path of the built program from the environment. Without it the
    // tables above are already printed, but the bench returns 1.
    if (cli == nullptr) {
        std::printf("apply: VESTREL_CLI names vestrel-cli\n");
        return 1;
    }
    constexpr int kTextures = 500;
    // game holds the archive to be changed and mod the edited PNGs; both are passed to the apply
    // command below.
    fs::create_directories(dir / "game");
    fs::create_directories(dir / "mod/textures");
    demo::StuffWriter archive;
    const RgbaImage small = resizeImage(photo, 128, 128);
    Bytes original;
    encodeDds(small, {DdsLayout::kDxt1, 0, BlockQuality::kFast}, original);
    std::vector<Bytes> pngs;
    for (int i = 0; i < kTextures; ++i) {
        // The name inside the archive uses a backslash, while the PNG lies under mod/textures on
        // disk. The shared number ties an edited picture to its entry: t7.png belongs to
        // textures\t7.dds.
        const std::string name = "textures\\t" + std::to_string(i) + ".dds";
        archive.add(name, original);
        RgbaImage edited = small;
        // Flips bits of the red channel by the low byte of i, so neighbouring textures have
        // different content. Number 0 stays as it was, and the pattern repeats from 256.
        for (std::size_t k = 0; k < edited.pixels.size(); k += 4)
            edited.pixels[k] ^= std::uint8_t(i);
        encodePng(edited.width, edited.height, edited.pixels, png);
        writeAll(dir / "mod/textures" / ("t" + std::to_string(i) + ".png"), png);
    }
    // Written only after all entries are added, and before the clock starts.
    writeAll(dir / "game/Data1.stuff", archive.bytes());
    auto start = std::chrono::steady_clock::now();
    // The same format and size as the originals in the archive, so converting alone involves no
    // resizing.
    TextureTarget target{DdsLayout::kDxt1, 128, 128, 0, {}};
    // This is the yardstick: reading, decoding and compressing each PNG, one after the other in
    // this process. The results are thrown away and nothing is written to disk.
    for (int i = 0; i < kTextures; ++i) {
        ConvertedTexture t;
        convertImage(readAll(dir / "mod/textures" / ("t" + std::to_string(i) + ".png")), target,
                     false, BlockQuality::kFast, t);
    }
    const double alone = seconds(start);
    start = std::chrono::steady_clock::now();
    // The time covers the whole process, from its start to its exit, so it includes the archive
    // work on top of the conversions.
    const bool applied = shell(std::string("'") + cli + "' apply '" + d + "/game' '" + d +
                               "/mod' --no-backup >/dev/null 2>&1");
    const double apply = seconds(start);
    // A ratio of 1.50x means apply took half as long again as the conversions, for instance 3 s
    // against 2 s. A failed apply still prints its line, marked as failed, and makes the result 1.
    std::printf(
        "apply of %d textures (128 x 128, DXT1) into one archive: %.2f s, converting them "
        "alone %.2f s: %.2fx%s\n",
        kTextures, apply, alone, apply / alone, applied ? "" : " (apply FAILED)");
    fs::remove_all(dir);
    return applied ? 0 : 1;
}

}  // namespace vestrel::bench
