#pragma once

#include <span>
#include <string>
#include <string_view>

#include "archive/ArchiveSet.h"
#include "model/TextureSlots.h"
#include "model/TriModel.h"
#include "util/Status.h"

namespace vestrel {

// Writes model as folder + name + the format's extension (and whatever the
// format puts beside it), every position multiplied by scale. The slots name
// the surfaces' textures; a format that holds its textures reads their
// bytes from the slots' archive entries or disk files.
using ExportWrite = Status (*)(const TriModel& model, float scale, const std::string& name,
                               const std::string& folder, const TextureSlots& slots,
                               const ArchiveSet& archives);

// One format a model is exported to, as every front end offers it: the
// window's save dialog, vestrel-cli export and export-all, the batch export
// and Python's export.
struct ExportFormat {
    std::string_view word;          // "obj": export-all --format, the messages
    std::string_view extension;     // ".obj", of the model's main file
    std::string_view dialogFilter;  // "Obj files (*.obj)"
    std::string_view companion;     // ".mtl": a file written beside it, or ""
    bool copiesTextures;            // the slots' texture files are copied beside it
    bool batch;                     // offered by export-all
    ExportWrite write;
};

// Every format: obj, x, 3ds, glb and gltf, in that order.
std::span<const ExportFormat> exportFormats();
// The format of a word ("glb"), or null.
const ExportFormat* exportFormatNamed(std::string_view word);
// The format whose extension ends fileName exactly ("ship.obj"), or null.
const ExportFormat* exportFormatOfFile(std::string_view fileName);

}  // namespace vestrel
