#include "cli/GameFolder.h"

#include <filesystem>

#include "cli/Arguments.h"
#include "util/TextFormat.h"

namespace vestrel::cli {

namespace {

CodePage gNames = kDefaultCodePage;

bool reportIfDamaged(const MappedFile& archive) {
    if (!archive.isOpen()) {
        report(archive.path() + ": cannot read the archive");
        return true;
    }
    return reportIfCutShort(archive.path(), scanArchiveDirectory(archive.bytes(), {}));
}

}  // namespace

bool reportIfCutShort(const std::string& path, const ArchiveDirectoryScan& scan) {
    if (!scan.truncated)
        return false;
    report(formatC("%s: damaged archive: its directory is cut short (%zu of %u files read)",
                   path.c_str(), scan.records, scan.fileCount));
    return true;
}

bool checkGameFolder(const std::string& gameDir) {
    std::error_code ec;
    if (std::filesystem::is_directory(gameDir, ec))
        return true;
    report(gameDir + ": no such folder");
    return false;
}

void useNameCodePage(CodePage page) {
    gNames = page;
}

CodePage nameCodePage() {
    return gNames;
}

bool openGameFolder(const std::string& gameDir, ArchiveSet& archives, std::size_t& damaged) {
    if (!checkGameFolder(gameDir))
        return false;
    archives.setNameCodePage(gNames);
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

bool reportLoad(const std::string& path, const Status& loaded) {
    if (!loaded)
        report(path + ": " + loaded.message());
    return loaded.ok();
}

std::string lastComponent(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool prepareDestination(std::string& destination) {
    while (destination.size() > 1 && destination.back() == '/') destination.pop_back();
    std::error_code ec;
    std::filesystem::create_directories(destination, ec);
    if (std::filesystem::is_directory(destination, ec))
        return true;
    report(destination + ": cannot create the destination folder");
    return false;
}

}  // namespace vestrel::cli
