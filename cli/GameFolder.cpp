#include "cli/GameFolder.h"

#include <filesystem>

#include "cli/Arguments.h"
#include "util/Platform.h"
#include "util/TextFormat.h"

namespace vestrel::cli {

namespace {

// An archive is damaged when it cannot be read or its directory claims more
// records than its bytes hold; the records that were read are still listed.
bool reportIfDamaged(const MappedFile& archive) {
    if (!archive.isOpen()) {
        report(archive.path() + ": cannot read the archive");
        return true;
    }
    ArchiveDirectory directory = parseArchiveDirectory(archive.bytes());
    if (!directory.truncated)
        return false;
    report(formatC("%s: damaged archive: its directory is cut short (%zu of %u files read)",
                   archive.path().c_str(), directory.entries.size(), directory.fileCount));
    return true;
}

}  // namespace

bool openGameFolder(const std::string& gameDir, ArchiveSet& archives, std::size_t& damaged) {
    std::error_code ec;
    if (!std::filesystem::is_directory(platform::fsPath(gameDir), ec)) {
        report(gameDir + ": no such folder");
        return false;
    }
    archives.openFolder(gameDir);
    damaged = 0;
    for (const auto& archive : archives.streams()) {
        if (reportIfDamaged(*archive))
            ++damaged;
    }
    return true;
}

std::int32_t findEntryPath(const ArchiveSet& archives, const std::string& path) {
    return archives.findEntry(normaliseArchivePath(path));
}

std::string lastComponent(const std::string& path) {
    std::size_t k = path.size();
    while (k > 0 && !platform::isPathSeparator(path[k - 1])) --k;
    return path.substr(k);
}

bool prepareDestination(std::string& destination) {
    while (destination.size() > 1 && platform::isPathSeparator(destination.back()))
        destination.pop_back();
    std::error_code ec;
    std::filesystem::create_directories(platform::fsPath(destination), ec);
    if (std::filesystem::is_directory(platform::fsPath(destination), ec))
        return true;
    report(destination + ": cannot create the destination folder");
    return false;
}

}  // namespace vestrel::cli
