// Feeds arbitrary bytes to the .tri loader. A model that loads must only name
// vertices it holds, and its counts must agree with what it holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "model/TriModel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vestrel::TriModel model;
    if (!model.loadFromStream(vestrel::ByteSpan(data, size)))
        return 0;

    if (model.vertexData.size() != std::size_t(model.vertexCount()) * model.vertexSize()) {
        std::abort();
    }
    std::uint64_t total = 0;
    for (std::size_t s = 0; s < model.surfaces.size(); ++s) {
        const auto& triangles = model.surfaceTriangles.at(s);
        if (model.surfaces[s].primitiveCount != triangles.size())
            std::abort();
        total += triangles.size();
        for (const vestrel::TriTriangle& t : triangles) {
            for (std::uint16_t i : t.index) {
                if (i >= model.vertexCount())
                    std::abort();
            }
        }
    }
    if (total != model.triangleTotal)
        std::abort();
    return 0;
}
