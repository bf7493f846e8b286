// render and render-all: models drawn as the preview shows them, into PNG
// files, with no display.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <thread>

#include "cli/Arguments.h"
#include "cli/BatchOutput.h"
#include "cli/Commands.h"
#include "cli/GameFolder.h"
#include "cli/ProgressBar.h"
#include "export/BatchExport.h"
#include "image/PngEncoder.h"
#include "render/PictureRenderer.h"
#include "util/TextFormat.h"

namespace vestrel::cli {

namespace {

// Pi / 180, so 90 degrees become about 1.5708.
constexpr float kRadiansPerDegree = 0.017453292f;

// "WxH", or "N" for N x N; each side 1 to kMaxPictureSide.
bool parseSize(const std::string& text, std::uint32_t& width, std::uint32_t& height) {
    // Reads one whole number that must fill its range: the ptr test refuses trailing text such as
    // "640px", and an empty side fails in from_chars.
    auto side = [](const char* from, const char* to, std::uint32_t& out) {
        auto [ptr, ec] = std::from_chars(from, to, out);
        return ec == std::errc() && ptr == to && out >= 1 && out <= kMaxPictureSide;
    };
    const char* begin = text.data();
    const char* end = begin + text.size();
    // "640x480" is split at index 3 into "640" and "480". Only the first x splits, so "1x2x3"
    // leaves "2x3" as the height, which side refuses.
    const std::size_t x = text.find('x');
    // A single number is read twice, once for each side.
    if (x == std::string::npos)
        return side(begin, end, width) && side(begin, end, height);
    return side(begin, begin + x, width) && side(begin + x + 1, end, height);
}

// The picture options common to render and render-all; the reason when wrong.
std::optional<std::string> readPictureOptions(const Arguments& parsed, PictureOptions& options) {
    if (parsed.has("--size") && !parseSize(parsed.value("--size"), options.width, options.height))
        return "--size needs WxH or N, each from 1 to " + std::to_string(kMaxPictureSide) +
               ", not " + parsed.value("--size");
    // Each angle option in degrees, stored in radians.
    const std::pair<const char*, float*> angles[] = {
        {"--yaw", &options.yaw}, {"--pitch", &options.pitch}, {"--light", &options.lightAngle}};
    for (const auto& [name, radians] : angles) {
        // An angle that is not given keeps the default from PictureOptions.
        if (!parsed.has(name))
            continue;
        float degrees = 0;
        if (!parseDecimal(parsed.value(name), degrees))
            return std::string(name) + " needs a decimal number of degrees, not " +
                   parsed.value(name);
        *radians = degrees * kRadiansPerDegree;
    }
    options.wireframe = parsed.has("--wire");
    options.transparent = parsed.has("--transparent");
    return std::nullopt;
}

// Draws, encodes and writes under one status: the first step that fails skips the others and its
// status is returned, so the file is written only when the picture and its encoding are complete.
Status renderToPng(PictureRenderer& renderer, const TriModel& model,
                   const std::vector<ByteSpan>& textures, const PictureOptions& options,
                   const std::string& path) {
    Picture picture;
    Status s = renderer.render(model, textures, options, picture);
    std::vector<std::uint8_t> png;
    if (s)
        s = encodePng(picture.width, picture.height, picture.rgba, png);
    if (s)
        s = writeBytes(path, png);
    return s;
}

// Each --texture NAME as .dds bytes, held in held; false after reporting.
bool readTextures(const Arguments& parsed, const ArchiveSet& archives, bool fromArchives,
                  std::vector<std::vector<std::uint8_t>>& held, std::vector<ByteSpan>& textures) {
    if (!parsed.has("--texture"))
        return true;
    // Looked up only after the test above, since at throws when the key is missing.
    const std::vector<std::string>& names = parsed.options.at("--texture");
    // One slot for each name, so that held[i] belongs to names[i]; the slot stays empty when the
    // archives supply the texture. The views put in textures refer either to these slots or to the
    // archives, so the caller must keep both alive while it uses them.
    held.resize(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The archives come first and the disk second. Without a game folder the index is -1,
        // which leads straight to the disk.
        std::int32_t index = fromArchives ? findEntryPath(archives, names[i]) : -1;
        if (index >= 0) {
            textures.push_back(ArchiveSet::entryBytes(archives.entries()[std::size_t(index)]));
        } else if (readWholeFile(names[i], held[i])) {
            textures.push_back(held[i]);
        } else {
            report(names[i] + ": no such texture" +
                   (fromArchives ? " in the game's archives or on disk" : ""));
            return false;
        }
    }
    return true;
}

// Reports why the renderer did not open, so that the callers only have to return their exit
// status.
bool openRenderer(PictureRenderer& renderer) {
    std::string why;
    if (renderer.open(why))
        return true;
    report("cannot render: " + why);
    return false;
}

}  // namespace

int runRender(const Arguments& parsed, const char* usage) {
    if (parsed.positional.size() != 2)
        return usageError("render takes MODEL and OUT.png", usage);
    // An empty folder is a usage mistake here, since fromArchives below asks only whether the
    // option is present.
    if (parsed.has("--game") && parsed.value("--game").empty())
        return usageError("--game needs a folder", usage);
    PictureOptions options;
    if (auto error = readPictureOptions(parsed, options))
        return usageError(*error, usage);

    const bool fromArchives = parsed.has("--game");
    // Stays empty without --game; it is still passed on, together with fromArchives, which tells
    // the readers whether to search it.
    ArchiveSet archives;
    std::size_t damaged = 0;
    if (fromArchives && !openGameFolder(parsed.value("--game"), parsed.names, archives, damaged))
        return kExitFailed;
    TriModel model;
    if (!loadModelArgument(parsed.positional[0], fromArchives, archives, model)) {
        std::fputs("Model not loaded\n", stderr);
        return kExitFailed;
    }
    // Both live until the end of the function, as the render call reads the textures through views
    // of held.
    std::vector<std::vector<std::uint8_t>> held;
    std::vector<ByteSpan> textures;
    if (!readTextures(parsed, archives, fromArchives, held, textures))
        return kExitFailed;
    // Fewer textures than surfaces are accepted; only a surplus is an error.
    if (textures.size() > model.surfaceCount()) {
        report(formatC("too many textures: the model has %zu surfaces",
                       std::size_t(model.surfaceCount())));
        return kExitFailed;
    }
    // Opened after the model and textures have been read, so mistakes in those are reported even
    // where rendering is impossible.
    PictureRenderer renderer;
    if (!openRenderer(renderer))
        return kExitFailed;
    if (Status s = renderToPng(renderer, model, textures, options, parsed.positional[1]); !s) {
        report(parsed.positional[0] + ": not rendered: " + cliText(s));
        return kExitFailed;
    }
    return kExitOk;
}

int runRenderAll(const Arguments& parsed, const char* usage) {
    if (parsed.positional.size() != 2)
        return usageError("render-all takes GAMEDIR and DEST", usage);
    PictureOptions options;
    if (auto error = readPictureOptions(parsed, options))
        return usageError(*error, usage);
    // hardware_concurrency may return 0 when the count is unknown, so at least one job is used.
    // --jobs replaces the value.
    unsigned jobs = std::max(1u, std::thread::hardware_concurrency());
    if (parsed.has("--jobs") && !parseJobs(parsed.value("--jobs"), jobs))
        return usageError("--jobs needs a whole number of 1 or more, not " + parsed.value("--jobs"),
                          usage);

    std::string destination = parsed.positional[1];
    ArchiveSet archives;
    std::size_t damaged = 0;
    if (!openGameFolder(parsed.positional[0], parsed.names, archives, damaged) ||
        !prepareDestination(destination))
        return kExitFailed;
    {
        // Said once here rather than once per model.
        PictureRenderer probe;
        // A failure ends the command before any model is tried. The enclosing block destroys the
        // probe before the batch opens its own renderers.
        if (!openRenderer(probe))
            return kExitFailed;
    }
    const BatchPlan plan = planBatch(archives, ".png");
    // Each call makes a writer with a renderer of its own, so that writers share nothing but the
    // options, which they only read. The shared_ptr lets the returned lambda be copied and keeps
    // the renderer alive as long as a copy exists. The options are held by reference, so no writer
    // may outlive this function.
    auto makeWriter = [&options]() -> BatchWriter {
        auto renderer = std::make_shared<PictureRenderer>();
        std::string why;
        // A failed open is kept rather than reported: the writer then returns it as the failure of
        // every model it is given.
        const bool open = renderer->open(why);
        return [renderer, open, why, &options](const TriModel& model, const std::string& name,
                                               const std::string& folder) {
            if (!open)
                return Status::failure("cannot render: " + why);
            // No textures are passed, and folder and name are joined as they are, so folder has to
            // end with its own separator.
            return renderToPng(*renderer, model, {}, options, folder + name + ".png");
        };
    };
    ProgressBar bar;
    auto progress = [&bar](std::size_t done, std::size_t total, const std::string& path) {
        // done counts from 1 and the bar's index from 0: the first of 8 files calls show with 0,
        // which prints "1/8". A done of 0 would wrap around to a huge index.
        bar.show(done - 1, total, path);
    };
    const BatchReport result = runBatch(archives, plan, makeWriter, destination, jobs, progress);
    bar.clear();
    // The JSON report takes the place of the text one, and either of them supplies the exit
    // status.
    if (parsed.has("--json"))
        return reportBatchJson(plan, result, damaged, destination, ".png");
    return reportBatch(
        plan, result, damaged,
        formatC("rendered %zu of %zu models as PNG", result.written, plan.models.size()));
}

}  // namespace vestrel::cli
