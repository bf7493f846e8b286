#pragma once

#include <cstdint>

#include "model/TriModel.h"
#include "util/Status.h"

namespace vestrel {

// The writers index vertexData, surfaces, surfaceTriangles and textureNames by
// the header's counts and size their output by triangleTotal. A loaded model
// always agrees with itself; this refuses one that does not, before a writer
// reads or writes past the end of any of them.
inline Status checkModelShape(const TriModel& model) {
    const std::uint64_t vertexBytes =
        std::uint64_t{model.vertexCount()} * std::uint64_t{model.vertexSize()};
    const std::uint32_t surfaceCount = model.surfaceCount();
    bool ok = (model.vertexCount() == 0 || model.vertexSize() >= sizeof(TriVertex)) &&
              model.vertexData.size() >= vertexBytes && model.surfaces.size() >= surfaceCount &&
              model.surfaceTriangles.size() >= surfaceCount &&
              model.textureNames.size() >= surfaceCount;
    std::uint64_t total = 0;
    for (std::uint32_t j = 0; ok && j < surfaceCount; ++j) {
        const std::uint32_t count = model.surfaces[j].primitiveCount;
        ok = count <= model.surfaceTriangles[j].size();
        total += count;
    }
    if (!ok || total != model.triangleTotal) {
        return Status::failure("cannot export: the model's counts do not match its data");
    }
    return {};
}

}  // namespace vestrel
