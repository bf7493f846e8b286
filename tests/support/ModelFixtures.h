#pragma once

// Small models built in memory for the writers.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "model/TriModel.h"
#include "support/ArchiveBuilder.h"

namespace vestrel::test {

inline TriVertex makeVertex(float x, float y, float z, float u = 0, float v = 0, float nx = 0,
                            float ny = 1, float nz = 0) {
    return TriVertex{{x, y, z}, {nx, ny, nz}, {u, v}};
}

// A loaded-looking model: list surfaces, empty texture names. Vertices are
// vertexSize bytes apart, the bytes past the TriVertex filled with 0xAB so a
// writer that ignores the stride shows it.
inline TriModel makeModel(const std::vector<TriVertex>& vertices,
                          const std::vector<std::vector<TriTriangle>>& surfaces,
                          std::uint32_t vertexSize = 40) {
    TriModel model;
    model.header.versionMajor = 1;
    model.header.vertexSize = vertexSize;
    model.header.vertexCount = static_cast<std::uint32_t>(vertices.size());
    model.header.surfaceCount = static_cast<std::uint32_t>(surfaces.size());
    model.vertexData.assign(vertices.size() * vertexSize, 0xAB);
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        std::memcpy(model.vertexData.data() + i * vertexSize, &vertices[i], sizeof(TriVertex));
    }
    for (const auto& triangles : surfaces) {
        TriSurface surface;
        surface.primitiveType = 4;
        surface.primitiveCount = static_cast<std::uint32_t>(triangles.size());
        model.surfaces.push_back(surface);
        model.surfaceTriangles.emplace_back(triangles.begin(), triangles.end());
        model.triangleTotal += surface.primitiveCount;
    }
    model.textureNames.assign(surfaces.size(), std::string());
    return model;
}

// Models whose members disagree with their counts: a writer must refuse them
// rather than read past the end of a member.
struct BrokenModel {
    const char* name;
    TriModel model;
};

inline std::vector<BrokenModel> brokenModels() {
    const TriModel good = makeModel({makeVertex(0, 0, 0), makeVertex(1, 0, 0), makeVertex(0, 1, 0)},
                                    {{{0, 1, 2}}, {{2, 1, 0}}});
    std::vector<BrokenModel> cases;
    auto add = [&](const char* name, auto change) {
        TriModel m = good;
        change(m);
        cases.push_back({name, m});
    };
    add("short vertex data", [](TriModel& m) { m.vertexData.resize(m.vertexData.size() - 1); });
    add("vertex size below 32", [](TriModel& m) { m.header.vertexSize = 16; });
    add("lying vertex count", [](TriModel& m) { m.header.vertexCount = 0x40000000; });
    add("lying surface count", [](TriModel& m) { m.header.surfaceCount = 3; });
    add("missing texture names", [](TriModel& m) { m.textureNames.resize(1); });
    add("count above triangles", [](TriModel& m) { m.surfaces[1].primitiveCount = 2; });
    add("wrong triangle total", [](TriModel& m) { m.triangleTotal = 3; });
    return cases;
}

// A folder that does not exist, so no file can be created in it.
inline const std::string kMissingFolder = "/nonexistent-vestrel-folder/sub/";

}  // namespace vestrel::test
