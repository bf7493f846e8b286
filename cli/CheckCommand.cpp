// check: is every file of a game folder readable?
#include <cstdio>
#include <thread>

#include "model/ArchiveCheck.h"
#include "cli/Arguments.h"
#include "cli/BatchOutput.h"
#include "cli/Commands.h"
#include "cli/GameFolder.h"
#include "cli/JsonOutput.h"

namespace vestrel::cli {

namespace {

constexpr const char* kCheckUsage =
    "usage: vestrel-cli check GAMEDIR [--json] [--jobs N]\n"
    "\n"
    "Reads every .stuff archive of GAMEDIR and every file in it through its\n"
    "reader: the archive's directory, the contents of each file, .tri models\n"
    "through the model loader and .dds textures through the texture reader,\n"
    "every mipmap level they declare included.\n"
    "Prints one line per problem (ARCHIVE: reason, or ARCHIVE: PATH: reason),\n"
    "then a summary line. Exits with 1 when anything is wrong.\n"
    "  --json    one JSON object per line: each problem, then the summary\n"
    "  --jobs N  files read at the same time (default: one per core)\n";

}  // namespace

int runCheck(const std::vector<std::string>& args) {
    Arguments parsed;
    if (auto status =
            parseCommand(args, {{"--json", false, true}, {"--jobs", false}}, kCheckUsage, parsed))
        return *status;
    if (parsed.positional.size() != 1)
        return usageError("check takes one GAMEDIR", kCheckUsage);
    unsigned jobs = std::max(1u, std::thread::hardware_concurrency());
    if (parsed.has("--jobs") && !parseJobs(parsed.value("--jobs"), jobs))
        return usageError("--jobs needs a whole number of 1 or more, not " + parsed.value("--jobs"),
                          kCheckUsage);
    const std::string& gameDir = parsed.positional[0];
    if (!checkGameFolder(gameDir))
        return kExitFailed;
    ArchiveSet archives;
    archives.setNameCodePage(nameCodePage());
    archives.openFolder(gameDir);
    reportRecovery(archives.recoveryNotes());

    const CheckReport result = checkArchives(archives, jobs);
    const bool json = parsed.has("--json");
    for (const CheckProblem& p : result.problems) {
        if (json) {
            nlohmann::json o = {{"archive", p.archive}, {"problem", p.reason}};
            if (p.entry >= 0) {
                o["path"] = p.path;
                o["entry"] = p.entry;
            }
            printJsonLine(o);
        } else if (p.entry >= 0) {
            std::printf("%s: %s: %s\n", p.archive.c_str(), p.path.c_str(), p.reason.c_str());
        } else {
            std::printf("%s: %s\n", p.archive.c_str(), p.reason.c_str());
        }
    }
    if (json) {
        printJsonLine({{"summary",
                        {{"archives", result.archives},
                         {"entries", result.entries},
                         {"problems", result.problems.size()}}}});
    } else {
        std::printf(
            "checked %s, %s: %s\n", counted(result.archives, "archive").c_str(),
            counted(result.entries, "file").c_str(),
            result.ok() ? "all readable" : counted(result.problems.size(), "problem").c_str());
    }
    if (std::fflush(stdout) != 0) {
        report("cannot write the report");
        return kExitFailed;
    }
    return result.ok() ? kExitOk : kExitFailed;
}

}  // namespace vestrel::cli
