// Feeds arbitrary bytes to the .tri loader and every model that loads into
// every writer (X, OBJ, 3DS, glTF and GLB), in a private temporary folder.
// The texture names come from a table that holds hostile ones too: bytes that
// are no UTF-8, path separators, "..", an empty name. The first input byte
// picks the scale and the names, the rest is the model.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "export/GltfWriter.h"
#include "model/TriModel.h"

namespace {

const char* const kTextureNames[] = {
    "hull_d.dds",
    "\xff",
    "caf\xe9"
    ".dds",
    "",
    "..",
    "../up.dds",
    "a/b.dds",
    "x\\y.dds",
    "name with spaces.png",
    "\xc5\x82\xc3\xb3"
    "d\xc5\xba.dds",
};
constexpr std::size_t kNames = sizeof kTextureNames / sizeof kTextureNames[0];
const float kScales[] = {1.0f, 0.05f, 0.5f, 0.0f};

const std::string& scratchFolder() {
    static const std::string folder = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "vestrel-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            std::abort();
        return pattern + "/";
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const std::uint8_t pick = data[0];
    vestrel::TriModel model;
    if (!model.loadFromStream(vestrel::ByteSpan(data + 1, size - 1)))
        return 0;
    for (std::size_t i = 0; i < model.textureNames.size(); ++i)
        model.textureNames[i] = kTextureNames[(pick + i) % kNames];
    const float scale = kScales[pick % 4];
    const std::string& folder = scratchFolder();
    (void)model.exportX(scale, "m", folder);
    (void)model.exportObj(scale, "m", folder);
    (void)model.export3ds(scale, "m", folder);
    std::vector<vestrel::GltfTexture> textures;
    (void)vestrel::exportGltf(model, scale, "m", folder, textures, true);
    (void)vestrel::exportGltf(model, scale, "m", folder, textures, false);
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        std::filesystem::remove_all(entry.path(), ec);
    return 0;
}
