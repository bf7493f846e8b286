#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "archive/ArchiveSet.h"
#include "export/ExportFormat.h"
#include "model/TextureSlots.h"
#include "model/TriModel.h"
#include "util/Status.h"

namespace vestrel {

struct ExportTarget {
    std::string folder;  // keeps its trailing separator
    std::string name;    // the writer adds the extension
};

// The file-name part of a full path: what follows its last '/' or '\'.
std::string fileTitleOf(const std::string& fullPath);

// Splits the chosen file into the writer's folder and name. The format's
// extension is removed from the title only when it matches exactly, letter
// case included: ship.obj gives ship for OBJ but stays ship.obj for X.
ExportTarget splitExportPath(const std::string& fullPath, const std::string& fileTitle,
                             const ExportFormat& format);

// The scale of a scale trackbar position (0 to 19): 0.05 to 1.0.
float modelScale(int position);

// "Export to <word> file complited!"
std::string completionMessage(const ExportFormat& format);

// Every file an export writes into folder, in the order it writes them: the
// model file and its companion (the OBJ writer's .mtl, the .gltf's .bin),
// then, for a format that copies its textures, each listed archive or disk
// texture that saveTextureFiles copies. A disk texture that is already that
// file is not written, and not listed.
std::vector<std::string> exportedFiles(const ExportFormat& format, const std::string& name,
                                       const std::string& folder, const TextureSlots& slots);

// Copies every listed archive texture to folder + its name, byte for byte.
// Returns one message per texture that was not copied whole, naming the file.
std::vector<std::string> saveTextureFiles(const ArchiveSet& archives, const TextureSlots& slots,
                                          const std::string& folder);

// What a front end says of a texture name it was given with a game folder
// whose archives do not hold it: the export still names it, and no file of
// it is written.
std::string missingTextureNote();

// The export itself: the slot names become the model's texture names, the
// format's writer writes the model, then (for a format that copies them) the
// archive textures are copied.
// Returns every failure (model files and textures); empty when all was written.
std::vector<std::string> runExport(TriModel& model, const ExportFormat& format, float scale,
                                   const std::string& name, const std::string& folder,
                                   const TextureSlots& slots, const ArchiveSet& archives);

}  // namespace vestrel
