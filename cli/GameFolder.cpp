#include "cli/GameFolder.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "cli/Arguments.h"
#include "export/OutputFile.h"
#include "util/TextFormat.h"

namespace vestrel::cli {

namespace {

CodePage gNames = kDefaultCodePage;

// An archive is damaged when it cannot be read or its directory claims more
// records than its bytes hold; the records that were read are still listed.
bool reportIfDamaged(const MappedFile& archive) {
    if (!archive.isOpen()) {
        report(archive.path() + ": cannot read the archive");
        return true;
    }
    ArchiveDirectory directory = parseArchiveDirectory(archive.bytes(), gNames);
    if (!directory.truncated)
        return false;
    report(formatC("%s: damaged archive: its directory is cut short (%zu of %u files read)",
                   archive.path().c_str(), directory.entries.size(), directory.fileCount));
    return true;
}

}  // namespace

void useNameCodePage(CodePage page) {
    gNames = page;
}

CodePage nameCodePage() {
    return gNames;
}

bool openGameFolder(const std::string& gameDir, ArchiveSet& archives, std::size_t& damaged) {
    std::error_code ec;
    if (!std::filesystem::is_directory(gameDir, ec)) {
        report(gameDir + ": no such folder");
        return false;
    }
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

bool loadModelArgument(const std::string& model, bool fromArchives, const ArchiveSet& archives,
                       TriModel& out) {
    if (!fromArchives)
        return out.loadFromFile(model);
    std::int32_t index = findEntryPath(archives, model);
    if (index < 0) {
        report(model + ": no such file in the game's archives");
        return false;
    }
    return out.loadFromEntry(archives.entries()[index]);
}

bool readWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

Status writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    OutputFile out(path);
    out.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return out.close();
}

bool parseDecimal(const std::string& text, float& value) {
    double parsed = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, parsed, std::chars_format::fixed);
    if (ec != std::errc() || ptr != end || text.empty())
        return false;
    value = static_cast<float>(parsed);
    return std::isfinite(value);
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
