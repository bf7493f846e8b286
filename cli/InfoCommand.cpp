/*
 * Prints the figures of one model, as text or as one JSON line. loadModel reads them from a file
 * on disk or, with --game, from an entry in the game's archives, and either printer then works
 * from the same TriModel.
 */
#include <cstdio>

#include "cli/Arguments.h"
#include "cli/Commands.h"
#include "cli/GameFolder.h"
#include "cli/JsonOutput.h"
#include "model/TriModel.h"
#include "util/TextFormat.h"

namespace vestrel::cli {

namespace {

// The figures as the window's information panel shows them. Integers of the
// panel are printed as signed 32-bit numbers, as the panel does.
void printFigures(const TriModel& model) {
    const TriHeader& h = model.header;
    // Each float is copied out of the packed header before it is used: a
    // pointer into it could be misaligned.
    const auto box = [](float x, float y, float z) {
        return formatC("{%1.2f; %1.2f; %1.2f}", double(x), double(y), double(z));
    };
    // The first surface speaks for the whole model; a model without surfaces shows 0.
    std::int32_t type = model.surfaces.empty() ? 0 : std::int32_t(model.surfaces[0].primitiveType);
    std::printf("version: %s\n", formatC("%i.%i", h.versionMajor, h.versionMinor).c_str());
    // The cast follows the panel: a stored count of 3000000000 is shown as -1294967296. The JSON
    // form gives it unsigned.
    std::printf("vertices: %i\n", std::int32_t(h.vertexCount));
    std::printf("vertex size: %i\n", std::int32_t(h.vertexSize));
    std::printf("surfaces: %i\n", std::int32_t(h.surfaceCount));
    std::printf("type: %i\n", type);
    std::printf("min: %s\n", box(h.boundsMin[0], h.boundsMin[1], h.boundsMin[2]).c_str());
    std::printf("max: %s\n", box(h.boundsMax[0], h.boundsMax[1], h.boundsMax[2]).c_str());
    std::printf("triangles: %u\n", model.triangleTotal);
}

// Differs from the text form in its numbers: counts stay unsigned, and the bounds are written as
// numbers in arrays, not rounded to two decimals.
void printFiguresJson(const std::string& path, const TriModel& model) {
    const TriHeader& h = model.header;
    const auto box = [](float x, float y, float z) { return nlohmann::json::array({x, y, z}); };
    printJsonLine({
        {"path", path},
        {"version", formatC("%i.%i", h.versionMajor, h.versionMinor)},
        {"vertices", std::uint32_t(h.vertexCount)},
        {"vertex_size", std::uint32_t(h.vertexSize)},
        {"surfaces", std::uint32_t(h.surfaceCount)},
        {"type", model.surfaces.empty() ? 0u : std::uint32_t(model.surfaces[0].primitiveType)},
        {"min", box(h.boundsMin[0], h.boundsMin[1], h.boundsMin[2])},
        {"max", box(h.boundsMax[0], h.boundsMax[1], h.boundsMax[2])},
        {"triangles", model.triangleTotal},
    });
}

// Loads the model named by the arguments; false after reporting why not.
bool loadModel(const Arguments& parsed, TriModel& model) {
    // The same argument is a path on disk without --game and a path inside the archives with it.
    const std::string& path = parsed.positional[0];
    if (!parsed.has("--game"))
        return reportLoad(path, model.readFigures(path));
    ArchiveSet archives;
    std::size_t damaged = 0;
    // The damaged count is not looked at: those archives have been named on stderr, and the model
    // may well be in one that is whole.
    if (!openGameFolder(parsed.value("--game"), parsed.names, archives, damaged))
        return false;
    std::int32_t index = findEntryPath(archives, path);
    if (index < 0) {
        report(path + ": no such file in the game's archives");
        return false;
    }
    // The archive set lives only until this function returns, so the figures are read here while
    // it is open.
    return reportLoad(path, model.readEntryFigures(archives.entries()[index]));
}

}  // namespace

int runInfo(const Arguments& parsed, const char* usage) {
    if (parsed.positional.size() != 1) {
        return usageError(
            parsed.has("--game") ? "info takes one ENTRYPATH" : "info takes one MODEL", usage);
    }
    TriModel model;
    if (!loadModel(parsed, model)) {
        // Follows the reason loadModel has already printed, whichever way the loading failed.
        std::fputs("Model not loaded\n", stderr);
        return kExitFailed;
    }
    if (parsed.has("--json"))
        printFiguresJson(parsed.positional[0], model);
    else
        printFigures(model);
    return kExitOk;
}

}  // namespace vestrel::cli
