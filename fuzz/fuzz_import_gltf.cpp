// Feeds arbitrary bytes to the glTF importer: a .glb when they start with
// the binary magic "glTF", JSON otherwise. Buffers outside the file come from
// a small fixed set ("m.bin" holds one triangle); any other name is missing.
// A model that imports must give .tri bytes our own loader reads back.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/ImportTarget.h"

namespace {

std::vector<std::uint8_t> triangleBuffer() {
    // Three vec3 float positions (36 bytes), then three uint16 indices and
    // two bytes of padding: 44 bytes.
    const float positions[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const std::uint16_t indices[4] = {0, 1, 2, 0};
    std::vector<std::uint8_t> bytes(sizeof positions + sizeof indices);
    std::memcpy(bytes.data(), positions, sizeof positions);
    std::memcpy(bytes.data() + sizeof positions, indices, sizeof indices);
    return bytes;
}

const vestrel::fuzzing::SideFiles& sideFiles() {
    static const vestrel::fuzzing::SideFiles files = {
        {"m.bin", triangleBuffer()},
        {"empty.bin", {}},
    };
    return files;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const bool binary = size >= 4 && std::memcmp(data, "glTF", 4) == 0;
    const vestrel::ModelFileReader reader = vestrel::fuzzing::tableReader(sideFiles());
    vestrel::TriModel model;
    const vestrel::ImportOptions options;
    if (!vestrel::importGltf(vestrel::ByteSpan(data, size), binary, reader, options, model))
        return 0;
    vestrel::fuzzing::checkImported(model);
    return 0;
}
