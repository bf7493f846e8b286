#include <cstdio>
#include <filesystem>
#include <thread>

#include "cli/Arguments.h"
#include "cli/BatchOutput.h"
#include "cli/Commands.h"
#include "cli/ConvertCommands.h"
#include "cli/GameFolder.h"
#include "cli/ProgressBar.h"
#include "export/BatchExport.h"
#include "util/TextFormat.h"

namespace vestrel::cli {

namespace {

constexpr const char* kExportAllUsage =
    "usage: vestrel-cli export-all GAMEDIR DEST --format obj|x|3ds|glb [--scale S] [--jobs N]\n"
    "                                [--json]\n"
    "\n"
    "Writes every .tri model of the .stuff archives in GAMEDIR under the folder\n"
    "DEST (created when missing), in the archives' folders.\n"
    "  --format F  obj (with a .mtl beside each), x, 3ds or glb (glTF binary)\n"
    "  --scale S   multiplies every position by the decimal number S (default 1)\n"
    "  --jobs N    models written at the same time (default: one per core)\n"
    "  --json      one JSON object per model and line (path, output, ok, and\n"
    "              error when it failed), then a summary object\n"
    "A model that fails is named with its reason and the others go on; the exit\n"
    "status is 1 when any failed.\n";

struct Request {
    std::string gameDir;
    std::string destination;
    const ExportFormat* format = nullptr;
    float scale = 1.0f;
    unsigned jobs = 1;
};

std::optional<std::string> readRequest(const Arguments& parsed, Request& request) {
    if (parsed.positional.size() != 2)
        return "export-all takes GAMEDIR and DEST";
    request.gameDir = parsed.positional[0];
    request.destination = parsed.positional[1];
    request.format = exportFormatNamed(parsed.value("--format"));
    if (!request.format || !request.format->batch)
        return "--format must be obj, x, 3ds or glb";
    if (parsed.has("--scale") && !parseDecimal(parsed.value("--scale"), request.scale))
        return "--scale needs a decimal number, not " + parsed.value("--scale");
    request.jobs = std::max(1u, std::thread::hardware_concurrency());
    if (parsed.has("--jobs") && !parseJobs(parsed.value("--jobs"), request.jobs))
        return "--jobs needs a whole number of 1 or more, not " + parsed.value("--jobs");
    return std::nullopt;
}

}  // namespace

int runExportAll(const std::vector<std::string>& args) {
    Arguments parsed;
    const std::vector<OptionSpec> options = {
        {"--format", false}, {"--scale", false}, {"--jobs", false}, {"--json", false, true}};
    if (auto status = parseCommand(args, options, kExportAllUsage, parsed))
        return *status;
    Request request;
    if (auto error = readRequest(parsed, request))
        return usageError(*error, kExportAllUsage);

    ArchiveSet archives;
    std::size_t damaged = 0;
    if (!openGameFolder(request.gameDir, archives, damaged) ||
        !prepareDestination(request.destination))
        return kExitFailed;
    const BatchPlan plan = planBatch(archives, *request.format);
    ProgressBar bar;
    auto progress = [&bar](std::size_t done, std::size_t total, const std::string& path) {
        bar.show(done - 1, total, path);
    };
    const BatchReport result = runBatch(archives, plan, *request.format, request.scale,
                                        request.destination, request.jobs, progress);
    bar.clear();
    if (parsed.has("--json"))
        return reportBatchJson(plan, result, damaged, request.destination,
                               request.format->extension);
    return reportBatch(plan, result, damaged,
                       formatC("exported %zu of %zu models as %s", result.written,
                               plan.models.size(), std::string(request.format->word).c_str()));
}

}  // namespace vestrel::cli
