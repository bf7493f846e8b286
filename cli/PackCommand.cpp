/*
 * Packs a folder into one archive in stages, each of which returns early when it fails. A wrong
 * command line ends in usageError, while a failed plan or write is reported and gives kExitFailed.
 * The plan that planPack fills drives the rest: its skipped names are reported, its items go to
 * writeArchive, and the same items give the closing totals.
 */
#include <cstdio>
#include <filesystem>

#include "change/Packing.h"
#include "cli/Arguments.h"
#include "cli/Commands.h"
#include "cli/GameFolder.h"
#include "cli/ModdingCommands.h"
#include "cli/ProgressBar.h"
#include "util/Platform.h"
#include "util/ReplacingFile.h"
#include "util/TextFormat.h"

namespace vestrel::cli {

std::optional<char> separatorOption(const Arguments& parsed, std::string& error) {
    const std::string value = parsed.value("--separator", "\\");
    if (value == "\\" || value == "/")
        return value[0];
    error = "--separator takes / or \\";
    return std::nullopt;
}

int runPack(const Arguments& parsed, const char* usage) {
    if (parsed.positional.size() != 2)
        return usageError("pack needs FOLDER and OUT", usage);
    std::string error;
    std::optional<char> separator = separatorOption(parsed, error);
    if (!separator)
        return usageError(error, usage);
    const std::string& folder = parsed.positional[0];
    const std::string& out = parsed.positional[1];

    PackPlan plan;
    if (Status s = planPack(folder, out, *separator, parsed.names, plan); !s) {
        report(cliText(s));
        return kExitFailed;
    }
    // Files left out are only reported; they do not change the exit status.
    for (const std::string& skipped : plan.skipped) report("left out " + skipped);

    // The temporary files of packs that were killed part-way.
    if (std::size_t n = clearLeftovers(folderOf(out)); n != 0)
        report("removed " + std::to_string(n) + " temporary file(s) left by an interrupted change");

    // With ec the check does not throw; when it fails, exists gives false and kReplace is chosen.
    std::error_code ec;
    // Replacing an archive that exists is flushed to disk first, so a crash
    // never leaves a short one in its place.
    const ArchiveCommit commit = std::filesystem::exists(platform::fsPath(out), ec)
                                     ? ArchiveCommit::kDurable
                                     : ArchiveCommit::kReplace;
    ProgressBar progress;
    Status s = writeArchive(plan.items, out, commit,
                            [&progress](std::size_t i, std::size_t n, const std::string& name) {
                                progress.show(i, n, name);
                            });
    // Done before the status is tested, so that the failure report and the summary both start on a
    // clean line.
    progress.clear();
    if (!s) {
        report(cliText(s));
        return kExitFailed;
    }
    // Adds up the sizes of the packed items, which is not the length of the archive itself.
    std::uint64_t bytes = 0;
    for (const ArchiveItem& item : plan.items) bytes += item.size;
    std::fprintf(stderr, "packed %zu files, %llu bytes, into %s\n", plan.items.size(),
                 static_cast<unsigned long long>(bytes), out.c_str());
    return kExitOk;
}

}  // namespace vestrel::cli
