/*
 * Checks and opens a game folder, loads models from disk or from the folder's archives, and words
 * the failures on stderr for the commands. Opening has a fixed order: the folder is checked, the
 * code page is set, the archives are opened, and reportOpened prints the recovery notes and then
 * scans each archive to count the damaged ones. A false from the checking and loading functions
 * means the reason has been reported, so the caller only picks an exit status; writeBytes and
 * parseDecimal print nothing and leave that to the caller.
 */
#include "cli/GameFolder.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "cli/Arguments.h"
#include "export/OutputFile.h"
#include "util/Platform.h"
#include "util/TextFormat.h"

namespace vestrel::cli {

namespace {

bool reportIfDamaged(const MappedFile& archive) {
    if (!archive.isOpen()) {
        report(archive.path() + ": cannot read the archive");
        return true;
    }
    // No record callback is passed: only the scan's truncated flag and its two counts are wanted
    // here.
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
    // With an error_code this overload does not throw: a path that cannot be examined gives false
    // and is reported as no such folder.
    if (std::filesystem::is_directory(platform::fsPath(gameDir), ec))
        return true;
    report(gameDir + ": no such folder");
    return false;
}

void reportRecovery(const std::vector<std::string>& notes) {
    for (const std::string& line : notes) report(line);
}

bool openGameFolder(const std::string& gameDir, CodePage names, ArchiveSet& archives,
                    std::size_t& damaged) {
    if (!checkGameFolder(gameDir))
        return false;
    // Has to come before openFolder, which reads the entry names in this code page.
    archives.setNameCodePage(names);
    archives.openFolder(gameDir);
    // Damaged archives do not make the opening fail. The count goes to the caller, which decides:
    // grep ends with its trouble status, info carries on.
    damaged = reportOpened(archives);
    return true;
}

std::size_t reportOpened(const ArchiveSet& archives) {
    reportRecovery(archives.recoveryNotes());
    std::size_t damaged = 0;
    for (const auto& archive : archives.streams()) {
        if (reportIfDamaged(*archive))
            ++damaged;
    }
    return damaged;
}

std::int32_t findEntryPath(const ArchiveSet& archives, const std::string& path) {
    return archives.findEntryIgnoringCase(path);
}

bool reportLoad(const std::string& path, const Status& loaded) {
    if (!loaded)
        report(path + ": " + cliText(loaded));
    return loaded.ok();
}

bool loadModelArgument(const std::string& model, bool fromArchives, const ArchiveSet& archives,
                       TriModel& out) {
    if (!fromArchives)
        return reportLoad(model, out.readFile(model));
    std::int32_t index = findEntryPath(archives, model);
    if (index < 0) {
        report(model + ": no such file in the game's archives");
        return false;
    }
    return reportLoad(model, out.readEntry(archives.entries()[index]));
}

Status writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    OutputFile out(path);
    out.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return out.close();
}

// The whole text must be consumed: in "1e5" the fixed format stops at the 'e', so ptr is not end
// and the result is false. On such a refusal value keeps what it had.
bool parseDecimal(const std::string& text, float& value) {
    double parsed = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, parsed, std::chars_format::fixed);
    if (ec != std::errc() || ptr != end || text.empty())
        return false;
    value = static_cast<float>(parsed);
    // Turns away "inf" and "nan", which from_chars accepts, and numbers that became infinite as a
    // float; value has been overwritten by then.
    return std::isfinite(value);
}


bool prepareDestination(std::string& destination) {
    // The caller's string itself is shortened, "out//" to "out". Stopping at one character keeps
    // the root "/" from becoming empty.
    while (destination.size() > 1 && platform::isPathSeparator(destination.back()))
        destination.pop_back();
    std::error_code ec;
    std::filesystem::create_directories(platform::fsPath(destination), ec);
    // This test decides, not the error of the creation, so a folder that was there already counts
    // as success.
    if (std::filesystem::is_directory(platform::fsPath(destination), ec))
        return true;
    report(destination + ": cannot create the destination folder");
    return false;
}

}  // namespace vestrel::cli
