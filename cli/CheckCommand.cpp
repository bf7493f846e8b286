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

// Runs the check command on one game folder: it reads the arguments, opens the folder's archives,
// has checkArchives read them with the chosen number of jobs, and prints each problem and then a
// summary, as text or as JSON lines. Wrong arguments end in usageError before any archive is
// opened; a refused folder, a problem found or a failed flush gives kExitFailed.
int runCheck(const Arguments& parsed, const char* usage) {
    if (parsed.positional.size() != 1)
        return usageError("check takes one GAMEDIR", usage);
    // hardware_concurrency may give 0 when the number is unknown; max keeps at least one job.
    unsigned jobs = std::max(1u, std::thread::hardware_concurrency());
    if (parsed.has("--jobs") && !parseJobs(parsed.value("--jobs"), jobs))
        return usageError("--jobs needs a whole number of 1 or more, not " + parsed.value("--jobs"),
                          usage);
    const std::string& gameDir = parsed.positional[0];
    if (!checkGameFolder(gameDir))
        return kExitFailed;
    ArchiveSet archives;
    // Set before openFolder, so the code page is in place when names are read.
    archives.setNameCodePage(parsed.names);
    archives.openFolder(gameDir);
    reportRecovery(archives.recoveryNotes());

    const CheckReport result = checkArchives(archives, jobs);
    const bool json = parsed.has("--json");
    for (const CheckProblem& p : result.problems) {
        if (json) {
            nlohmann::json o = {{"archive", p.archive}, {"problem", p.reason}};
            // A negative entry marks a problem without a file inside the archive; 0 is a valid
            // entry.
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
    // Output is buffered, so a full disk may show only here.
    if (std::fflush(stdout) != 0) {
        report("cannot write the report");
        return kExitFailed;
    }
    return result.ok() ? kExitOk : kExitFailed;
}

}  // namespace vestrel::cli
