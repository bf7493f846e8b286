#pragma once

// What the glTF and OBJ importers build before it becomes a TriModel.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "model/ModelImport.h"

namespace vestrel::importing {

using Triangle = std::array<std::uint32_t, 3>;

struct Vertex {
    float position[3] = {};
    float normal[3] = {};
    float uv[2] = {};
    bool hasNormal = false;
};

// Vertices shared by index, and surfaces of triangles with their textures.
struct Mesh {
    std::vector<Vertex> vertices;
    std::vector<std::vector<Triangle>> surfaces;
    std::vector<std::string> textures;  // one per surface, empty for none
};

// More than this many vertices cannot be named by 16-bit indices.
constexpr std::size_t kMaxVertices = 65536;
// One surface per texture: no real model comes near.
constexpr std::size_t kMaxSurfaces = 65536;

// The refusals both importers give when a limit is passed while reading.
Status tooManyVertices();
Status tooManyTriangles();
Status tooManySurfaces();

// The .tri model of mesh with the header values of options: positions
// scaled, missing normals computed (area-weighted), bounds from the
// positions, one list surface per mesh surface. Refused, out untouched: more
// than kMaxVertices vertices, no triangles, a vertex size under 32 bytes, a
// number that is not finite. The indices must name vertices of the mesh.
Status finishModel(Mesh& mesh, const ImportOptions& options, TriModel& out);

Status buildGltfMesh(ByteSpan bytes, bool binary, const ModelFileReader& readFile, Mesh& mesh);
Status buildObjMesh(ByteSpan bytes, const ModelFileReader& readFile, Mesh& mesh,
                    ImportWarnings& warnings);

}  // namespace vestrel::importing
