#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "archive/ArchiveSet.h"
#include "archive/Extraction.h"
#include "model/TextureSlots.h"
#include "model/TriModel.h"

namespace vestrel::cli {

// --scale: a plain decimal number, read without the locale, as a finite float.
bool parseScale(const std::string& text, float& scale);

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

}  // namespace vestrel::cli
