/*
 * Turns .dds textures into PNG files in two ways. runTexture converts a single source, which
 * readSource takes from disk or from a game's archives, and stops at the first failure.
 * writePngsBeside works on the entries of an extraction that has already run: it describes the PNG
 * conversion and hands it to writeConvertedBeside, which passes over entries that failed to
 * extract and collects new failures instead of stopping. The conversion is a parameter, so the
 * naming and skipping rules are independent of the format.
 */
#include <algorithm>
#include <cstdio>
#include <set>

#include "cli/Arguments.h"
#include "cli/Commands.h"
#include "cli/ConvertCommands.h"
#include "cli/GameFolder.h"
#include "image/PngEncoder.h"

namespace vestrel::cli {

namespace {

// hull_d.dds gives hull_d.png, unless the archives hold another file that
// would take that name (hull_d.png itself, or horn.mp3 beside horn.ogg): then
// hull_d.dds.png.
std::string convertedPathFor(const ArchiveSet& archives, const std::string& entryPath,
                             const std::string& outputPath, const BesideConversion& conversion) {
    // The path has to contain a dot. The caller makes sure of this by passing only paths that end
    // in one of the conversion's sources, such as ".dds".
    const std::size_t dot = entryPath.rfind('.');
    const std::string stem = entryPath.substr(0, dot);
    bool shared = archives.findEntry(stem + conversion.extension) >= 0;
    for (const std::string& source : conversion.sources) {
        // The entry's own extension is left out, since the lookup would find the entry itself and
        // treat its name as taken.
        shared =
            shared || (source != entryPath.substr(dot) && archives.findEntry(stem + source) >= 0);
    }
    if (shared)
        return outputPath + conversion.extension;
    // Cuts as many characters as the entry's extension has: for "out/hull_d.dds" that is 10 - 6 =
    // 4, which leaves "out/hull_d" before ".png" is added.
    return outputPath.substr(0, outputPath.size() - (entryPath.size() - dot)) +
           conversion.extension;
}

bool takes(const BesideConversion& conversion, const std::string& path) {
    return std::any_of(conversion.sources.begin(), conversion.sources.end(),
                       [&](const std::string& source) { return path.ends_with(source); });
}

// Extraction refuses such paths; this keeps a PNG from going where no .dds
// went even so.
bool staysInside(const std::string& relative) {
    // The added slashes let one search find ".." as the first, a middle or the last part: "../a"
    // becomes "/../a/", while "a..b" does not match.
    const std::string padded = "/" + relative + "/";
    return padded.find("/../") == std::string::npos && !relative.starts_with("/");
}

}  // namespace

bool readSource(const std::string& source, const std::string& gameDir, CodePage names,
                std::vector<std::uint8_t>& bytes) {
    // An empty gameDir means that source is a file on disk; otherwise it is a path inside the
    // archives and the disk is not tried.
    if (gameDir.empty()) {
        if (readWholeFile(source, bytes))
            return true;
        report(source + ": cannot read the file");
        return false;
    }
    ArchiveSet archives;
    std::size_t damaged = 0;
    if (!openGameFolder(gameDir, names, archives, damaged))
        return false;
    std::int32_t index = findEntryPath(archives, source);
    if (index < 0) {
        report(source + ": no such file in the game's archives");
        return false;
    }
    bool complete = false;
    ByteSpan held = ArchiveSet::entryBytes(archives.entries()[index], &complete);
    // A file cut short by the end of its archive is refused rather than passed on in part.
    if (!complete) {
        report(source + ": the archive ends inside the file");
        return false;
    }
    // Copied because held is only a view, and the archives it was read from are closed when this
    // function returns.
    bytes.assign(held.begin(), held.end());
    return true;
}

std::vector<ExtractionFailure> writeConvertedBeside(const ArchiveSet& archives,
                                                    const std::vector<std::uint32_t>& entries,
                                                    const std::string& destination,
                                                    const std::string& basePath,
                                                    const std::vector<ExtractionFailure>& failed,
                                                    const BesideConversion& conversion) {
    // Entries that extraction could not write get no converted file either, and are not reported a
    // second time.
    std::set<std::string> skip;
    for (const ExtractionFailure& f : failed) skip.insert(f.path);
    std::vector<ExtractionFailure> failures;
    for (std::uint32_t index : entries) {
        // An index beyond the entries is passed over without a failure.
        if (index >= archives.entries().size())
            continue;
        const ArchiveEntry& entry = archives.entries()[index];
        if (!takes(conversion, entry.path) || skip.count(entry.path))
            continue;
        // The name extraction gave the file.
        const std::string relative =
            entry.path.substr(std::min(basePath.size(), entry.path.size()));
        // Passed over without a failure too: nothing is converted for such a path.
        if (!staysInside(relative))
            continue;
        const std::string out =
            convertedPathFor(archives, entry.path, destination + "/" + relative, conversion);
        std::vector<std::uint8_t> bytes;
        // One status covers both steps: the file is written only after a good conversion, and a
        // failure of either adds one record while the loop goes on to the next entry.
        Status s = conversion.convert(ArchiveSet::entryBytes(entry), bytes);
        if (s)
            s = writeBytes(out, bytes);
        if (!s)
            failures.push_back({entry.path, "no " + conversion.name + " written: " + cliText(s)});
    }
    return failures;
}

std::vector<ExtractionFailure> writePngsBeside(const ArchiveSet& archives,
                                               const std::vector<std::uint32_t>& entries,
                                               const std::string& destination,
                                               const std::string& basePath,
                                               const std::vector<ExtractionFailure>& failed) {
    const BesideConversion toPng{
        "PNG", ".png", {".dds"}, [](ByteSpan bytes, std::vector<std::uint8_t>& out) {
            return convertDdsToPng(bytes, out);
        }};
    return writeConvertedBeside(archives, entries, destination, basePath, failed, toPng);
}

int runTexture(const Arguments& parsed, const char* usage) {
    if (parsed.positional.size() != 2)
        return usageError("texture takes SOURCE and OUT.png", usage);
    // An empty folder would make readSource look on disk instead of in a game, so it is refused
    // here.
    if (parsed.has("--game") && parsed.value("--game").empty())
        return usageError("--game needs a folder", usage);
    const std::string& source = parsed.positional[0];
    const std::string& out = parsed.positional[1];
    std::vector<std::uint8_t> bytes;
    if (!readSource(source, parsed.value("--game"), parsed.names, bytes))
        return kExitFailed;
    std::vector<std::uint8_t> png;
    if (Status s = convertDdsToPng(bytes, png); !s) {
        report(source + ": not converted: " + cliText(s));
        return kExitFailed;
    }
    if (Status s = writeBytes(out, png); !s) {
        report(cliText(s));
        return kExitFailed;
    }
    return kExitOk;
}

}  // namespace vestrel::cli
