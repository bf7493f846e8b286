/*
 * Reads glTF and OBJ models into a TriModel and turns a TriModel into the bytes of a .tri file.
 * importModelFile picks the importer by the file's extension and gives it a callback that reads
 * side files from the model's folder only. Each importer has its builder fill a Mesh, which
 * finishModel then scales, completes with normals, checks and packs. The caller's model is
 * replaced only as the last step of finishModel, so a failed import leaves it alone. triFileBytes
 * is a separate step that works on a finished model.
 */
#include "model/ModelImport.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "model/ImportMesh.h"
#include "util/Platform.h"
#include "util/TextFormat.h"

namespace vestrel {

namespace importing {

// finishModel gives this same refusal, so the message does not depend on where the limit was
// noticed. The number is written out in the text and has to change along with kMaxVertices.
Status tooManyVertices() {
    return Status::failure(
        "the model has more than 65536 vertices; a .tri model holds at most 65536 (16-bit "
        "indices)");
}

Status tooManyTriangles() {
    return Status::failure(
        formatC("the model has more than %zu triangles (each instance of a "
                "mesh counted), more than any model the game draws",
                kMaxImportTriangles));
}

Status tooManySurfaces() {
    return Status::failure(
        formatC("the model has more than %zu surfaces (primitives or "
                "materials, each instance counted)",
                kMaxSurfaces));
}

}  // namespace importing

namespace {

namespace fs = std::filesystem;

using importing::kMaxVertices;
using importing::Mesh;
using importing::Triangle;
using importing::Vertex;
// Both finishModel and triFileBytes put this type on their surfaces, because both store triangles
// as separate triples of indices.
constexpr std::uint32_t kListType = 4;
constexpr std::uintmax_t kMaxModelFile = std::uintmax_t(1) << 30;

// The cross product of the edges a-b and a-c. The coordinates are widened to double before the
// subtraction, so small faces far from the origin lose less. For a = (0,0,0), b = (1,0,0), c =
// (0,1,0) the result is (0,0,1), of length 1 for an area of one half; swapping b and c turns it
// round.
void cross(const float* a, const float* b, const float* c, double* out) {
    const double u[3] = {double(b[0]) - a[0], double(b[1]) - a[1], double(b[2]) - a[2]};
    const double v[3] = {double(c[0]) - a[0], double(c[1]) - a[1], double(c[2]) - a[2]};
    out[0] = u[1] * v[2] - u[2] * v[1];
    out[1] = u[2] * v[0] - u[0] * v[2];
    out[2] = u[0] * v[1] - u[1] * v[0];
}

// Normals of the vertices that have none: the sum of the faces' cross
// products (each as long as twice its face's area), made unit length. A
// vertex on no face of any area points up (0, 1, 0).
void computeMissingNormals(Mesh& mesh) {
    std::vector<std::array<double, 3>> sums(mesh.vertices.size(), {0, 0, 0});
    bool any = false;
    for (const Vertex& v : mesh.vertices) any = any || !v.hasNormal;
    if (!any)
        return;
    for (const auto& surface : mesh.surfaces) {
        for (const Triangle& t : surface) {
            double n[3];
            cross(mesh.vertices[t[0]].position, mesh.vertices[t[1]].position,
                  mesh.vertices[t[2]].position, n);
            // Adding the raw product is what weights by area: a face twice as large pulls twice as
            // hard. Vertices that came with a normal collect a sum too, but the loop below passes
            // over them.
            for (std::uint32_t i : t) {
                for (int k = 0; k < 3; ++k) sums[i][k] += n[k];
            }
        }
    }
    for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
        Vertex& v = mesh.vertices[i];
        if (v.hasNormal)
            continue;
        const auto& s = sums[i];
        const double length = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
        // A sum of zero length (no face, flat faces, or faces that cancel out) cannot be divided
        // by, and a NaN length fails the first test, so both end in the fixed normal below.
        if (length > 0 && std::isfinite(length)) {
            for (int k = 0; k < 3; ++k) v.normal[k] = float(s[k] / length);
        } else {
            v.normal[0] = 0, v.normal[1] = 1, v.normal[2] = 0;
        }
        v.hasNormal = true;
    }
}

}  // namespace

// The mesh is used up as working storage: its positions are scaled and its normals filled in
// place, so a second call with the same mesh would scale it twice. The cheap refusals come first,
// before the mesh is changed.
Status importing::finishModel(Mesh& mesh, const ImportOptions& options, TriModel& out) {
    if (mesh.vertices.size() > kMaxVertices)
        return importing::tooManyVertices();
    bool faces = false;
    for (const auto& surface : mesh.surfaces) faces = faces || !surface.empty();
    if (!faces)
        return Status::failure("no faces: the file holds no triangles to import");
    if (options.vertexSize < sizeof(TriVertex))
        return Status::failure("the vertex size must be at least 32 bytes");
    for (Vertex& v : mesh.vertices) {
        for (float& p : v.position) p *= options.scale;  // a float product, as the exporters
    }
    computeMissingNormals(mesh);
    // This check comes after the scaling and the normals, so it also catches a finite position
    // that the scale pushed past the range of a float.
    for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
        const Vertex& v = mesh.vertices[i];
        bool finite = true;
        for (float f : v.position) finite = finite && std::isfinite(f);
        for (float f : v.normal) finite = finite && std::isfinite(f);
        for (float f : v.uv) finite = finite && std::isfinite(f);
        if (!finite)
            return Status::failure(formatC("vertex %zu holds a number that is not finite", i));
    }

    TriModel m;
    m.header.versionMajor = options.versionMajor;
    m.header.versionMinor = options.versionMinor;
    m.header.vertexSize = options.vertexSize;
    m.header.vertexCount = std::uint32_t(mesh.vertices.size());
    m.header.surfaceCount = std::uint32_t(mesh.surfaces.size());
    // Filled with zeros because a vertex may be larger than the 32 bytes copied below. With a
    // vertexSize of 40, vertex 2 starts at byte 80, its data end at byte 111, and bytes 112 to 119
    // stay zero.
    m.vertexData.assign(mesh.vertices.size() * options.vertexSize, 0);
    for (int k = 0; k < 3; ++k) {
        float low = 0, high = 0;
        for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
            const float p = mesh.vertices[i].position[k];
            // The first vertex sets both ends. Starting from 0 would stretch the box to the
            // origin: positions from 2 to 5 must give 2 and 5, not 0 and 5.
            low = i == 0 ? p : std::min(low, p);
            high = i == 0 ? p : std::max(high, p);
        }
        m.header.boundsMin[k] = low;
        m.header.boundsMax[k] = high;
    }
    for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
        const Vertex& v = mesh.vertices[i];
        TriVertex tv{};
        std::memcpy(tv.position, v.position, sizeof tv.position);
        std::memcpy(tv.normal, v.normal, sizeof tv.normal);
        std::memcpy(tv.uv, v.uv, sizeof tv.uv);
        std::memcpy(m.vertexData.data() + i * options.vertexSize, &tv, sizeof tv);
    }
    for (std::size_t j = 0; j < mesh.surfaces.size(); ++j) {
        // A surface without triangles is kept with a count of 0, so that surfaces,
        // surfaceTriangles and textureNames go on matching by index.
        TriSurface surface;
        surface.primitiveType = kListType;
        surface.primitiveCount = std::uint32_t(mesh.surfaces[j].size());
        m.surfaces.push_back(surface);
        TriangleList triangles;
        triangles.reserve(mesh.surfaces[j].size());
        for (const Triangle& t : mesh.surfaces[j]) {
            // Narrowing loses nothing: with at most 65536 vertices the highest index is 65535.
            triangles.push_back({{std::uint16_t(t[0]), std::uint16_t(t[1]), std::uint16_t(t[2])}});
        }
        m.surfaceTriangles.push_back(std::move(triangles));
        m.triangleTotal += surface.primitiveCount;
    }
    m.textureNames = mesh.textures;
    // Pads with empty names, meaning no texture, or cuts the list, so there is exactly one name
    // per surface.
    m.textureNames.resize(mesh.surfaces.size());
    out = std::move(m);
    return {};
}

namespace {

std::string lowerExtension(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.rfind('/');
    // A dot before the last slash belongs to a folder, so "v1.2/ship" has no extension, while
    // "v1.2/Ship.OBJ" gives ".obj".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    std::string ext = path.substr(dot);
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

// Only a regular file is read (a pipe or /dev/zero would never end), and
// none larger than a model can sensibly be; the file is opened first and
// then looked at, so it cannot be swapped for a pipe in between.
Status readWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes) {
    const int fd = platform::openForReading(path);
    if (fd < 0)
        return Status::failure(std::strerror(errno));
    platform::FileKind kind;
    std::uint64_t size = 0;
    Status s;
    // kind is looked at only when describe succeeded. A file of exactly 1 GiB still passes the
    // size test below.
    if (!platform::describe(fd, kind, size) || kind != platform::FileKind::kRegular)
        s = Status::failure("not a regular file");
    else if (size > kMaxModelFile)
        s = Status::failure("larger than 1 GiB");
    if (s) {
        bytes.resize(std::size_t(size));
        std::size_t have = 0;
        // Starting at 1 lets an empty file through: the loop never runs, and n must not look like
        // a read error afterwards.
        long long n = 1;
        while (have < bytes.size() &&
               (n = platform::readSome(fd, bytes.data() + have, bytes.size() - have)) > 0)
            have += std::size_t(n);
        // errno is turned into text before closeFile, which could overwrite it.
        if (n < 0)
            s = Status::failure(std::strerror(errno));
        bytes.resize(have);  // a file that shrank meanwhile is read as it is now
    }
    platform::closeFile(fd);
    return s;
}

// Whether path lies in folder (both real paths, links resolved).
bool liesIn(const fs::path& path, const fs::path& folder) {
    // Compares whole path components, not text. From /m/a, the file /m/ab/x is "../ab/x" and is
    // refused, though its text begins with "/m/a"; the folder itself gives "." and is refused too.
    // An empty result means that no relative path exists.
    const fs::path relative = path.lexically_relative(folder);
    return !relative.empty() && *relative.begin() != ".." && *relative.begin() != ".";
}

// A file the model at modelPath refers to by name, read only when its real
// path lies in the real path of the model's folder: an absolute name, ".."
// above the folder and a link (or a linked folder) leading out are refused.
Status readBeside(const fs::path& modelPath, const std::string& name,
                  std::vector<std::uint8_t>& bytes) {
    std::error_code ec;
    // A bare file name such as "ship.obj" has no parent path, so the current folder stands in for
    // it.
    const fs::path folder = fs::canonical(
        modelPath.parent_path().empty() ? fs::current_path(ec) : modelPath.parent_path(), ec);
    if (ec)
        return Status::failure("the model's folder cannot be resolved: " + ec.message());
    const fs::path named = platform::fsPath(name);
    // Joining a rooted name to folder would drop the folder. The two root tests differ on Windows,
    // where "C:x" has a root name but no root directory.
    if (name.empty() || named.has_root_name() || named.has_root_directory())
        return Status::failure("not a name inside the model's folder");
    // Resolves links and ".." before the place is judged, so "../ship/skin.png" is accepted when
    // the model's own folder is called ship. The file has to exist, or canonical reports the
    // error.
    const fs::path real = fs::canonical(folder / named, ec);
    if (ec)
        return Status::failure(ec.message());
    if (!liesIn(real, folder))
        return Status::failure("it lies outside the model's folder");
    // Opens the resolved path, the one that was just checked, not the name as given.
    return readWholeFile(platform::utf8Of(real), bytes);
}

}  // namespace

Status importGltf(ByteSpan bytes, bool binary, const ModelFileReader& readFile,
                  const ImportOptions& options, TriModel& out, ImportWarnings*) {
    Mesh mesh;
    if (Status s = importing::buildGltfMesh(bytes, binary, readFile, mesh); !s)
        return s;
    return importing::finishModel(mesh, options, out);
}

Status importObj(ByteSpan bytes, const ModelFileReader& readFile, const ImportOptions& options,
                 TriModel& out, ImportWarnings* warnings) {
    Mesh mesh;
    // Warnings are gathered here first and appended to the caller's list only after finishModel
    // has succeeded. A refused model adds none, and the builder always has a list to write to even
    // when the caller passed null.
    ImportWarnings said;
    if (Status s = importing::buildObjMesh(bytes, readFile, mesh, said); !s)
        return s;
    if (Status s = importing::finishModel(mesh, options, out); !s)
        return s;
    if (warnings)
        warnings->insert(warnings->end(), said.begin(), said.end());
    return {};
}

Status importModelFile(const std::string& path, const ImportOptions& options, TriModel& out,
                       ImportWarnings* warnings) {
    const std::string ext = lowerExtension(path);
    if (ext != ".glb" && ext != ".gltf" && ext != ".obj")
        return Status::failure(path + ": not a .glb, .gltf or .obj file");
    std::vector<std::uint8_t> bytes;
    if (Status s = readWholeFile(path, bytes); !s)
        return Status::failure(path + ": cannot read the file: " + s.message());
    const fs::path modelPath = platform::fsPath(path);
    // The callback holds modelPath by reference, so it must not be kept beyond this call.
    ModelFileReader beside = [&modelPath](const std::string& name,
                                          std::vector<std::uint8_t>& side) {
        return readBeside(modelPath, name, side);
    };
    Status s = ext == ".obj" ? importObj(bytes, beside, options, out, warnings)
                             : importGltf(bytes, ext == ".glb", beside, options, out, warnings);
    if (!s)
        return Status::failure(path + ": " + s.message());
    return {};
}

std::vector<std::uint8_t> triFileBytes(const TriModel& model) {
    TriHeader header = model.header;
    // Counted afresh from the surfaces, so the header agrees with the blocks written even if
    // surfaces were added or removed. The other header values are taken from the model as they
    // are.
    header.surfaceCount = std::uint32_t(model.surfaces.size());
    std::vector<TriSurfaceBlock> surfaces(model.surfaces.size());
    for (std::size_t j = 0; j < model.surfaces.size(); ++j) {
        // The smaller of the recorded count and the triangles present: a record of 5 with 3
        // triangles writes 3, and a surface with no entry in surfaceTriangles writes 0. The
        // record's count is then set to match.
        const std::size_t kept = std::min<std::size_t>(
            model.surfaces[j].primitiveCount,
            j < model.surfaceTriangles.size() ? model.surfaceTriangles[j].size() : 0);
        TriSurfaceBlock& list = surfaces[j];
        list.record = model.surfaces[j];
        // Whatever type the record had, the indices below are written as separate triangles, so
        // the type has to say so.
        list.record.primitiveType = kListType;
        list.record.primitiveCount = std::uint32_t(kept);
        for (std::size_t t = 0; t < kept; ++t) {
            const TriTriangle& triangle = model.surfaceTriangles[j][t];
            list.indices.insert(list.indices.end(), std::begin(triangle.index),
                                std::end(triangle.index));
        }
    }
    return encodeTri(header, model.vertexData, surfaces);
}

}  // namespace vestrel
