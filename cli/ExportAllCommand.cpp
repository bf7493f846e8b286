/*
 * Exports the models in a game folder's archives in one run. runExportAll turns the arguments into
 * a Request, opens the folder, lets planBatch settle what to export and hands that plan to
 * runBatch, which writes under the destination. The plan, the result and the count of damaged
 * archives then go together to the text or the JSON report, whose return value is the exit status.
 */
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

struct Request {
    std::string gameDir;
    std::string destination;
    CodePage names = kDefaultCodePage;
    const ExportFormat* format = nullptr;
    float scale = 1.0f;
    unsigned jobs = 1;
};

// Gives nullopt when all is well. With a reason the request is filled only up to the error and
// must not be used.
std::optional<std::string> readRequest(const Arguments& parsed, Request& request) {
    if (parsed.positional.size() != 2)
        return "export-all takes GAMEDIR and DEST";
    request.gameDir = parsed.positional[0];
    request.destination = parsed.positional[1];
    request.names = parsed.names;
    request.format = exportFormatNamed(parsed.value("--format"));
    // A format can be known and still not have batch set; both cases get the same message.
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

int runExportAll(const Arguments& parsed, const char* usage) {
    Request request;
    if (auto error = readRequest(parsed, request))
        return usageError(*error, usage);

    ArchiveSet archives;
    std::size_t damaged = 0;
    // In this order a game folder that does not open leaves DEST untouched.
    if (!openGameFolder(request.gameDir, request.names, archives, damaged) ||
        !prepareDestination(request.destination))
        return kExitFailed;
    const BatchPlan plan = planBatch(archives, *request.format);
    ProgressBar bar;
    auto progress = [&bar](std::size_t done, std::size_t total, const std::string& path) {
        // done includes the model at hand, while the bar is given those before it: the third of 10
        // calls show(2, 10, path). It has to be 1 or more, as 0 - 1 would wrap round.
        bar.show(done - 1, total, path);
    };
    const BatchReport result = runBatch(archives, plan, *request.format, request.scale,
                                        request.destination, request.jobs, progress);
    // Cleared first, so that the report does not run into the bar.
    bar.clear();
    if (parsed.has("--json"))
        return reportBatchJson(plan, result, damaged, request.destination,
                               request.format->extension);
    return reportBatch(plan, result, damaged,
                       formatC("exported %zu of %zu models as %s", result.written,
                               plan.models.size(), std::string(request.format->word).c_str()));
}

}  // namespace vestrel::cli
