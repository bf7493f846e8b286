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
// name the model gives: its bytes into bytes, or why it cannot be had.
using ModelFileReader =
    std::function<Status(const std::string& name, std::vector<std::uint8_t>& bytes)>;

// What an import did without and went on (a material library it could not
// read), one sentence each.
using ImportWarnings = std::vector<std::string>;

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
// Refused with a message, out untouched: no triangles ("no faces"), more
// vertices than 16-bit indices reach (counted while reading), more triangles
// than kMaxImportTriangles, points and lines, numbers that are not finite,
// anything the bytes do not hold. Side files that cannot be done without
// fail the import; the others are named in warnings.
//
// glTF: binary for a .glb; the scene's node transforms are applied (a
// mirroring transform keeps the faces' winding); strips and fans become
// lists. Buffers outside a .glb come from readFile. Refused besides: JSON
// nested deeper than kMaxGltfNesting, a node reached twice (a loop, or two
// parents), a required extension other than KHR_mesh_quantization.
Status importGltf(ByteSpan bytes, bool binary, const ModelFileReader& readFile,
                  const ImportOptions& options, TriModel& out, ImportWarnings* warnings = nullptr);
// OBJ: polygons are fanned into triangles; relative (negative) indices are
// understood; each material library is read once, from readFile; one that
// cannot be read is a warning (its materials get no texture).
Status importObj(ByteSpan bytes, const ModelFileReader& readFile, const ImportOptions& options,
                 TriModel& out, ImportWarnings* warnings = nullptr);

// By the extension of path (.glb, .gltf or .obj). The files it refers to are
// read from its folder only: a regular file whose real path (links resolved)
// lies inside the real path of that folder.
Status importModelFile(const std::string& path, const ImportOptions& options, TriModel& out,
                       ImportWarnings* warnings = nullptr);

// Limits no real model reaches, which keep a hostile file from taking hours
// or gigabytes: JSON nesting (the parser recurses per level), and triangles
// over all node instances (a .tri model of 65,536 vertices seldom holds a
// million).
constexpr int kMaxGltfNesting = 128;
constexpr std::size_t kMaxImportTriangles = std::size_t(1) << 22;  // 4,194,304

// The bytes of a .tri file of model, every surface written as a list.
std::vector<std::uint8_t> triFileBytes(const TriModel& model);

}  // namespace vestrel
