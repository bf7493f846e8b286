// Wavefront OBJ into the importers' mesh.
#include <algorithm>
#include <charconv>
#include <map>
#include <set>
#include <string_view>
#include <unordered_map>

#include "model/ImportMesh.h"
#include "util/TextFormat.h"

namespace vestrel::importing {

namespace {

using Key = std::array<std::int64_t, 3>;  // position, texture, normal (-1: none)

struct KeyHash {
    std::size_t operator()(const Key& k) const {
        std::size_t h = 0;
        for (std::int64_t v : k) h = h * 1000003u ^ std::hash<std::int64_t>()(v);
        return h;
    }
};

// More v, vt or vn lines than this cannot all be used by a model of
// kMaxVertices vertices in any real file.
constexpr std::size_t kMaxListed = 4 * kMaxVertices;

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// The blank-separated words of a line, one at a time: a line of a gigabyte
// costs nothing before its keyword is known.
class Words {
public:
    explicit Words(std::string_view line) : rest_(line) {}
    bool next(std::string_view& word) {
        while (!rest_.empty() && isBlank(rest_.front())) rest_.remove_prefix(1);
        std::size_t end = 0;
        while (end < rest_.size() && !isBlank(rest_[end])) ++end;
        word = rest_.substr(0, end);
        rest_.remove_prefix(end);
        return !word.empty();
    }
    // What is left, without surrounding blanks: a name that may hold spaces.
    std::string_view rest() const {
        std::string_view r = rest_;
        while (!r.empty() && isBlank(r.front())) r.remove_prefix(1);
        while (!r.empty() && isBlank(r.back())) r.remove_suffix(1);
        return r;
    }

private:
    std::string_view rest_;
};

bool parseFloat(std::string_view text, float& value) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end;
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

// newmtl name -> its map_Kd texture (the rest of the line: a file name may
// hold spaces).
void readMaterials(ByteSpan bytes, std::map<std::string, std::string>& textures) {
    std::string current;
    forEachLine(bytes, [&](std::string_view line, std::size_t) {
        Words words(line);
        std::string_view keyword;
        words.next(keyword);
        if (keyword == "newmtl" && !words.rest().empty()) {
            current = std::string(words.rest());
            textures.try_emplace(current);
        } else if (keyword == "map_Kd" && !words.rest().empty()) {
            textures[current] = std::string(words.rest());
        }
        return true;
    });
}

// Corners become vertices as they are read, so the vertex limit stops a file
// at the first vertex too many; their final numbers come in finish.
class ObjReader {
public:
    Status line(std::string_view text, std::size_t number);
    Status finish(const std::map<std::string, std::string>& materials, Mesh& mesh);
    const std::vector<std::string>& libraries() const { return libraries_; }

private:
    Status vector(Words& words, std::string_view keyword, int count, int required,
                  std::vector<float>& out, std::size_t number);
    Status face(Words& words, std::size_t number);
    Status corner(std::string_view text, std::uint32_t& vertex, std::size_t number);
    Status surfaceFor(const std::string& material);

    std::vector<float> positions_, uvs_, normals_;
    std::vector<std::string> materials_;           // per surface
    std::vector<std::vector<Triangle>> surfaces_;  // by the corners' vertex numbers
    std::map<std::string, std::size_t> surfaceOf_;
    std::size_t current_ = SIZE_MAX;
    std::vector<Key> vertices_;  // in the order corners first named them
    std::unordered_map<Key, std::uint32_t, KeyHash> vertexOf_;
    std::size_t triangles_ = 0;
    std::vector<std::string> libraries_;  // each once, in file order
    std::set<std::string> libraryNamed_;
};

Status failAt(std::size_t number, const std::string& what) {
    return Status::failure(formatC("line %zu: %s", number, what.c_str()));
}

Status ObjReader::vector(Words& words, std::string_view keyword, int count, int required,
                         std::vector<float>& out, std::size_t number) {
    if (out.size() >= kMaxListed * std::size_t(count))
        return failAt(number, formatC("more than %zu %.*s lines; a .tri model holds at most "
                                      "65536 vertices",
                                      kMaxListed, int(keyword.size()), keyword.data()));
    for (int k = 0; k < count; ++k) {
        float v = 0;
        std::string_view word;
        if (!words.next(word)) {
            if (k < required)
                return failAt(number, "too few numbers after " + std::string(keyword));
        } else if (!parseFloat(word, v)) {
            return failAt(number, "not a number: " + std::string(word));
        }
        out.push_back(v);
    }
    return {};
}

// One face corner: v, v/vt, v//vn or v/vt/vn; negative numbers count back
// from the last one read.
Status ObjReader::corner(std::string_view text, std::uint32_t& vertex, std::size_t number) {
    const std::size_t counts[3] = {positions_.size() / 3, uvs_.size() / 2, normals_.size() / 3};
    Key key = {-1, -1, -1};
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
    auto [it, added] = vertexOf_.try_emplace(key, std::uint32_t(vertices_.size()));
    if (added) {
        if (vertices_.size() >= kMaxVertices)
            return failAt(number, tooManyVertices().message());
        vertices_.push_back(key);
    }
    vertex = it->second;
    return {};
}

Status ObjReader::surfaceFor(const std::string& material) {
    auto [it, added] = surfaceOf_.try_emplace(material, surfaces_.size());
    if (added) {
        if (surfaces_.size() >= kMaxSurfaces)
            return tooManySurfaces();
        surfaces_.emplace_back();
        materials_.push_back(material);
    }
    current_ = it->second;
    return {};
}

// A polygon becomes a fan around its first corner, triangle by triangle as
// its corners are read.
Status ObjReader::face(Words& words, std::size_t number) {
    std::uint32_t first = 0, previous = 0, vertex = 0;
    std::size_t corners = 0;
    for (std::string_view word; words.next(word); ++corners) {
        if (Status s = corner(word, vertex, number); !s)
            return s;
        if (corners == 0)
            first = vertex;
        if (corners >= 2) {
            if (++triangles_ > kMaxImportTriangles)
                return failAt(number, tooManyTriangles().message());
            if (current_ == SIZE_MAX) {
                if (Status s = surfaceFor(""); !s)
                    return s;
            }
            surfaces_[current_].push_back({first, previous, vertex});
        }
        previous = vertex;
    }
    if (corners < 3)
        return failAt(number, "a face needs at least three corners");
    return {};
}

Status ObjReader::line(std::string_view text, std::size_t number) {
    Words words(text);
    std::string_view keyword;
    if (!words.next(keyword) || keyword[0] == '#')
        return {};
    if (keyword == "v")
        return vector(words, keyword, 3, 3, positions_, number);
    if (keyword == "vt")
        return vector(words, keyword, 2, 1, uvs_, number);
    if (keyword == "vn")
        return vector(words, keyword, 3, 3, normals_, number);
    if (keyword == "usemtl")
        return surfaceFor(std::string(words.rest()));
    if (keyword == "mtllib") {
        std::string name(words.rest());
        if (libraryNamed_.insert(name).second)
            libraries_.push_back(std::move(name));
        return {};
    }
    if (keyword == "l" || keyword == "p")
        return failAt(number, "points and lines cannot be imported, only faces");
    if (keyword == "f")
        return face(words, number);
    return {};  // groups, objects, smoothing: nothing the model keeps
}

// Vertices in the order of their (position, texture, normal) numbers, so a
// file whose three lists run in parallel keeps its vertex numbers.
Status ObjReader::finish(const std::map<std::string, std::string>& materials, Mesh& mesh) {
    std::vector<std::uint32_t> order(vertices_.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = std::uint32_t(i);
    std::sort(order.begin(), order.end(),
              [this](std::uint32_t a, std::uint32_t b) { return vertices_[a] < vertices_[b]; });
    std::vector<std::uint32_t> numberOf(vertices_.size());
    for (std::size_t i = 0; i < order.size(); ++i) numberOf[order[i]] = std::uint32_t(i);
    mesh.vertices.resize(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        Vertex& v = mesh.vertices[i];
        const Key& k = vertices_[order[i]];
        std::copy_n(&positions_[std::size_t(k[0]) * 3], 3, v.position);
        if (k[1] >= 0)
            std::copy_n(&uvs_[std::size_t(k[1]) * 2], 2, v.uv);
        if (k[2] >= 0)
            std::copy_n(&normals_[std::size_t(k[2]) * 3], 3, v.normal);
        v.hasNormal = k[2] >= 0;
    }
    for (std::size_t j = 0; j < surfaces_.size(); ++j) {
        std::vector<Triangle> triangles = std::move(surfaces_[j]);
        for (Triangle& t : triangles) {
            for (std::uint32_t& i : t) i = numberOf[i];
        }
        mesh.surfaces.push_back(std::move(triangles));
        auto texture = materials.find(materials_[j]);
        mesh.textures.push_back(texture == materials.end() ? "" : texture->second);
    }
    return {};
}

}  // namespace

Status buildObjMesh(ByteSpan bytes, const ModelFileReader& readFile, Mesh& mesh,
                    ImportWarnings& warnings) {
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
        std::vector<std::uint8_t> side;
        const Status read =
            readFile ? readFile(library, side) : Status::failure("no files beside the model");
        if (read)
            readMaterials(side, materials);
        else
            warnings.push_back("the material library " + library + " is not read (" +
                               read.message() + "); its materials get no texture");
    }
    return reader.finish(materials, mesh);
}

}  // namespace vestrel::importing
