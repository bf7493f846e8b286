/*
 * Chooses between the binary and the text form of glTF by file name, and exports a TriModel with
 * the textures its slots name, giving an exit status.
 */
#include <cstdio>

#include "cli/Arguments.h"
#include "cli/ConvertCommands.h"
#include "export/GltfWriter.h"

namespace vestrel::cli {

// The ending is matched in lower case only: "a.GLB" gives nullopt, which callers must tell apart
// from false, the answer for .gltf.
std::optional<bool> gltfBinaryFor(const std::string& fileName) {
    if (fileName.ends_with(".glb"))
        return true;
    if (fileName.ends_with(".gltf"))
        return false;
    return std::nullopt;
}

int exportGltfModel(const TriModel& model, float scale, const std::string& name,
                    const std::string& folder, const TextureSlots& slots,
                    const ArchiveSet& archives, bool binary) {
    const GltfTextures textures = gltfTexturesFromSlots(slots, archives);
    if (Status s = exportGltf(model, scale, name, folder, textures, binary); !s) {
        report(cliText(s));
        return kExitFailed;
    }
    std::fprintf(stderr, "Export to %s file complited!\n", binary ? "glb" : "gltf");
    return kExitOk;
}

}  // namespace vestrel::cli
