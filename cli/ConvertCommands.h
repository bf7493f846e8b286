#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "archive/ArchiveSet.h"
#include "archive/Extraction.h"
#include "cli/Arguments.h"
#include "model/TextureImport.h"
#include "model/TextureSlots.h"
#include "model/TriModel.h"

namespace vestrel::cli {

// export: true for a name ending in ".glb", false for ".gltf", nothing else.
std::optional<bool> gltfBinaryFor(const std::string& fileName);

// export to glTF: the slots' archive textures embedded (or written beside a
// .gltf) as PNG, names from disk referred to. Reports and gives the exit status.
int exportGltfModel(const TriModel& model, float scale, const std::string& name,
                    const std::string& folder, const TextureSlots& slots,
                    const ArchiveSet& archives, bool binary);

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
// (source is then a path in them); false after reporting.
bool readSource(const std::string& source, const std::string& gameDir,
                std::vector<std::uint8_t>& bytes);

// --format, --mipmaps and --quality into target and quality; the reason
// when one is wrong (--quality best without libsquish among them).
std::optional<std::string> textureOptions(const Arguments& parsed, TextureTarget& target,
                                          BlockQuality& quality);

}  // namespace vestrel::cli
