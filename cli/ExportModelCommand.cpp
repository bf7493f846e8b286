/*
 * Converts one model to the format that the ending of OUT names, and writes it with its textures.
 * readRequest checks the command line and fills an ExportRequest; exportModel then loads the model
 * from disk or from the game's archives, makes a texture slot for each surface, fills slots from
 * the --texture names and runs the export. The archives stay open until the export is done, since
 * the slots refer to their entries by index.
 */
#include <cstdio>

#include "cli/Arguments.h"
#include "cli/Commands.h"
#include "cli/ConvertCommands.h"
#include "cli/GameFolder.h"
#include "export/ExportCommand.h"
#include "model/TextureSlots.h"
#include "model/TriModel.h"
#include "util/TextFormat.h"

namespace vestrel::cli {

namespace {

struct ExportRequest {
    std::string model;
    ExportTarget target;
    const ExportFormat* format = nullptr;
    float scale = 1.0f;
    std::string gameDir;  // empty: MODEL is a file on disk
    CodePage names = kDefaultCodePage;
    std::vector<std::string> textures;
};

// Fills the request from the command line; the reason when it is wrong.
std::optional<std::string> readRequest(const Arguments& parsed, ExportRequest& request) {
    if (parsed.positional.size() != 2)
        return "export takes MODEL and OUT";
    request.model = parsed.positional[0];
    const std::string& out = parsed.positional[1];
    std::string title = fileNameOf(out);
    request.format = exportFormatOfFile(title);
    if (!request.format)
        return "OUT must end in .obj, .x, .3ds, .glb or .gltf: " + out;
    // Needs the format, so it comes after the check of the ending.
    request.target = splitExportPath(out, title, *request.format);
    // An OUT without a folder, such as ship.obj, goes into the current one.
    if (request.target.folder.empty())
        request.target.folder = "./";
    if (parsed.has("--scale") && !parseDecimal(parsed.value("--scale"), request.scale)) {
        return "--scale needs a decimal number, not " + parsed.value("--scale");
    }
    request.gameDir = parsed.value("--game");
    request.names = parsed.names;
    // An empty gameDir stands for a MODEL on disk, so an empty --game has to be refused here, or
    // it would pass for no --game at all.
    if (parsed.has("--game") && request.gameDir.empty())
        return "--game needs a folder";
    // at() throws when the option is missing, hence the test. The names keep the order of the
    // vector when fillSlots adds them.
    if (parsed.has("--texture"))
        request.textures = parsed.options.at("--texture");
    return std::nullopt;
}

// The slots as the window would hold them: a name that is an archive entry
// carries its entry (and is copied), any other name is only written.
bool fillSlots(const ExportRequest& request, const ArchiveSet& archives, TextureSlots& slots) {
    for (const std::string& name : request.textures) {
        // -1 marks a name without an entry. Without --game each name gets it and no warning
        // follows, as there are no archives to look in.
        std::int32_t index = request.gameDir.empty() ? -1 : findEntryPath(archives, name);
        if (index < 0 && !name.empty() && !request.gameDir.empty())
            report(name + ": warning: " + missingTextureNote());
        bool added = index < 0 ? slots.addTexture(name, -1)
                               : slots.addTexture(fileNameOf(archives.entries()[index].path), index,
                                                  archives.entries()[index].path);
        // The limit is the number of surfaces: for a model with two, a third --texture name fails
        // here, before the export has written anything.
        if (!added) {
            report(formatC("too many textures: the model has %zu surfaces", slots.slotCount()));
            return false;
        }
    }
    return true;
}

int exportModel(const ExportRequest& request) {
    ArchiveSet archives;
    std::size_t damaged = 0;
    if (!request.gameDir.empty() &&
        !openGameFolder(request.gameDir, request.names, archives, damaged)) {
        return kExitFailed;
    }
    TriModel model;
    if (!loadModelArgument(request.model, !request.gameDir.empty(), archives, model)) {
        std::fputs("Model not loaded\n", stderr);
        return kExitFailed;
    }
    TextureSlots slots;
    // Has to come before fillSlots, which adds to the slots made here.
    slots.resetSlots(model.surfaceCount());
    if (!fillSlots(request, archives, slots))
        return kExitFailed;
    // Qualified to keep the exporter apart from the command runExport in this namespace.
    std::vector<std::string> failures =
        vestrel::runExport(model, *request.format, request.scale, request.target.name,
                           request.target.folder, slots, archives);
    for (const std::string& failure : failures) report(failure);
    if (!failures.empty())
        return kExitFailed;
    std::fprintf(stderr, "%s\n", completionMessage(*request.format).c_str());
    return kExitOk;
}

}  // namespace

int runExport(const Arguments& parsed, const char* usage) {
    ExportRequest request;
    if (auto error = readRequest(parsed, request))
        return usageError(*error, usage);
    return exportModel(request);
}

}  // namespace vestrel::cli
