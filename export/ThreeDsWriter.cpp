// The .3ds writer. lib3ds builds and writes every chunk: the model becomes one
// mesh "shape" with one point and one texel per vertex and one face per
// triangle (surface 0 first, degenerate triangles kept), and every surface
// becomes a material "shape" + its number naming the surface's texture. Faces
// refer to their material by name, so lib3ds may keep the materials in name
// order (shape10 before shape2).

#include <lib3ds/file.h>
#include <lib3ds/io.h>
#include <lib3ds/material.h>
#include <lib3ds/mesh.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "export/ModelShape.h"
#include "model/TriModel.h"
#include "util/Platform.h"

namespace vestrel {

namespace {

// A 3DS mesh counts its points and faces in 16 bits.
constexpr std::uint32_t kMax3dsCount = 65535;

struct MeshDeleter {
    void operator()(Lib3dsMesh* mesh) const { lib3ds_mesh_free(mesh); }
};
using MeshPtr = std::unique_ptr<Lib3dsMesh, MeshDeleter>;

struct FileDeleter {
    void operator()(Lib3dsFile* file) const { lib3ds_file_free(file); }
};
using FilePtr = std::unique_ptr<Lib3dsFile, FileDeleter>;

// lib3ds's names are 64-byte arrays: at most 63 characters and a zero.
template <std::size_t N>
void copyName(char (&target)[N], const std::string& name) {
    const std::size_t n = std::min(name.size(), N - 1);
    std::memcpy(target, name.data(), n);
    target[n] = '\0';
}

Status checkCounts(const TriModel& model) {
    // Larger counts would be cut to 16 bits in the file, or keep lib3ds's
    // 16-bit face loops from ever ending.
    if (model.vertexCount() > kMax3dsCount) {
        return Status::failure("too many vertices for a .3ds file: " +
                               std::to_string(model.vertexCount()) + " (at most 65535)");
    }
    if (model.triangleTotal > kMax3dsCount) {
        return Status::failure("too many triangles for a .3ds file: " +
                               std::to_string(model.triangleTotal) + " (at most 65535)");
    }
    return {};
}

Status outOfMemory() {
    return Status::failure("not enough memory to build the .3ds file");
}

// A list of zero entries may come back without storage; any other list must
// have it before it is filled.
bool hasList(const void* list, std::uint32_t count) {
    return list != nullptr || count == 0;
}

Status allocateLists(Lib3dsMesh* mesh, const TriModel& model) {
    const std::uint32_t n = model.vertexCount();
    const std::uint32_t faces = model.triangleTotal;
    if (!lib3ds_mesh_new_point_list(mesh, n) || !hasList(mesh->pointL, n) ||
        !lib3ds_mesh_new_texel_list(mesh, n) || !hasList(mesh->texelL, n) ||
        !lib3ds_mesh_new_face_list(mesh, faces) || !hasList(mesh->faceL, faces)) {
        return outOfMemory();
    }
    return {};
}

void fillPoints(Lib3dsMesh* mesh, const TriModel& model, float scale) {
    for (std::uint32_t i = 0; i < model.vertexCount(); ++i) {
        const TriVertex v = model.vertex(i);
        for (int k = 0; k < 3; ++k) {
            mesh->pointL[i].pos[k] = static_cast<float>(v.position[k] * scale);
        }
        mesh->texelL[i][0] = v.uv[0];
        mesh->texelL[i][1] = v.uv[1];
    }
}

void setColour(Lib3dsRgba& colour, float value) {
    // The fourth component keeps lib3ds's default.
    colour[0] = colour[1] = colour[2] = value;
}

Status addMaterial(Lib3dsFile* file, const std::string& name, const std::string& texture) {
    Lib3dsMaterial* material = lib3ds_material_new();
    if (!material)
        return outOfMemory();
    copyName(material->name, name);
    setColour(material->ambient, 1.0f);
    setColour(material->diffuse, 1.0f);
    setColour(material->specular, 0.5f);
    material->two_sided = LIB3DS_FALSE;
    copyName(material->texture1_map.name, texture);
    copyName(material->texture2_map.name, texture);
    lib3ds_file_insert_material(file, material);
    return {};
}

// One material per surface, and the surface's triangles as faces naming it.
Status addSurfaces(Lib3dsFile* file, Lib3dsMesh* mesh, const TriModel& model) {
    std::uint32_t f = 0;
    for (std::uint32_t j = 0; j < model.surfaceCount(); ++j) {
        const std::string materialName = "shape" + std::to_string(j);
        if (Status s = addMaterial(file, materialName, model.textureNames[j]); !s)
            return s;
        const auto& triangles = model.surfaceTriangles[j];
        for (std::uint32_t t = 0; t < model.surfaces[j].primitiveCount; ++t, ++f) {
            Lib3dsFace& face = mesh->faceL[f];
            copyName(face.material, materialName);
            for (int k = 0; k < 3; ++k) face.points[k] = triangles[t].index[k];
        }
    }
    return {};
}

// lib3ds writes through these onto a stdio file we open, so the path goes
// through our own (UTF-8 on every system) open.
Lib3dsBool ioError(void* self) {
    return std::ferror(static_cast<std::FILE*>(self)) != 0;
}
long ioSeek(void* self, long offset, Lib3dsIoSeek origin) {
    int whence = origin == LIB3DS_SEEK_SET   ? SEEK_SET
                 : origin == LIB3DS_SEEK_CUR ? SEEK_CUR
                                             : SEEK_END;
    return std::fseek(static_cast<std::FILE*>(self), offset, whence);
}
long ioTell(void* self) {
    return std::ftell(static_cast<std::FILE*>(self));
}
std::size_t ioRead(void* self, void* buffer, std::size_t size) {
    return std::fread(buffer, 1, size, static_cast<std::FILE*>(self));
}
std::size_t ioWrite(void* self, const void* buffer, std::size_t size) {
    return std::fwrite(buffer, 1, size, static_cast<std::FILE*>(self));
}

bool writeFile(Lib3dsFile* file, const std::string& path) {
    std::FILE* f = platform::openFile(path, "wb");
    if (!f)
        return false;
    Lib3dsIo* io = lib3ds_io_new(f, ioError, ioSeek, ioTell, ioRead, ioWrite);
    bool ok = io != nullptr && lib3ds_file_write(file, io);
    if (io)
        lib3ds_io_free(io);
    return std::fclose(f) == 0 && ok;
}

Status save(Lib3dsFile* file, const std::string& path) {
    errno = 0;
    if (writeFile(file, path))
        return {};
    std::string message = "cannot write " + path;
    if (errno != 0)
        message += std::string(": ") + std::strerror(errno);
    return Status::failure(message);
}

Status buildAndSave(const TriModel& model, float scale, const std::string& path) {
    FilePtr file(lib3ds_file_new());
    MeshPtr mesh(file ? lib3ds_mesh_new("shape") : nullptr);
    if (!mesh)
        return outOfMemory();
    if (Status s = allocateLists(mesh.get(), model); !s)
        return s;
    fillPoints(mesh.get(), model, scale);
    if (Status s = addSurfaces(file.get(), mesh.get(), model); !s)
        return s;
    // From here the file owns the mesh and frees it with everything else.
    lib3ds_file_insert_mesh(file.get(), mesh.release());
    return save(file.get(), path);
}

}  // namespace

Status TriModel::export3ds(float scale, const std::string& name, const std::string& folder) const {
    if (Status shape = checkModelShape(*this); !shape)
        return shape;
    if (Status counts = checkCounts(*this); !counts)
        return counts;
    return buildAndSave(*this, scale, folder + name + ".3ds");
}

}  // namespace vestrel
