// Feeds arbitrary bytes to the OBJ importer. Material libraries come from a
// small fixed set ("m.mtl" names two materials with textures); any other
// name is missing. A model that imports must give .tri bytes our own loader
// reads back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/ImportTarget.h"

namespace {

std::vector<std::uint8_t> bytesOf(const std::string& text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

const vestrel::fuzzing::SideFiles& sideFiles() {
    static const vestrel::fuzzing::SideFiles files = {
        {"m.mtl", bytesOf("newmtl a\r\nKd 1 1 1\r\nmap_Kd a.dds\r\n\r\nnewmtl b\nmap_Kd "
                          "sub/b b.dds\n")},
        {"empty.mtl", {}},
    };
    return files;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const vestrel::ModelFileReader reader = vestrel::fuzzing::tableReader(sideFiles());
    vestrel::TriModel model;
    const vestrel::ImportOptions options;
    if (!vestrel::importObj(vestrel::ByteSpan(data, size), reader, options, model))
        return 0;
    vestrel::fuzzing::checkImported(model);
    return 0;
}
