#include <charconv>
#include <cstdio>
#include <string>

#include "archive/ChangeJournal.h"
#include "cli/Arguments.h"
#include "cli/Commands.h"
#include "cli/GameFolder.h"
#include "cli/JsonOutput.h"
#include "util/Platform.h"

namespace vestrel::cli {

namespace {

// The listing's lines, gathered and written to stdout in large blocks.
class Listing {
public:
    void add(std::size_t index, std::uint32_t size, const std::string& path) {
        char numbers[48];
        char* p = std::to_chars(numbers, numbers + 20, index).ptr;
        *p++ = '\t';
        p = std::to_chars(p, p + 10, size).ptr;
        *p++ = '\t';
        out_.text().append(numbers, p);
        out_.text() += path;
        out_.endLine();
    }

    void addJson(std::size_t index, std::uint32_t size, const std::string& path,
                 const std::string& archive) {
        out_.addJson({{"index", index}, {"size", size}, {"path", path}, {"archive", archive}});
    }

    // False when stdout did not take everything.
    bool finish() { return out_.finish(); }

private:
    BlockOutput out_{1 << 20};
};

}  // namespace

// The directories are walked record by record and each line written as it
// is read, so a listing of any size keeps no entry in memory; the index
// counts across the archives in openFolder's order, as ArchiveSet numbers
// its entries, and names are decoded and normalised as it does.
int runList(const Arguments& parsed, const char* usage) {
    if (parsed.positional.size() != 1)
        return usageError("list takes one GAMEDIR", usage);
    const std::string& gameDir = parsed.positional[0];
    if (!checkGameFolder(gameDir))
        return kExitFailed;

    reportRecovery(recoverInterruptedChanges(gameDir));
    Listing listing;
    std::size_t index = 0, damaged = 0;
    const CodePage names = parsed.names;
    for (const std::string& archivePath : archivePathsIn(gameDir)) {
        MappedFile archive;
        if (!archive.open(archivePath)) {
            report(archivePath + ": cannot read the archive");
            ++damaged;
            continue;
        }
        const std::string archiveName = platform::utf8Of(platform::fsPath(archivePath).filename());
        const bool json = parsed.has("--json");
        const ArchiveDirectoryScan scan =
            scanArchiveDirectory(archive.bytes(), [&](const ArchiveRecord& record) {
                std::string path = normaliseArchivePath(decodeName(record.name, names));
                if (json)
                    listing.addJson(index++, record.size, path, archiveName);
                else
                    listing.add(index++, record.size, path);
            });
        if (reportIfCutShort(archivePath, scan))
            ++damaged;
    }
    if (!listing.finish()) {
        report("cannot write the listing");
        return kExitFailed;
    }
    return damaged == 0 ? kExitOk : kExitFailed;
}

}  // namespace vestrel::cli
