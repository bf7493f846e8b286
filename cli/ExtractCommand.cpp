/*
 * Copies files out of the game's archives: everything when only GAMEDIR and DEST are given, else
 * each file or folder named after them. runExtract opens the archives, builds the tree over them
 * and passes one Job through the run. The extracting functions write the files, have addConverted
 * make the PNGs and WAVs asked for, and collect failures in the job's totals instead of stopping
 * at the first. finish then reports these and turns them into the exit status.
 */
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "archive/ArchiveTree.h"
#include "archive/Extraction.h"
#include "cli/Arguments.h"
#include "cli/Commands.h"
#include "cli/ConvertCommands.h"
#include "cli/GameFolder.h"
#include "cli/ProgressBar.h"
#include "util/TextFormat.h"

namespace vestrel::cli {

namespace {

struct Totals {
    std::size_t files = 0;
    std::uint64_t bytes = 0;
    // Failed extractions, failed conversions and names not found all end up here and are reported
    // together by finish.
    std::vector<ExtractionFailure> failures;
};

// archives and tree are references, so runExtract has to keep both alive for as long as the job is
// in use.
struct Job {
    const ArchiveSet& archives;
    const ArchiveTree& tree;
    std::string destination;
    Totals totals;
    ProgressBar progress;
    bool ddsToPng = false;
    bool audioToWav = false;
};

// The PNGs and WAVs asked for beside the files just extracted.
void addConverted(Job& job, const std::vector<std::uint32_t>& entries, const std::string& basePath,
                  const std::vector<ExtractionFailure>& failed) {
    // Runs after the extraction, because files in failed were not written and are to be left
    // alone. Failures of the PNG step are not passed on to the WAV step.
    std::vector<ExtractionFailure> failures;
    if (job.ddsToPng)
        failures = writePngsBeside(job.archives, entries, job.destination, basePath, failed);
    if (job.audioToWav) {
        for (auto& failure :
             writeWavsBeside(job.archives, entries, job.destination, basePath, failed))
            failures.push_back(std::move(failure));
    }
    for (auto& failure : failures) job.totals.failures.push_back(std::move(failure));
}

void extractOne(Job& job, std::uint32_t index, bool keepFolders) {
    const ArchiveEntry& entry = job.archives.entries()[index];
    job.progress.show(0, 1, entry.path);
    Status status = extractEntry(entry, job.destination, "", keepFolders);
    ++job.totals.files;
    if (status) {
        job.totals.bytes += entry.size;
    } else {
        job.totals.failures.push_back({entry.path, cliText(status)});
    }
    // The part of the path that the conversion has to cut to find the file where extraction put
    // it. Without folders, models/ships/hull.dds gives models/ships/; a path without a '/' gives
    // an empty base, as npos + 1 wraps to 0.
    const std::string base = keepFolders ? "" : entry.path.substr(0, entry.path.rfind('/') + 1);
    // The reason can stay empty: the failure is already in the totals with its text, and here the
    // path only marks the entry as one to leave alone.
    addConverted(job, {index}, base,
                 status ? std::vector<ExtractionFailure>{}
                        : std::vector<ExtractionFailure>{{entry.path, ""}});
}

void extractTreeFolder(Job& job, TreeItem folder) {
    auto progress = [&job](std::size_t i, std::size_t n, const std::string& path) {
        job.progress.show(i, n, path);
    };
    ExtractionReport report =
        extractFolder(job.archives, job.tree, folder, job.destination, progress);
    job.totals.files += report.files;
    job.totals.bytes += report.bytes;
    // The list of entries is gathered for the conversions alone; extractFolder works from the tree
    // itself.
    if (job.ddsToPng || job.audioToWav) {
        std::vector<std::uint32_t> entries;
        gatherEntries(job.tree, job.tree.firstChild(folder), entries);
        addConverted(job, entries, basePathOf(job.tree, folder), report.failures);
    }
    // The failures are moved out last, as addConverted above still reads them.
    for (auto& failure : report.failures) job.totals.failures.push_back(std::move(failure));
}

// Everything, with full paths: each top-level item of the tree in turn.
void extractEverything(Job& job) {
    for (TreeItem item = job.tree.firstChild(kTreeRoot); item != kNoItem;
         item = job.tree.nextSibling(item)) {
        if (job.tree.isFolder(item)) {
            extractTreeFolder(job, item);
        } else {
            // The data of a file's item is its entry index plus one, so data 1 is entry 0.
            extractOne(job, job.tree.node(item).data - 1, true);
        }
    }
}

// A name with a trailing '/' can only be a folder; without one a file of that
// path is taken before a folder of the same path.
void extractItem(Job& job, const std::string& item) {
    std::string path = normaliseArchivePath(item);
    // The size test keeps a lone '/' from being cut down to an empty path.
    bool folderOnly = path.size() > 1 && path.back() == '/';
    if (folderOnly)
        path.pop_back();
    // For textures/ the file lookup is skipped, and only a folder named textures will do.
    std::int32_t index = folderOnly ? -1 : job.archives.findEntryIgnoringCase(path);
    if (index >= 0)
        return extractOne(job, std::uint32_t(index), false);
    TreeItem folder = job.tree.folderItem(path);
    // An empty path is not accepted as a folder and ends in the failure below; everything is asked
    // for by naming no item at all.
    if (!path.empty() && folder != kNoItem)
        return extractTreeFolder(job, folder);
    // Names the item as it was typed, not in its normalised form.
    job.totals.failures.push_back({item, "no such file or folder in the archives"});
}

// A damaged archive fails the command only when everything was asked for:
// then the files it lost are missing from the result.
int finish(Job& job, bool archivesLost) {
    // The bar has to go before the failures are printed, or their lines would run into it.
    job.progress.clear();
    for (const ExtractionFailure& f : job.totals.failures) {
        report(f.path + ": " + f.reason);
    }
    std::size_t failed = job.totals.failures.size();
    std::size_t written = job.totals.files - std::min(failed, job.totals.files);
    std::string summary = formatC("extracted %zu files, %llu bytes", written,
                                  static_cast<unsigned long long>(job.totals.bytes));
    if (failed != 0)
        summary += formatC("; %zu failed", failed);
    std::fprintf(stderr, "%s\n", summary.c_str());
    return failed == 0 && !archivesLost ? kExitOk : kExitFailed;
}

}  // namespace

int runExtract(const Arguments& parsed, const char* usage) {
    if (parsed.positional.size() < 2) {
        return usageError("extract needs GAMEDIR and DEST", usage);
    }
    ArchiveSet archives;
    std::size_t damaged = 0;
    if (!openGameFolder(parsed.positional[0], parsed.names, archives, damaged))
        return kExitFailed;
    std::string destination = parsed.positional[1];
    if (!prepareDestination(destination))
        return kExitFailed;

    ArchiveTree tree;
    tree.populate(archives);
    // The two empty braces are the totals and the progress bar. Both conversions stay off until
    // the options are read below.
    Job job{archives, tree, destination, {}, {}};
    job.ddsToPng = parsed.has("--dds-to-png");
    job.audioToWav = parsed.has("--audio-to-wav");
    bool everything = parsed.positional.size() == 2;
    if (everything)
        extractEverything(job);
    // Starts behind DEST, so it does nothing when everything was asked for. A name that is not
    // found does not keep the later ones from being extracted.
    for (std::size_t i = 2; i < parsed.positional.size(); ++i) {
        extractItem(job, parsed.positional[i]);
    }
    return finish(job, everything && damaged != 0);
}

}  // namespace vestrel::cli
