#include "export/ExportFormat.h"

#include <array>

#include "export/GltfWriter.h"

namespace vestrel {

namespace {

// The .x, .obj and .3ds writers are the model's own; they take the names of
// its textures from it.
template <Status (TriModel::*writer)(float, const std::string&, const std::string&) const>
Status writeWithModel(const TriModel& model, float scale, const std::string& name,
                      const std::string& folder, const TextureSlots&, const ArchiveSet&) {
    return (model.*writer)(scale, name, folder);
}

template <bool binary>
Status writeGltf(const TriModel& model, float scale, const std::string& name,
                 const std::string& folder, const TextureSlots& slots, const ArchiveSet& archives) {
    return exportGltf(model, scale, name, folder, gltfTexturesFromSlots(slots, archives), binary);
}

constexpr std::array<ExportFormat, 5> kFormats{{
    {"obj", ".obj", "Obj files (*.obj)", ".mtl", true, true, writeWithModel<&TriModel::exportObj>},
    {"x", ".x", "X files (*.x)", "", true, true, writeWithModel<&TriModel::exportX>},
    {"3ds", ".3ds", "3ds files (*.3ds)", "", true, true, writeWithModel<&TriModel::export3ds>},
    // glTF holds its textures (a .glb) or writes them as pictures beside it.
    {"glb", ".glb", "glTF binary (*.glb)", "", false, true, writeGltf<true>},
    {"gltf", ".gltf", "glTF (*.gltf)", ".bin", false, false, writeGltf<false>},
}};

}  // namespace

std::span<const ExportFormat> exportFormats() {
    return kFormats;
}

const ExportFormat* exportFormatNamed(std::string_view word) {
    for (const ExportFormat& format : kFormats) {
        if (format.word == word)
            return &format;
    }
    return nullptr;
}

const ExportFormat* exportFormatOfFile(std::string_view fileName) {
    for (const ExportFormat& format : kFormats) {
        if (fileName.ends_with(format.extension))
            return &format;
    }
    return nullptr;
}

}  // namespace vestrel
