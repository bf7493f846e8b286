// glTF 2.0 (through tinygltf) into the importers' mesh.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string_view>
#include <unordered_map>

#include "util/TinyGltf.h"
#include "model/ImportMesh.h"
#include "util/TextFormat.h"

namespace vestrel::importing {

namespace {

using Matrix = std::array<double, 16>;  // column-major, as glTF stores it

constexpr Matrix kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Element (row, column) lies at column * 4 + row. The product applies b first and a second, so a
// parent's transform goes on the left of its child's.
Matrix multiply(const Matrix& a, const Matrix& b) {
    Matrix r{};
    for (int c = 0; c < 4; ++c) {
        for (int row = 0; row < 4; ++row) {
            double sum = 0;
            for (int k = 0; k < 4; ++k) sum += a[k * 4 + row] * b[c * 4 + k];
            r[c * 4 + row] = sum;
        }
    }
    return r;
}

// A node's own transform: its matrix, or translation * rotation * scale.
Matrix localMatrix(const tinygltf::Node& node) {
    // A full matrix wins over the separate parts. A part whose vector does not have the expected
    // size, such as one the node leaves out, stays the identity.
    if (node.matrix.size() == 16) {
        Matrix m;
        std::copy(node.matrix.begin(), node.matrix.end(), m.begin());
        return m;
    }
    Matrix t = kIdentity, r = kIdentity, s = kIdentity;
    if (node.translation.size() == 3) {
        for (int k = 0; k < 3; ++k) t[12 + k] = node.translation[std::size_t(k)];
    }
    if (node.rotation.size() == 4) {
        const double x = node.rotation[0], y = node.rotation[1], z = node.rotation[2],
                     w = node.rotation[3];
        // Written column by column from the quaternion (x, y, z, w), which is taken to have unit
        // length and is not normalized here. For a quarter turn about z, z = w = 0.7071, the first
        // column comes out as (0, 1, 0): the x axis turns onto y.
        r = {1 - 2 * (y * y + z * z),
             2 * (x * y + z * w),
             2 * (x * z - y * w),
             0,
             2 * (x * y - z * w),
             1 - 2 * (x * x + z * z),
             2 * (y * z + x * w),
             0,
             2 * (x * z + y * w),
             2 * (y * z - x * w),
             1 - 2 * (x * x + y * y),
             0,
             0,
             0,
             0,
             1};
    }
    if (node.scale.size() == 3) {
        for (int k = 0; k < 3; ++k) s[k * 5] = node.scale[std::size_t(k)];
    }
    // Scale acts first, then rotation, then translation, the order glTF prescribes. Swapping the
    // factors would scale the offset or shear a rotated node.
    return multiply(t, multiply(r, s));
}

// Determinant of the upper 3 x 3; the translation plays no part. Its sign tells primitive()
// whether the transform mirrors, and normalMatrix() divides by it.
double determinant3(const Matrix& m) {
    return m[0] * (m[5] * m[10] - m[9] * m[6]) - m[4] * (m[1] * m[10] - m[9] * m[2]) +
           m[8] * (m[1] * m[6] - m[5] * m[2]);
}

// The inverse transpose of the upper 3 x 3, which carries normals.
std::array<double, 9> normalMatrix(const Matrix& m) {
    const double a = m[0], b = m[4], c = m[8], d = m[1], e = m[5], f = m[9], g = m[2], h = m[6],
                 i = m[10];
    const double det = determinant3(m);
    // A transform that flattens a direction, such as a scale of 0, has no inverse. The factor 0
    // then makes every normal zero instead of infinite or NaN, and numberVertices() leaves such a
    // normal undivided.
    const double k = det == 0 ? 0 : 1 / det;
    // Row-major rows of (M^-1)^T: the cofactors divided by the determinant.
    return {(e * i - f * h) * k, (f * g - d * i) * k, (d * h - e * g) * k,
            (c * h - b * i) * k, (a * i - c * g) * k, (b * g - a * h) * k,
            (b * f - c * e) * k, (c * d - a * f) * k, (a * e - b * d) * k};
}

// One accessor's elements, every byte checked to lie in its buffer.
struct AccessorData {
    // Points into a buffer of the tinygltf model and owns nothing, so the model must outlive it
    // and its buffers must not change.
    const std::uint8_t* data = nullptr;
    std::size_t stride = 0;
    std::size_t count = 0;
    int componentType = 0;
    int components = 0;
    bool normalized = false;

    // Part k of element i as a double, which holds every 32-bit unsigned index exactly. There is
    // no range check here: i must be below count and k below components, the range accessorData()
    // has verified. Values are copied with memcpy because nothing guarantees their alignment in
    // the buffer.
    double component(std::size_t i, int k) const {
        const std::uint8_t* p = data + i * stride;
        switch (componentType) {
            case TINYGLTF_COMPONENT_TYPE_FLOAT: {
                float f;
                std::memcpy(&f, p + 4 * k, 4);
                return f;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                return normalized ? p[k] / 255.0 : p[k];
            case TINYGLTF_COMPONENT_TYPE_BYTE: {
                double v = static_cast<std::int8_t>(p[k]);
                // Signed normalized values reach one step past -1: -128 / 127 is about -1.008, so
                // it is clamped to -1. The 16-bit case does the same for -32768.
                return normalized ? std::max(v / 127.0, -1.0) : v;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                std::uint16_t v;
                std::memcpy(&v, p + 2 * k, 2);
                return normalized ? v / 65535.0 : v;
            }
            case TINYGLTF_COMPONENT_TYPE_SHORT: {
                std::int16_t v;
                std::memcpy(&v, p + 2 * k, 2);
                return normalized ? std::max(v / 32767.0, -1.0) : double(v);
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
                std::uint32_t v;
                std::memcpy(&v, p + 4 * k, 4);
                return v;
            }
        }
        return 0;
    }
};

int componentSize(int type) {
    switch (type) {
        case TINYGLTF_COMPONENT_TYPE_BYTE:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
            return 1;
        case TINYGLTF_COMPONENT_TYPE_SHORT:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
            return 2;
        case TINYGLTF_COMPONENT_TYPE_FLOAT:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
            return 4;
    }
    // Zero marks a component type that component() cannot read; accessorData() refuses the
    // accessor on it. A type added here needs its case there too.
    return 0;
}

// Resolves accessor, buffer view and buffer in turn, checking each index before it is used, and
// fills out only once everything has passed. The caller states how many components it expects (1
// for indices, 2 for UVs, 3 for positions and normals), and any other element type is refused.
Status accessorData(const tinygltf::Model& gltf, int index, int components, AccessorData& out) {
    auto bad = [index](const char* why) {
        return Status::failure(formatC("accessor %d: %s", index, why));
    };
    if (index < 0 || std::size_t(index) >= gltf.accessors.size())
        return bad("no such accessor");
    const tinygltf::Accessor& a = gltf.accessors[std::size_t(index)];
    if (a.sparse.isSparse)
        return bad("sparse accessors are not supported");
    if (a.bufferView < 0 || std::size_t(a.bufferView) >= gltf.bufferViews.size())
        return bad("no buffer view");
    const tinygltf::BufferView& view = gltf.bufferViews[std::size_t(a.bufferView)];
    if (view.buffer < 0 || std::size_t(view.buffer) >= gltf.buffers.size())
        return bad("no buffer");
    const std::vector<unsigned char>& buffer = gltf.buffers[std::size_t(view.buffer)].data;
    const int size = componentSize(a.componentType);
    const int have = tinygltf::GetNumComponentsInType(std::uint32_t(a.type));
    if (size == 0 || have != components)
        return bad("unexpected element type");
    const std::uint64_t element = std::uint64_t(size) * std::uint64_t(components);
    // A stride of 0 means the elements are packed tightly, so the element size takes its place.
    // This also keeps the division below from dividing by zero.
    const std::uint64_t stride = view.byteStride != 0 ? view.byteStride : element;
    // The offset is tested before it is subtracted, so the unsigned difference cannot wrap. A
    // stride shorter than an element is refused, since elements would overlap.
    if (stride < element || view.byteOffset > buffer.size() ||
        view.byteLength > buffer.size() - view.byteOffset || a.byteOffset > view.byteLength)
        return bad("its data lie outside the buffer");
    const std::uint64_t room = view.byteLength - a.byteOffset;
    // The last element needs only its own bytes, not a full stride. Three 12-byte elements with
    // stride 16 need 12 + 2 * 16 = 44 bytes: with 44 the quotient is 32 / 16 = 2 and they fit,
    // with 43 it is 1 and they are refused. Dividing instead of multiplying keeps a huge count
    // from overflowing.
    if (a.count != 0 && (room < element || (a.count - 1) > (room - element) / stride))
        return bad("its data lie outside the buffer");
    out.data = buffer.data() + view.byteOffset + a.byteOffset;
    out.stride = std::size_t(stride);
    out.count = a.count;
    out.componentType = a.componentType;
    out.components = components;
    out.normalized = a.normalized;
    return {};
}

// A primitive's triangles as accessor indices, before vertices are numbered.
struct PendingPrimitive {
    // An index into groups_ rather than a pointer, because groups_ reallocates as it grows.
    std::size_t group;
    std::vector<Triangle> triangles;
};

// Vertices that share their attributes and their node: numbered together.
// Only the elements the triangles use are kept, so a node instancing a mesh
// costs its triangles, not the whole accessor.
struct Group {
    // Accessor indices; -1 stands for an attribute the primitive lacks. Positions are required, so
    // that one is set for every group made.
    int position = -1, normal = -1, uv = -1;
    Matrix world;
    // The mapped value is a placeholder 0 until numberVertices() assigns the real number; before
    // that only the keys mean something.
    std::unordered_map<std::uint32_t, std::uint32_t> number;  // element -> vertex
};

// The triangles count indices make in mode (the most, for strips and fans).
std::size_t trianglesFrom(int mode, std::size_t count) {
    if (mode == TINYGLTF_MODE_TRIANGLES)
        return count / 3;
    // A strip or fan of 5 indices makes 5 - 2 = 3 triangles. The test for fewer than 3 keeps the
    // unsigned subtraction from wrapping.
    return count < 3 ? 0 : count - 2;
}

// Works in two passes. visit() walks the node trees and primitive() collects triangles, groups and
// texture names while the limits are counted; numberVertices() then writes the mesh. The members
// accumulate and are never reset, so one reader serves one read(). It holds the model by
// reference, and the model must outlive it.
class GltfReader {
public:
    explicit GltfReader(const tinygltf::Model& gltf)
        : gltf_(gltf), reached_(gltf.nodes.size(), false) {}
    Status read(Mesh& mesh);

private:
    Status visit(int node, const Matrix& parent, int depth);
    Status primitive(const tinygltf::Primitive& p, const Matrix& world, std::size_t instance);
    Status indices(const tinygltf::Primitive& p, int mode, std::size_t vertexCount,
                   std::vector<std::uint32_t>& out);
    Status takeTriangles(std::size_t count);
    std::string textureOf(int material) const;
    Status numberVertices(Mesh& mesh);

    const tinygltf::Model& gltf_;
    std::vector<bool> reached_;  // per node
    std::vector<Group> groups_;
    // Key: mesh instance, then the position, normal and UV accessors; value: the index in groups_.
    std::map<std::array<std::int64_t, 4>, std::size_t> groupOf_;
    std::vector<PendingPrimitive> primitives_;
    // Parallel to primitives_: entry j names the texture of primitive j, so the two must grow
    // together.
    std::vector<std::string> textures_;
    std::size_t instances_ = 0;
    std::size_t vertices_ = 0, triangles_ = 0;  // over every instance so far
};

// Counted before the indices are read, so a mesh instanced many times is
// refused before its copies take the memory.
Status GltfReader::takeTriangles(std::size_t count) {
    // triangles_ never exceeds the limit, so the subtraction cannot wrap, whereas adding count
    // first could overflow.
    if (count > kMaxImportTriangles - triangles_)
        return tooManyTriangles();
    triangles_ += count;
    return {};
}

Status GltfReader::indices(const tinygltf::Primitive& p, int mode, std::size_t vertexCount,
                           std::vector<std::uint32_t>& out) {
    // Without an index accessor the vertices are used in their stored order: 0, 1, 2 and so on.
    // The triangles are claimed before the list is allocated.
    if (p.indices < 0) {
        if (Status s = takeTriangles(trianglesFrom(mode, vertexCount)); !s)
            return s;
        out.resize(vertexCount);
        for (std::size_t i = 0; i < vertexCount; ++i) out[i] = std::uint32_t(i);
        return {};
    }
    AccessorData data;
    if (Status s = accessorData(gltf_, p.indices, 1, data); !s)
        return s;
    // A negative index would pass the upper-bound test below and then be converted to unsigned,
    // and a float could carry a fraction, so these types are refused up front.
    if (data.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT ||
        data.componentType == TINYGLTF_COMPONENT_TYPE_BYTE ||
        data.componentType == TINYGLTF_COMPONENT_TYPE_SHORT)
        return Status::failure("indices must be unsigned integers");
    if (Status s = takeTriangles(trianglesFrom(mode, data.count)); !s)
        return s;
    // An index must come back as the stored integer. Were the flag left set, a byte index of 255
    // would be read as 1.0.
    data.normalized = false;
    out.resize(data.count);
    for (std::size_t i = 0; i < data.count; ++i) {
        const double v = data.component(i, 0);
        if (v >= double(vertexCount))
            return Status::failure(
                formatC("index %.0f past the last vertex (%zu)", v, vertexCount));
        out[i] = std::uint32_t(v);
    }
    return {};
}

// Lists as they are; strips and fans as lists, their joining (degenerate)
// triangles dropped as the .tri loader drops a strip's.
std::vector<Triangle> trianglesOf(int mode, const std::vector<std::uint32_t>& idx) {
    std::vector<Triangle> out;
    if (mode == TINYGLTF_MODE_TRIANGLES) {
        // One or two indices left over at the end make no triangle and are ignored, matching the
        // count / 3 that was claimed.
        for (std::size_t t = 0; t + 2 < idx.size(); t += 3)
            out.push_back({idx[t], idx[t + 1], idx[t + 2]});
        return out;
    }
    for (std::size_t i = 0; i + 2 < idx.size(); ++i) {
        // Every second triangle of a strip runs the other way round, so its last two corners are
        // swapped to keep one facing: indices 0, 1, 2, 3 give (0, 1, 2) and (1, 3, 2). As a fan
        // they give (1, 2, 0) and (2, 3, 0), around the first index.
        Triangle t = mode == TINYGLTF_MODE_TRIANGLE_FAN ? Triangle{idx[i + 1], idx[i + 2], idx[0]}
                     : i % 2 == 0                       ? Triangle{idx[i], idx[i + 1], idx[i + 2]}
                                                        : Triangle{idx[i], idx[i + 2], idx[i + 1]};
        if (t[0] != t[1] && t[1] != t[2] && t[0] != t[2])
            out.push_back(t);
    }
    return out;
}

// Follows material, base colour texture and image, and returns an empty name as soon as a link is
// absent or out of range, so a missing texture never fails the import.
std::string GltfReader::textureOf(int material) const {
    if (material < 0 || std::size_t(material) >= gltf_.materials.size())
        return {};
    const int texture =
        gltf_.materials[std::size_t(material)].pbrMetallicRoughness.baseColorTexture.index;
    if (texture < 0 || std::size_t(texture) >= gltf_.textures.size())
        return {};
    const int source = gltf_.textures[std::size_t(texture)].source;
    if (source < 0 || std::size_t(source) >= gltf_.images.size())
        return {};
    const tinygltf::Image& image = gltf_.images[std::size_t(source)];
    // A data URI holds the image bytes themselves and names no file, so such an image, like one
    // without a URI, goes by its name field, which may be empty.
    if (!image.uri.empty() && image.uri.rfind("data:", 0) != 0)
        return image.uri;
    return image.name;
}

Status GltfReader::primitive(const tinygltf::Primitive& p, const Matrix& world,
                             std::size_t instance) {
    const int mode = p.mode < 0 ? TINYGLTF_MODE_TRIANGLES : p.mode;
    if (mode != TINYGLTF_MODE_TRIANGLES && mode != TINYGLTF_MODE_TRIANGLE_STRIP &&
        mode != TINYGLTF_MODE_TRIANGLE_FAN)
        return Status::failure("points and lines cannot be imported, only triangles");
    auto attribute = [&p](const char* name) {
        auto it = p.attributes.find(name);
        return it == p.attributes.end() ? -1 : it->second;
    };
    const int position = attribute("POSITION");
    if (position < 0)
        return Status::failure("a primitive without positions");
    AccessorData positions;
    // Only the count is used in this method, to bound the indices; the coordinates are read later
    // in numberVertices().
    if (Status s = accessorData(gltf_, position, 3, positions); !s)
        return s;
    if (primitives_.size() >= kMaxSurfaces)
        return tooManySurfaces();
    std::vector<std::uint32_t> idx;
    if (Status s = indices(p, mode, positions.count, idx); !s)
        return s;

    // The instance is part of the key because two nodes showing the same mesh have different world
    // transforms and need their own vertices. Primitives of one node that use the same three
    // accessors share a group, and so share vertices.
    const std::array<std::int64_t, 4> key = {std::int64_t(instance), position, attribute("NORMAL"),
                                             attribute("TEXCOORD_0")};
    // groups_.size() is the index the new group gets when it is pushed below; for a key already
    // known, the stored index stays.
    auto [it, added] = groupOf_.try_emplace(key, groups_.size());
    if (added) {
        Group g;
        g.position = position;
        g.normal = key[2];
        g.uv = key[3];
        g.world = world;
        groups_.push_back(std::move(g));
    }
    Group& group = groups_[it->second];
    std::vector<Triangle> triangles = trianglesOf(mode, idx);
    // A mirroring transform turns the faces inside out: the corners turn back.
    const bool mirrored = determinant3(world) < 0;
    for (Triangle& t : triangles) {
        if (mirrored)
            std::swap(t[1], t[2]);
        for (std::uint32_t i : t) {
            // Only an element's first use in its group counts towards the vertex limit: triangles
            // (0, 1, 2) and (1, 3, 2) add 4 vertices, not 6.
            if (group.number.try_emplace(i, 0).second && ++vertices_ > kMaxVertices)
                return tooManyVertices();
        }
    }
    primitives_.push_back({it->second, std::move(triangles)});
    textures_.push_back(textureOf(p.material));
    return {};
}

// The nodes form trees: a node reached a second time (a loop, or a node
// listed twice as a child) is refused, so no node is visited more than once
// however the lists double up.
Status GltfReader::visit(int node, const Matrix& parent, int depth) {
    // Checked before anything is indexed with node, since roots and child lists come straight from
    // the file.
    if (node < 0 || std::size_t(node) >= gltf_.nodes.size())
        return Status::failure(formatC("the scene names node %d, which does not exist", node));
    if (reached_[std::size_t(node)])
        return Status::failure(
            formatC("node %d is reached twice: the node hierarchy loops or gives a node two "
                    "parents",
                    node));
    // The walk recurses once per level, so this bounds the stack. A root has depth 0, and depth
    // 256 still passes.
    if (depth > 256)
        return Status::failure("the node hierarchy is more than 256 levels deep");
    // Marked before the children are visited; otherwise a node that is its own descendant would be
    // noticed only at the depth limit.
    reached_[std::size_t(node)] = true;
    const tinygltf::Node& n = gltf_.nodes[std::size_t(node)];
    const Matrix world = multiply(parent, localMatrix(n));
    if (n.mesh >= 0) {
        if (std::size_t(n.mesh) >= gltf_.meshes.size())
            return Status::failure(formatC("node %d names a mesh that does not exist", node));
        // One number per mesh-bearing node, taken once for all primitives of the mesh so that they
        // can share groups.
        const std::size_t instance = instances_++;
        for (const tinygltf::Primitive& p : gltf_.meshes[std::size_t(n.mesh)].primitives) {
            if (Status s = primitive(p, world, instance); !s)
                return Status::failure(formatC("node %d: ", node) + s.message());
        }
    }
    for (int child : n.children) {
        if (Status s = visit(child, world, depth + 1); !s)
            return s;
    }
    return {};
}

// Each group's used vertices in the order of their numbers in the file, so a
// model whose primitives share one vertex list keeps its vertex numbers.
Status GltfReader::numberVertices(Mesh& mesh) {
    for (Group& g : groups_) {
        AccessorData positions, normals, uvs;
        if (Status s = accessorData(gltf_, g.position, 3, positions); !s)
            return s;
        if (g.normal >= 0) {
            if (Status s = accessorData(gltf_, g.normal, 3, normals); !s)
                return s;
        }
        if (g.uv >= 0) {
            if (Status s = accessorData(gltf_, g.uv, 2, uvs); !s)
                return s;
        }
        // The indices were checked against the position count alone, and component() checks
        // nothing, so shorter normals or UVs would be read past their end. Longer ones do no harm.
        if ((g.normal >= 0 && normals.count < positions.count) ||
            (g.uv >= 0 && uvs.count < positions.count))
            return Status::failure("a primitive's attributes have fewer elements than positions");
        const std::array<double, 9> carry = normalMatrix(g.world);
        std::vector<std::uint32_t> used;
        used.reserve(g.number.size());
        for (const auto& entry : g.number) used.push_back(entry.first);
        // The hash map yields its keys in no fixed order, so sorting is what makes the numbering
        // repeatable. If elements 7, 2 and 5 are used and the mesh already has 10 vertices, 2
        // becomes 10, 5 becomes 11 and 7 becomes 12.
        std::sort(used.begin(), used.end());
        for (std::uint32_t i : used) {
            g.number[i] = std::uint32_t(mesh.vertices.size());
            Vertex v;
            const Matrix& m = g.world;
            double p[3] = {positions.component(i, 0), positions.component(i, 1),
                           positions.component(i, 2)};
            // The position is taken with a fourth coordinate of 1, so the translation in m[12] to
            // m[14] is added in full. Normals below go through the 3 x 3 matrix and ignore it.
            for (int r = 0; r < 3; ++r)
                v.position[r] = float(m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r]);
            if (g.normal >= 0) {
                double n[3] = {normals.component(i, 0), normals.component(i, 1),
                               normals.component(i, 2)};
                double t[3];
                for (int r = 0; r < 3; ++r)
                    t[r] = carry[r * 3] * n[0] + carry[r * 3 + 1] * n[1] + carry[r * 3 + 2] * n[2];
                // Under an exact identity the stored normal is kept bit for bit, without rescaling
                // it to unit length, which could alter its last digits.
                const bool identity = g.world == kIdentity;
                const double length = std::sqrt(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]);
                for (int r = 0; r < 3; ++r)
                    v.normal[r] = identity ? float(n[r])  // as stored
                                           : float(length > 0 ? t[r] / length : t[r]);
                v.hasNormal = true;
            }
            if (g.uv >= 0) {
                v.uv[0] = float(uvs.component(i, 0));
                v.uv[1] = float(uvs.component(i, 1));
            }
            mesh.vertices.push_back(v);
        }
    }
    // Runs after every group is numbered and replaces accessor elements by mesh vertex numbers.
    // at() finds each key because primitive() entered every corner it kept. Surfaces and textures
    // are pushed in pairs, so their order matches.
    for (std::size_t j = 0; j < primitives_.size(); ++j) {
        const Group& g = groups_[primitives_[j].group];
        std::vector<Triangle> triangles = std::move(primitives_[j].triangles);
        for (Triangle& t : triangles) {
            for (std::uint32_t& i : t) i = g.number.at(i);
        }
        mesh.surfaces.push_back(std::move(triangles));
        mesh.textures.push_back(textures_[j]);
    }
    return {};
}

Status GltfReader::read(Mesh& mesh) {
    std::vector<int> roots;
    if (!gltf_.scenes.empty()) {
        // A default scene that is unset or out of range falls back to the first one. Other scenes
        // are not imported.
        const std::size_t scene =
            gltf_.defaultScene >= 0 && std::size_t(gltf_.defaultScene) < gltf_.scenes.size()
                ? std::size_t(gltf_.defaultScene)
                : 0;
        roots = gltf_.scenes[scene].nodes;
    } else {
        // No scene: every node that is no other node's child.
        std::vector<bool> child(gltf_.nodes.size(), false);
        for (const tinygltf::Node& n : gltf_.nodes) {
            for (int c : n.children) {
                if (c >= 0 && std::size_t(c) < child.size())
                    child[std::size_t(c)] = true;
            }
        }
        for (std::size_t i = 0; i < child.size(); ++i) {
            if (!child[i])
                roots.push_back(int(i));
        }
    }
    // All roots share reached_, so a root that also hangs below another root is refused as reached
    // twice. Numbering starts only when the whole walk has succeeded.
    for (int root : roots) {
        if (Status s = visit(root, kIdentity, 0); !s)
            return s;
    }
    return numberVertices(mesh);
}

// tinygltf reaches files only through these, and they only through the
// caller's reader.
struct FileAccess {
    // Borrowed from the caller of buildGltfMesh(), and needed only while the loader runs.
    const ModelFileReader* read;
};

// Any non-empty name is said to exist; whether it can be read shows in readWhole(), which reports
// the reason.
bool fileExists(const std::string& name, void*) {
    return !name.empty();
}
std::string expandPath(const std::string& name, void*) {
    return name;
}
bool readWhole(std::vector<unsigned char>* out, std::string* err, const std::string& name,
               void* user) {
    // The reader may be empty when the caller offers no neighbouring files; a model that needs an
    // external buffer then fails with that message, while a self-contained one loads.
    const ModelFileReader& read = *static_cast<FileAccess*>(user)->read;
    const Status s = read ? read(name, *out) : Status::failure("no files beside the model");
    if (!s && err)
        *err += "cannot read " + name + ": " + s.message() + "\n";
    return bool(s);
}
bool refuseWrite(std::string*, const std::string&, const std::vector<unsigned char>&, void*) {
    return false;
}
// Images are only named, never decoded.
bool skipImage(tinygltf::Image*, const int, std::string*, std::string*, int, int,
               const unsigned char*, int, void*) {
    // Reporting success lets loading go on without pixels; textureOf() needs only the image's URI
    // or name.
    return true;
}

// The JSON text of a glTF file. A .glb starts with a 12-byte header
// ("glTF", version, length), then chunks of (length, type, bytes), the JSON
// chunk first; what is cut short is left for the loader to refuse.
std::string_view jsonText(ByteSpan bytes, bool binary) {
    const auto* text = reinterpret_cast<const char*>(bytes.data());
    if (!binary)
        return {text, bytes.size()};
    // The 12-byte header and the 8 bytes of chunk length and type come to 20, where the JSON text
    // begins.
    if (bytes.size() < 20)
        return {};
    std::uint32_t length;
    std::memcpy(&length, bytes.data() + 12, 4);
    // The stated length is capped by what is there: a 100-byte file claiming a 500-byte chunk
    // yields 80 characters.
    return {text + 20, std::min<std::size_t>(length, bytes.size() - 20)};
}

// Whether arrays and objects nest deeper than limit anywhere in json
// (brackets inside strings do not count): the parser recurses once per
// level, so a deep file would overflow the stack.
bool nestsDeeperThan(std::string_view json, int limit) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (inString) {
            // Skipping the character after a backslash keeps an escaped quote from ending the
            // string, which would make brackets in the rest of the text count.
            if (c == '\\')
                ++i;  // the escaped character, a quote included
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit)
                return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

// Extensions a file may require that change nothing this importer reads:
// quantized attributes are read in any component type anyway.
bool readsExtension(const std::string& name) {
    // A name added here lets models that require it through, so the reader must already give right
    // results for them.
    return name == "KHR_mesh_quantization";
}

}  // namespace

// Checks size and nesting, lets tinygltf parse, then hands the model to GltfReader. On failure the
// mesh may already hold vertices from groups numbered before the error, so the caller should use
// it only on success.
Status buildGltfMesh(ByteSpan bytes, bool binary, const ModelFileReader& readFile, Mesh& mesh) {
    // The loader takes the length as an unsigned int, and a larger size would be cut short by the
    // casts below.
    if (bytes.size() > 0xFFFFFFFFu)
        return Status::failure("the file is too large");
    // Has to come before the loader runs, because the recursion it guards against happens inside
    // the parser.
    if (nestsDeeperThan(jsonText(bytes, binary), kMaxGltfNesting))
        return Status::failure(
            formatC("its JSON nests arrays and objects more than %d levels deep", kMaxGltfNesting));
    tinygltf::Model gltf;
    tinygltf::TinyGLTF loader;
    // The loader keeps only the address of this object, so it must stay alive until loading has
    // finished.
    FileAccess access{&readFile};
    loader.SetFsCallbacks({fileExists, expandPath, readWhole, refuseWrite, &access});
    loader.SetImageLoader(skipImage, nullptr);
    std::string err, warn;
    const bool ok = binary ? loader.LoadBinaryFromMemory(&gltf, &err, &warn, bytes.data(),
                                                         unsigned(bytes.size()), "")
                           : loader.LoadASCIIFromString(&gltf, &err, &warn,
                                                        reinterpret_cast<const char*>(bytes.data()),
                                                        unsigned(bytes.size()), "");
    // Read before the buffers, so also known when a compressed buffer failed.
    for (const std::string& extension : gltf.extensionsRequired) {
        // Tested before ok, so a model that failed to load because of such an extension is
        // reported by the extension's name and not by the loader's less direct error.
        if (!readsExtension(extension))
            return Status::failure("the model requires the extension " + extension +
                                   ", which the importer cannot read");
    }
    if (!ok) {
        while (!err.empty() && err.back() == '\n') err.pop_back();
        // The loader's warnings stand in when it failed without an error text.
        return Status::failure("not a glTF model it can read: " + (err.empty() ? warn : err));
    }
    return GltfReader(gltf).read(mesh);
}

}  // namespace vestrel::importing
