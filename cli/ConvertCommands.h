#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "archive/ArchiveSet.h"
#include "archive/Extraction.h"
#include "cli/Arguments.h"
#include "image/TextureImport.h"
#include "model/TextureSlots.h"
#include "model/TriModel.h"

namespace vestrel::cli {

// What extraction writes beside a file besides the file itself (extract
// --dds-to-png, --audio-to-wav): files whose names end in one of `sources`,
// converted, under the name with `extension` for their own.
struct BesideConversion {
    std::string name;                  // "PNG": the failures say "no PNG written"
    std::string extension;             // ".png"
    std::vector<std::string> sources;  // {".dds"}
    std::function<Status(ByteSpan bytes, std::vector<std::uint8_t>& out)> convert;
};

// Each file among entries that the conversion takes, extracted to
// destination + its path with basePath cut from the front, as extraction
// names it, is also written converted beside it; hull_d.dds gives
// hull_d.png, or hull_d.dds.png where the archives hold a hull_d.png too
// (or horn.mp3 and horn.ogg give horn.mp3.wav and horn.ogg.wav).
// Entries whose extraction failed are left alone. Gives the failures.
std::vector<ExtractionFailure> writeConvertedBeside(const ArchiveSet& archives,
                                                    const std::vector<std::uint32_t>& entries,
                                                    const std::string& destination,
                                                    const std::string& basePath,
                                                    const std::vector<ExtractionFailure>& failed,
                                                    const BesideConversion& conversion);

// extract --audio-to-wav: each sound but a .wav, as a 16-bit PCM WAV.
std::vector<ExtractionFailure> writeWavsBeside(const ArchiveSet& archives,
                                               const std::vector<std::uint32_t>& entries,
                                               const std::string& destination,
                                               const std::string& basePath,
                                               const std::vector<ExtractionFailure>& failed);

// extract --dds-to-png: every .dds file among entries, extracted to
// destination + its path with basePath cut from the front, as extraction
// names it, is also written as PNG beside it. Entries whose extraction failed are left alone. Gives
// the failures.
std::vector<ExtractionFailure> writePngsBeside(const ArchiveSet& archives,
                                               const std::vector<std::uint32_t>& entries,
                                               const std::string& destination,
                                               const std::string& basePath,
                                               const std::vector<ExtractionFailure>& failed);

// A file's bytes, from disk, or with gameDir given from the game's archives
// (source is then a path in them, names read in the code page names); false
// after reporting.
bool readSource(const std::string& source, const std::string& gameDir, CodePage names,
                std::vector<std::uint8_t>& bytes);

// --format and --mipmaps into target, --quality, --resize, --normal-map and
// --no-normal-map into choices; the reason when one is wrong (--quality best
// without libsquish among them).
std::optional<std::string> textureOptions(const Arguments& parsed, TextureTarget& target,
                                          ConvertChoices& choices);

}  // namespace vestrel::cli
