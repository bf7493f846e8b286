#include <algorithm>
#include <cstdio>
#include <set>

#include "cli/Arguments.h"
#include "cli/Commands.h"
#include "cli/ConvertCommands.h"
#include "cli/GameFolder.h"
#include "model/PngEncoder.h"

namespace vestrel::cli {

namespace {

constexpr const char* kTextureUsage =
    "usage: vestrel-cli texture SOURCE OUT.png [--game GAMEDIR]\n"
    "\n"
    "Converts the .dds texture SOURCE to the PNG file OUT.png: DXT1, DXT3, DXT5,\n"
    "8-bit palette and 8-bit luminance textures, level 0.\n"
    "  --game GAMEDIR  SOURCE is a file's path in the game's archives\n";

// hull_d.dds gives hull_d.png, unless the archives hold a file of that name
// in the same folder, which extraction writes there too: then hull_d.dds.png.
std::string pngPathFor(const ArchiveSet& archives, const std::string& entryPath,
                       const std::string& outputPath) {
    const std::string stem = outputPath.substr(0, outputPath.size() - 4);
    const std::string sibling = entryPath.substr(0, entryPath.size() - 4) + ".png";
    return archives.findEntry(sibling) >= 0 ? outputPath + ".png" : stem + ".png";
}

// Extraction refuses such paths; this keeps a PNG from going where no .dds
// went even so.
bool staysInside(const std::string& relative) {
    const std::string padded = "/" + relative + "/";
    return padded.find("/../") == std::string::npos && !relative.starts_with("/");
}

}  // namespace

bool readSource(const std::string& source, const std::string& gameDir,
                std::vector<std::uint8_t>& bytes) {
    if (gameDir.empty()) {
        if (readWholeFile(source, bytes))
            return true;
        report(source + ": cannot read the file");
        return false;
    }
    ArchiveSet archives;
    std::size_t damaged = 0;
    if (!openGameFolder(gameDir, archives, damaged))
        return false;
    std::int32_t index = findEntryPath(archives, source);
    if (index < 0) {
        report(source + ": no such file in the game's archives");
        return false;
    }
    bool complete = false;
    ByteSpan held = ArchiveSet::entryBytes(archives.entries()[index], &complete);
    if (!complete) {
        report(source + ": the archive ends inside the file");
        return false;
    }
    bytes.assign(held.begin(), held.end());
    return true;
}

std::vector<ExtractionFailure> writePngsBeside(const ArchiveSet& archives,
                                               const std::vector<std::uint32_t>& entries,
                                               const std::string& destination,
                                               const std::string& basePath,
                                               const std::vector<ExtractionFailure>& failed) {
    std::set<std::string> skip;
    for (const ExtractionFailure& f : failed) skip.insert(f.path);
    std::vector<ExtractionFailure> failures;
    for (std::uint32_t index : entries) {
        if (index >= archives.entries().size())
            continue;
        const ArchiveEntry& entry = archives.entries()[index];
        if (!entry.path.ends_with(".dds") || skip.count(entry.path))
            continue;
        // The name extraction gave the .dds file.
        const std::string relative =
            entry.path.substr(std::min(basePath.size(), entry.path.size()));
        if (!staysInside(relative))
            continue;
        const std::string png = pngPathFor(archives, entry.path, destination + "/" + relative);
        std::vector<std::uint8_t> bytes;
        Status s = convertDdsToPng(ArchiveSet::entryBytes(entry), bytes);
        if (s)
            s = writeBytes(png, bytes);
        if (!s)
            failures.push_back({entry.path, "no PNG written: " + s.message()});
    }
    return failures;
}

int runTexture(const std::vector<std::string>& args) {
    Arguments parsed;
    if (auto status = parseCommand(args, {{"--game", false}}, kTextureUsage, parsed))
        return *status;
    if (parsed.positional.size() != 2)
        return usageError("texture takes SOURCE and OUT.png", kTextureUsage);
    if (parsed.has("--game") && parsed.value("--game").empty())
        return usageError("--game needs a folder", kTextureUsage);
    const std::string& source = parsed.positional[0];
    const std::string& out = parsed.positional[1];
    std::vector<std::uint8_t> bytes;
    if (!readSource(source, parsed.value("--game"), bytes))
        return kExitFailed;
    std::vector<std::uint8_t> png;
    if (Status s = convertDdsToPng(bytes, png); !s) {
        report(source + ": not converted: " + s.message());
        return kExitFailed;
    }
    if (Status s = writeBytes(out, png); !s) {
        report(s.message());
        return kExitFailed;
    }
    return kExitOk;
}

}  // namespace vestrel::cli
