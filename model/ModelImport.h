#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/TriModel.h"
#include "util/ByteReader.h"
#include "util/Status.h"

namespace vestrel {

// A file a model refers to (a glTF buffer, an OBJ material library), by the
// name the model gives; nothing when it cannot be had.
using ModelFileReader =
    std::function<std::optional<std::vector<std::uint8_t>>(const std::string& name)>;

// The header values of an imported model that the model file cannot say.
struct ImportOptions {
    float scale = 1.0f;  // multiplies every position (a 32-bit float product)
    std::uint8_t versionMajor = 1;
    std::uint8_t versionMinor = 4;
    std::uint32_t vertexSize = 32;  // bytes past the first 32 are zero

    // The version and vertex size of another model (vestrel-cli import --like).
    void takeLayoutOf(const TriHeader& header) {
        versionMajor = header.versionMajor;
        versionMinor = header.versionMinor;
        vertexSize = header.vertexSize;
    }
};

// Imports a model into a .tri model: one list surface (type 4) per glTF
// primitive or OBJ material group, in file order; positions, normals and
// texture coordinates as stored (the axes and texture convention of our
// exporters, so an exported model comes back with the same triangles);
// vertices shared between surfaces where the file shares them; missing
// normals computed, area-weighted; bounds from the positions. textureNames
// get each surface's texture as the file names it (empty for none).
//
// Refused with a message, out untouched: more vertices than 16-bit indices
// reach, points and lines, numbers that are not finite, anything the bytes
// do not hold.
//
// glTF: binary for a .glb; the scene's node transforms are applied (a
// mirroring transform keeps the faces' winding); strips and fans become
// lists. Buffers outside a .glb come from readFile.
Status importGltf(ByteSpan bytes, bool binary, const ModelFileReader& readFile,
                  const ImportOptions& options, TriModel& out);
// OBJ: polygons are fanned into triangles; relative (negative) indices are
// understood; material libraries come from readFile.
Status importObj(ByteSpan bytes, const ModelFileReader& readFile, const ImportOptions& options,
                 TriModel& out);

// By the extension of path (.glb, .gltf or .obj); files it refers to are read
// from beside it only (no absolute path, no "..").
Status importModelFile(const std::string& path, const ImportOptions& options, TriModel& out);

// The bytes of a .tri file of model, every surface written as a list.
std::vector<std::uint8_t> triFileBytes(const TriModel& model);

}  // namespace vestrel
