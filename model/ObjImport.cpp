// Wavefront OBJ into the importers' mesh.
#include <algorithm>
#include <charconv>
#include <map>
#include <string_view>

#include "model/ImportMesh.h"
#include "util/TextFormat.h"

namespace vestrel::importing {

namespace {

using Key = std::array<std::int64_t, 3>;  // position, texture, normal (-1: none)

std::vector<std::string_view> tokens(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start)
            out.push_back(line.substr(start, i - start));
    }
    return out;
}

bool parseFloat(std::string_view text, float& value) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end;
}

// The rest of a line after its keyword, without surrounding blanks.
std::string_view restOf(std::string_view line, std::string_view keyword) {
    std::string_view rest = line.substr(line.find(keyword) + keyword.size());
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) rest.remove_suffix(1);
    return rest;
}

// Splits text into lines, CR LF or LF.
template <class Each>
void forEachLine(ByteSpan bytes, Each each) {
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::size_t line = 1;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view l = text.substr(0, end);
        if (!l.empty() && l.back() == '\r')
            l.remove_suffix(1);
        if (!each(l, line))
            return;
        ++line;
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
}

// newmtl name -> its map_Kd texture.
void readMaterials(ByteSpan bytes, std::map<std::string, std::string>& textures) {
    std::string current;
    forEachLine(bytes, [&](std::string_view line, std::size_t) {
        std::vector<std::string_view> t = tokens(line);
        if (t.size() >= 2 && t[0] == "newmtl") {
            current = std::string(restOf(line, "newmtl"));
            textures.try_emplace(current);
        } else if (t.size() >= 2 && t[0] == "map_Kd") {
            textures[current] = std::string(restOf(line, "map_Kd"));
        }
        return true;
    });
}

class ObjReader {
public:
    Status line(std::string_view text, std::size_t number);
    Status finish(const std::map<std::string, std::string>& materials, Mesh& mesh);
    const std::vector<std::string>& libraries() const { return libraries_; }

private:
    Status vector(const std::vector<std::string_view>& t, int count, int required,
                  std::vector<float>& out, std::size_t number);
    Status corner(std::string_view text, Key& key, std::size_t number) const;
    std::size_t surfaceFor(const std::string& material);

    std::vector<float> positions_, uvs_, normals_;
    std::vector<std::string> materials_;  // per surface
    std::vector<std::vector<std::array<Key, 3>>> surfaces_;
    std::map<std::string, std::size_t> surfaceOf_;
    std::size_t current_ = SIZE_MAX;
    std::vector<std::string> libraries_;
};

Status failAt(std::size_t number, const std::string& what) {
    return Status::failure(formatC("line %zu: %s", number, what.c_str()));
}

Status ObjReader::vector(const std::vector<std::string_view>& t, int count, int required,
                         std::vector<float>& out, std::size_t number) {
    if (int(t.size()) - 1 < required)
        return failAt(number, "too few numbers after " + std::string(t[0]));
    for (int k = 0; k < count; ++k) {
        float v = 0;
        if (k + 1 < int(t.size()) && !parseFloat(t[std::size_t(k) + 1], v))
            return failAt(number, "not a number: " + std::string(t[std::size_t(k) + 1]));
        out.push_back(v);
    }
    return {};
}

// One face corner: v, v/vt, v//vn or v/vt/vn; negative numbers count back
// from the last one read.
Status ObjReader::corner(std::string_view text, Key& key, std::size_t number) const {
    const std::size_t counts[3] = {positions_.size() / 3, uvs_.size() / 2, normals_.size() / 3};
    key = {-1, -1, -1};
    for (int part = 0; part < 3; ++part) {
        std::size_t slash = text.find('/');
        std::string_view field = text.substr(0, slash);
        if (!field.empty()) {
            std::int64_t n = 0;
            auto [ptr, ec] = std::from_chars(field.data(), field.data() + field.size(), n);
            if (ec != std::errc() || ptr != field.data() + field.size() || n == 0)
                return failAt(number, "not a vertex number: " + std::string(field));
            const std::int64_t index = n > 0 ? n - 1 : std::int64_t(counts[part]) + n;
            if (index < 0 || index >= std::int64_t(counts[part]))
                return failAt(number, formatC("a face refers to number %lld of %zu",
                                              static_cast<long long>(n), counts[part]));
            key[std::size_t(part)] = index;
        } else if (part == 0) {
            return failAt(number, "a face corner without a position");
        }
        if (slash == std::string_view::npos)
            break;
        text.remove_prefix(slash + 1);
    }
    return {};
}

std::size_t ObjReader::surfaceFor(const std::string& material) {
    auto [it, added] = surfaceOf_.try_emplace(material, surfaces_.size());
    if (added) {
        surfaces_.emplace_back();
        materials_.push_back(material);
    }
    return it->second;
}

Status ObjReader::line(std::string_view text, std::size_t number) {
    std::vector<std::string_view> t = tokens(text);
    if (t.empty() || t[0][0] == '#')
        return {};
    if (t[0] == "v")
        return vector(t, 3, 3, positions_, number);
    if (t[0] == "vt")
        return vector(t, 2, 1, uvs_, number);
    if (t[0] == "vn")
        return vector(t, 3, 3, normals_, number);
    if (t[0] == "usemtl") {
        current_ = surfaceFor(std::string(restOf(text, "usemtl")));
        return {};
    }
    if (t[0] == "mtllib") {
        libraries_.push_back(std::string(restOf(text, "mtllib")));
        return {};
    }
    if (t[0] == "l" || t[0] == "p")
        return failAt(number, "points and lines cannot be imported, only faces");
    if (t[0] != "f")
        return {};  // groups, objects, smoothing: nothing the model keeps
    if (t.size() < 4)
        return failAt(number, "a face needs at least three corners");
    std::vector<Key> corners(t.size() - 1);
    for (std::size_t i = 1; i < t.size(); ++i) {
        if (Status s = corner(t[i], corners[i - 1], number); !s)
            return s;
    }
    if (current_ == SIZE_MAX)
        current_ = surfaceFor("");
    // A polygon becomes a fan around its first corner.
    for (std::size_t i = 1; i + 1 < corners.size(); ++i)
        surfaces_[current_].push_back({corners[0], corners[i], corners[i + 1]});
    return {};
}

// Vertices in the order of their (position, texture, normal) numbers, so a
// file whose three lists run in parallel keeps its vertex numbers.
Status ObjReader::finish(const std::map<std::string, std::string>& materials, Mesh& mesh) {
    std::vector<Key> keys;
    for (const auto& surface : surfaces_) {
        for (const auto& triangle : surface)
            keys.insert(keys.end(), triangle.begin(), triangle.end());
    }
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    if (keys.size() > kMaxVertices) {
        return Status::failure(
            formatC("the model has %zu vertices; a .tri model holds at most "
                    "65536 (16-bit indices)",
                    keys.size()));
    }
    mesh.vertices.resize(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        Vertex& v = mesh.vertices[i];
        const Key& k = keys[i];
        std::copy_n(&positions_[std::size_t(k[0]) * 3], 3, v.position);
        if (k[1] >= 0)
            std::copy_n(&uvs_[std::size_t(k[1]) * 2], 2, v.uv);
        if (k[2] >= 0)
            std::copy_n(&normals_[std::size_t(k[2]) * 3], 3, v.normal);
        v.hasNormal = k[2] >= 0;
    }
    auto indexOf = [&keys](const Key& k) {
        return std::uint32_t(std::lower_bound(keys.begin(), keys.end(), k) - keys.begin());
    };
    for (std::size_t j = 0; j < surfaces_.size(); ++j) {
        std::vector<Triangle> triangles;
        triangles.reserve(surfaces_[j].size());
        for (const auto& c : surfaces_[j])
            triangles.push_back({indexOf(c[0]), indexOf(c[1]), indexOf(c[2])});
        mesh.surfaces.push_back(std::move(triangles));
        auto texture = materials.find(materials_[j]);
        mesh.textures.push_back(texture == materials.end() ? "" : texture->second);
    }
    return {};
}

}  // namespace

Status buildObjMesh(ByteSpan bytes, const ModelFileReader& readFile, Mesh& mesh) {
    ObjReader reader;
    Status status;
    forEachLine(bytes, [&](std::string_view line, std::size_t number) {
        status = reader.line(line, number);
        return bool(status);
    });
    if (!status)
        return status;
    // A material library that cannot be read only costs the texture names.
    std::map<std::string, std::string> materials;
    for (const std::string& library : reader.libraries()) {
        if (auto bytes = readFile ? readFile(library) : std::nullopt)
            readMaterials(*bytes, materials);
    }
    return reader.finish(materials, mesh);
}

}  // namespace vestrel::importing
