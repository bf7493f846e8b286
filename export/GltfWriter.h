#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "archive/ArchiveSet.h"
#include "model/TextureSlots.h"
#include "model/TriModel.h"
#include "util/Status.h"

namespace vestrel {

// The texture of one surface as the glTF writer takes it.
struct GltfTexture {
    // The texture's file name; empty: the surface has no texture.
    std::string name;
    // The .dds bytes of a texture from the archives, converted to PNG and
    // stored with the model. Absent: a name only, which the file refers to by
    // that name.
    std::optional<std::vector<std::uint8_t>> ddsBytes;
};

// One texture per surface, in surface order. A surface past the end of the
// list takes the model's textureNames entry as a name only.
using GltfTextures = std::vector<GltfTexture>;

// The textures of the slots: archive slots with their entry's bytes, names
// from disk as names only.
GltfTextures gltfTexturesFromSlots(const TextureSlots& slots, const ArchiveSet& archives);

// Writes the model as glTF 2.0: binary writes folder + name + ".glb", one
// file holding everything; otherwise folder + name + ".gltf" with name +
// ".bin" and the PNG textures beside it. One mesh "shape" with one primitive
// per surface that keeps a triangle, material "shape" + j for surface j,
// positions multiplied by scale (32-bit float products), normals and texture
// coordinates as stored, degenerate triangles dropped.
//
// Refused, with nothing written: a model whose counts disagree with its data,
// a triangle naming a vertex the model does not have, a position or texture
// coordinate that is not a finite number. Normals that are not of unit length
// are left out (glTF requires unit normals; viewers then compute their own).
//
// A texture that cannot be converted leaves its surface untextured and makes
// the result a failure naming it; so does a texture name that had to be made
// safe to be used as a file name, and any file that could not be written.
// Names that are not UTF-8 reach the file as UTF-8 (read as Windows-1250,
// the game's code page). When the model file itself cannot be written,
// nothing this export wrote stays behind; no exception leaves it.
Status exportGltf(const TriModel& model, float scale, const std::string& name,
                  const std::string& folder, const GltfTextures& textures, bool binary);

}  // namespace vestrel
