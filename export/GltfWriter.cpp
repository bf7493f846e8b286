#include "export/GltfWriter.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <type_traits>

#include "export/ModelShape.h"
#include "export/OutputFile.h"
#include "util/TinyGltf.h"
#include "image/PngEncoder.h"
#include "util/ByteWriter.h"
#include "util/NameCodec.h"
#include "util/TextFormat.h"

namespace vestrel {

static_assert(std::endian::native == std::endian::little,
              "glTF buffers are little-endian and are filled by copying floats");

namespace {

// glTF wants unit normals. The Khronos validator allows a little more than
// this; a normal further off means the model's normals are not meant as such.
constexpr double kUnitTolerance = 0.005;
// The largest 16-bit index is the primitive restart value, which glTF forbids
// in a triangle list.
constexpr std::uint32_t kRestartIndex16 = 0xFFFF;

std::string surfaceText(std::size_t j) {
    return std::to_string(j);
}

bool isDegenerate(const TriTriangle& t) {
    return t.index[0] == t.index[1] || t.index[1] == t.index[2] || t.index[0] == t.index[2];
}

// What the writer keeps of one surface: its triangles less the degenerate
// ones (dropped, as the OBJ writer does), and whether they need 32-bit
// indices.
struct KeptSurface {
    std::size_t count = 0;
    bool degenerate = false;  // any triangle dropped
    bool wide = false;        // a kept triangle uses the one value glTF forbids
};

Status keptSurfaces(const TriModel& model, std::vector<KeptSurface>& kept) {
    kept.assign(model.surfaceCount(), {});
    for (std::size_t j = 0; j < kept.size(); ++j) {
        const TriangleList& all = model.surfaceTriangles[j];
        KeptSurface& surface = kept[j];
        for (std::uint32_t t = 0; t < model.surfaces[j].primitiveCount; ++t) {
            if (isDegenerate(all[t])) {
                surface.degenerate = true;
                continue;
            }
            for (std::uint16_t index : all[t].index) {
                if (index >= model.vertexCount()) {
                    return Status::failure(
                        formatC("cannot export: a triangle of surface %zu uses vertex %u of %u", j,
                                unsigned{index}, model.vertexCount()));
                }
                surface.wide = surface.wide || index == kRestartIndex16;
            }
            ++surface.count;
        }
    }
    return {};
}

// glTF accepts no infinity or NaN in a float accessor.
Status checkFinite(const TriModel& model, float scale) {
    for (std::uint32_t i = 0; i < model.vertexCount(); ++i) {
        const TriVertex v = model.vertex(i);
        bool finite = std::isfinite(v.uv[0]) && std::isfinite(v.uv[1]);
        for (float p : v.position) finite = finite && std::isfinite(p * scale);
        if (!finite) {
            return Status::failure(
                formatC("cannot export: vertex %u has a position or texture coordinate that is "
                        "not a number",
                        i));
        }
    }
    return {};
}

bool normalsAreUnit(const TriModel& model) {
    for (std::uint32_t i = 0; i < model.vertexCount(); ++i) {
        const TriVertex v = model.vertex(i);
        const float* n = v.normal;
        const double length =
            std::sqrt(double{n[0]} * n[0] + double{n[1]} * n[1] + double{n[2]} * n[2]);
        if (!(std::fabs(length - 1.0) <= kUnitTolerance))
            return false;
    }
    return true;
}

// Names are bytes from an archive or a command line; JSON strings must be
// UTF-8. Archive names reach the writer decoded, so UTF-8 stays as it is; a
// name that is not UTF-8 is read in the game's own code page, where every
// byte is a character ("caf\xE9" becomes "café"). The bytes that page leaves
// undefined become U+0080 to U+009F, control characters that pngFileName
// keeps out of a file name.
std::string utf8Text(const std::string& name) {
    if (decodeName(name, CodePage::Utf8) == name)
        return name;
    return decodeName(name, kDefaultCodePage);
}

// Percent-encodes everything but the characters a URI path may hold as they
// are, so a name with blanks or a drive letter stays a relative reference.
// The name is made UTF-8 first: a URI's escaped bytes are read as UTF-8.
std::string uriOf(const std::string& name) {
    static const char* kHex = "0123456789ABCDEF";
    std::string uri;
    for (unsigned char c : utf8Text(name)) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || (c != 0 && std::strchr("-._~/", c));
        if (plain) {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 15];
        }
    }
    return uri;
}

// The PNG file beside a .gltf for a texture name: its last path component
// with ".png" for its extension. Characters no file name may hold become
// '_'; a name left with nothing but dots becomes "texture" + the surface.
// changed tells whether anything but the extension had to change.
std::string pngFileName(const std::string& name, std::size_t surface, bool& changed) {
    const std::size_t slash = name.find_last_of("/\\");
    std::string base = utf8Text(slash == std::string::npos ? name : name.substr(slash + 1));
    changed = slash != std::string::npos;
    const std::size_t dot = base.rfind('.');
    if (dot != std::string::npos && dot != 0)
        base.resize(dot);
    std::string stem;
    for (std::size_t i = 0; i < base.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(base[i]);
        const bool c1Control =
            c == 0xC2 && i + 1 < base.size() && static_cast<unsigned char>(base[i + 1]) < 0xA0;
        if (c < 0x20 || c == 0x7F || c1Control || std::strchr("<>:\"|?*", c)) {
            stem += '_';
            i += c1Control;
            changed = true;
        } else {
            stem += base[i];
        }
    }
    if (stem.find_first_not_of('.') == std::string::npos) {
        stem = "texture" + surfaceText(surface);
        changed = true;
    }
    return stem + ".png";
}

// The binary buffer: the views into it, each with the function that writes
// its bytes. Nothing is gathered in memory; writeTo streams the views into
// the file, each at its offset (a multiple of 4, zeros in between).
class BufferBuilder {
public:
    using ViewWriter = std::function<void(BlockWriter&)>;

    explicit BufferBuilder(tinygltf::Model& gltf) : gltf_(gltf) {}

    bool empty() const { return size_ == 0; }
    std::size_t size() const { return size_; }

    // A view of n bytes starting at the next multiple of 4; target 0: none.
    // write must put exactly n bytes into the file.
    int addView(std::size_t n, int target, ViewWriter write) {
        const std::size_t offset = (size_ + 3) & ~std::size_t{3};
        tinygltf::BufferView view;
        view.buffer = 0;
        view.byteOffset = offset;
        view.byteLength = n;
        view.target = target;
        gltf_.bufferViews.push_back(view);
        pieces_.push_back({offset - size_, std::move(write)});
        size_ = offset + n;
        return static_cast<int>(gltf_.bufferViews.size() - 1);
    }

    int addAccessor(int view, int componentType, int type, std::size_t count) {
        tinygltf::Accessor accessor;
        accessor.bufferView = view;
        accessor.componentType = componentType;
        accessor.type = type;
        accessor.count = count;
        gltf_.accessors.push_back(accessor);
        return static_cast<int>(gltf_.accessors.size() - 1);
    }

    void writeTo(OutputFile& file) const {
        BlockWriter out(file);
        for (const Piece& piece : pieces_) {
            out.append(std::string_view("\0\0\0", piece.padding));
            piece.write(out);
        }
    }

private:
    struct Piece {
        std::size_t padding;  // zeros before the view
        ViewWriter write;
    };

    tinygltf::Model& gltf_;
    std::vector<Piece> pieces_;
    std::size_t size_ = 0;
};

// One float vector per vertex, taken from the vertex by get.
template <int N, typename Get>
BufferBuilder::ViewWriter vertexWriter(const TriModel& model, Get get) {
    return [&model, get](BlockWriter& out) {
        for (std::uint32_t i = 0; i < model.vertexCount(); ++i) {
            std::array<float, N> values;
            get(model.vertex(i), values);
            out.put(values);
        }
    };
}

// Positions (scaled, with the bounds glTF requires), normals when they are
// unit vectors, texture coordinates; every primitive shares them.
std::map<std::string, int> addVertices(const TriModel& model, float scale, BufferBuilder& buffer,
                                       tinygltf::Model& gltf) {
    const std::uint32_t count = model.vertexCount();
    std::vector<double> low(3, INFINITY), high(3, -INFINITY);
    for (std::uint32_t i = 0; i < count; ++i) {
        const TriVertex v = model.vertex(i);
        for (int k = 0; k < 3; ++k) {
            const float p = v.position[k] * scale;
            low[k] = std::min<double>(low[k], p);
            high[k] = std::max<double>(high[k], p);
        }
    }
    auto position = [scale](const TriVertex& v, std::array<float, 3>& out) {
        for (int k = 0; k < 3; ++k) out[k] = v.position[k] * scale;  // a float product
    };
    auto normal = [](const TriVertex& v, std::array<float, 3>& out) {
        std::memcpy(out.data(), v.normal, sizeof v.normal);
    };
    auto uv = [](const TriVertex& v, std::array<float, 2>& out) {
        std::memcpy(out.data(), v.uv, sizeof v.uv);
    };
    constexpr int kFloat = TINYGLTF_COMPONENT_TYPE_FLOAT;
    constexpr int kTarget = TINYGLTF_TARGET_ARRAY_BUFFER;
    std::map<std::string, int> attributes;
    int view = buffer.addView(std::size_t{count} * 12, kTarget, vertexWriter<3>(model, position));
    attributes["POSITION"] = buffer.addAccessor(view, kFloat, TINYGLTF_TYPE_VEC3, count);
    gltf.accessors.back().minValues = low;
    gltf.accessors.back().maxValues = high;
    if (normalsAreUnit(model)) {
        view = buffer.addView(std::size_t{count} * 12, kTarget, vertexWriter<3>(model, normal));
        attributes["NORMAL"] = buffer.addAccessor(view, kFloat, TINYGLTF_TYPE_VEC3, count);
    }
    view = buffer.addView(std::size_t{count} * 8, kTarget, vertexWriter<2>(model, uv));
    attributes["TEXCOORD_0"] = buffer.addAccessor(view, kFloat, TINYGLTF_TYPE_VEC2, count);
    return attributes;
}

// The kept triangles' indices as Index values; a surface that drops nothing
// and fits 16 bits goes to the file as the model holds it.
template <typename Index>
void writeIndices(BlockWriter& out, const TriangleList& triangles, std::size_t count,
                  bool degenerate) {
    static_assert(sizeof(TriTriangle) == 3 * sizeof(std::uint16_t));
    if constexpr (std::is_same_v<Index, std::uint16_t>) {
        if (!degenerate) {
            out.append(
                {reinterpret_cast<const char*>(triangles.data()), count * sizeof(TriTriangle)});
            return;
        }
    }
    for (std::size_t t = 0, kept = 0; kept < count; ++t) {
        const TriTriangle& triangle = triangles[t];
        if (isDegenerate(triangle))
            continue;
        for (std::uint16_t index : triangle.index) out.put(Index{index});
        ++kept;
    }
}

// 16-bit indices, unless the triangles use the one value glTF forbids.
int addIndices(const TriModel& model, std::size_t j, const KeptSurface& kept,
               BufferBuilder& buffer) {
    const TriangleList& triangles = model.surfaceTriangles[j];
    const std::size_t indexCount = kept.count * 3;
    constexpr int kTarget = TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER;
    int view;
    if (kept.wide) {
        view = buffer.addView(indexCount * 4, kTarget, [&triangles, kept](BlockWriter& out) {
            writeIndices<std::uint32_t>(out, triangles, kept.count, kept.degenerate);
        });
    } else {
        view = buffer.addView(indexCount * 2, kTarget, [&triangles, kept](BlockWriter& out) {
            writeIndices<std::uint16_t>(out, triangles, kept.count, kept.degenerate);
        });
    }
    const int type =
        kept.wide ? TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT : TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT;
    return buffer.addAccessor(view, type, TINYGLTF_TYPE_SCALAR, indexCount);
}

// A PNG file to be written beside a .gltf.
struct ImageFile {
    std::string fileName;
    const std::vector<std::uint8_t>* png;
};

// The images and textures of the surfaces. A texture used by several
// surfaces is stored once.
class TextureBuilder {
public:
    TextureBuilder(tinygltf::Model& gltf, BufferBuilder& buffer, bool binary)
        : gltf_(gltf), buffer_(buffer), binary_(binary) {}

    // The texture index for surface j, or -1 for none.
    int add(const GltfTexture& texture, std::size_t j) {
        if (texture.name.empty())
            return -1;
        int image = texture.ddsBytes ? convertedImage(texture, j) : namedImage(texture.name);
        return image < 0 ? -1 : textureOf(image);
    }

    const std::vector<std::string>& problems() const { return problems_; }
    const std::vector<ImageFile>& files() const { return files_; }

private:
    int namedImage(const std::string& name) {
        auto [it, added] = named_.try_emplace(name, static_cast<int>(gltf_.images.size()));
        if (added) {
            tinygltf::Image image;
            image.name = utf8Text(name);
            image.uri = uriOf(name);
            gltf_.images.push_back(image);
        }
        return it->second;
    }

    int convertedImage(const GltfTexture& texture, std::size_t j) {
        const std::vector<std::uint8_t>& dds = *texture.ddsBytes;
        bool changed = false;
        std::string fileName = pngFileName(texture.name, j, changed);
        // The same texture again is shared; another one of the same name is
        // given a name of its own.
        for (int n = 2;; ++n) {
            auto found = converted_.find(fileName);
            if (found == converted_.end())
                break;
            if (*found->second.first == dds)
                return found->second.second;
            fileName = pngFileName(texture.name, j, changed);
            fileName.insert(fileName.size() - 4, "-" + std::to_string(n));
        }
        std::vector<std::uint8_t> png;
        if (Status s = convertDdsToPng(dds, png); !s) {
            problems_.push_back("texture " + texture.name + " not converted: " + s.message());
            return -1;
        }
        if (changed && !binary_) {
            problems_.push_back("texture name \"" + texture.name +
                                "\" is not a plain file name; written as " + fileName);
        }
        pngs_.push_back(std::move(png));
        return addConverted(fileName, dds);
    }

    int addConverted(const std::string& fileName, const std::vector<std::uint8_t>& dds) {
        const std::vector<std::uint8_t>& png = pngs_.back();
        tinygltf::Image image;
        image.name = fileName.substr(0, fileName.size() - 4);
        if (binary_) {
            image.bufferView = buffer_.addView(png.size(), 0, [&png](BlockWriter& out) {
                out.append({reinterpret_cast<const char*>(png.data()), png.size()});
            });
            image.mimeType = "image/png";
        } else {
            image.uri = uriOf(fileName);
            files_.push_back({fileName, &png});
        }
        gltf_.images.push_back(image);
        const int index = static_cast<int>(gltf_.images.size() - 1);
        converted_[fileName] = {&dds, index};
        return index;
    }

    int textureOf(int image) {
        auto [it, added] = textures_.try_emplace(image, static_cast<int>(gltf_.textures.size()));
        if (added) {
            if (gltf_.samplers.empty()) {
                tinygltf::Sampler sampler;  // repeat in both directions, as the game draws
                sampler.magFilter = TINYGLTF_TEXTURE_FILTER_LINEAR;
                sampler.minFilter = TINYGLTF_TEXTURE_FILTER_LINEAR_MIPMAP_LINEAR;
                gltf_.samplers.push_back(sampler);
            }
            tinygltf::Texture texture;
            texture.source = image;
            texture.sampler = 0;
            gltf_.textures.push_back(texture);
        }
        return it->second;
    }

    tinygltf::Model& gltf_;
    BufferBuilder& buffer_;
    bool binary_;
    std::map<std::string, int> named_;
    std::map<std::string, std::pair<const std::vector<std::uint8_t>*, int>> converted_;
    std::map<int, int> textures_;
    // A deque, so the PNG bytes a file refers to stay where they are.
    std::deque<std::vector<std::uint8_t>> pngs_;
    std::vector<ImageFile> files_;
    std::vector<std::string> problems_;
};

// Material "shape" + j for every surface j, so material numbers are surface
// numbers as in the other formats. The game's materials are plain lit
// colour, hence no metal.
void addMaterials(const TriModel& model, const GltfTextures& textures, TextureBuilder& builder,
                  tinygltf::Model& gltf) {
    for (std::size_t j = 0; j < model.surfaceCount(); ++j) {
        tinygltf::Material material;
        material.name = "shape" + surfaceText(j);
        material.pbrMetallicRoughness.metallicFactor = 0.0;
        // Past the end of textures, the model's own name, as a name only.
        const GltfTexture nameOnly{model.textureNames[j], std::nullopt};
        material.pbrMetallicRoughness.baseColorTexture.index =
            builder.add(j < textures.size() ? textures[j] : nameOnly, j);
        gltf.materials.push_back(material);
    }
}

// One primitive per surface that keeps a triangle. glTF has no empty mesh,
// so a model without any triangle is a node without a mesh.
void addMesh(const TriModel& model, float scale, const std::vector<KeptSurface>& surfaces,
             BufferBuilder& buffer, tinygltf::Model& gltf) {
    tinygltf::Node node;
    node.name = "shape";
    bool anyTriangle = false;
    for (const KeptSurface& kept : surfaces) anyTriangle = anyTriangle || kept.count != 0;
    if (anyTriangle) {
        tinygltf::Mesh mesh;
        mesh.name = "shape";
        const std::map<std::string, int> attributes = addVertices(model, scale, buffer, gltf);
        for (std::size_t j = 0; j < surfaces.size(); ++j) {
            if (surfaces[j].count == 0)
                continue;
            tinygltf::Primitive primitive;
            primitive.attributes = attributes;
            primitive.indices = addIndices(model, j, surfaces[j], buffer);
            primitive.material = static_cast<int>(j);
            primitive.mode = TINYGLTF_MODE_TRIANGLES;
            mesh.primitives.push_back(primitive);
        }
        gltf.meshes.push_back(mesh);
        node.mesh = 0;
    }
    gltf.nodes.push_back(node);
    tinygltf::Scene scene;
    scene.nodes.push_back(0);
    gltf.scenes.push_back(scene);
    gltf.defaultScene = 0;
}

// tinygltf embeds a buffer of a .gltf as a data URI or writes it through
// its own unchecked file stream; we write the .bin ourselves, so the buffer
// goes out empty and the JSON is given its real length and file name.
std::string gltfJson(const tinygltf::Model& gltf, const std::string& binUri,
                     std::size_t binLength) {
    std::ostringstream out;
    tinygltf::TinyGLTF writer;
    writer.WriteGltfSceneToStream(&gltf, out, true, false);
    if (gltf.buffers.empty())
        return out.str();
    nlohmann::json json = nlohmann::json::parse(out.str());
    json["buffers"][0]["byteLength"] = binLength;
    json["buffers"][0]["uri"] = binUri;
    return json.dump(2) + "\n";
}

// The JSON chunk tinygltf makes for the .glb of the model, whose buffer (if
// any) is empty here, given the buffer's real length. A .glb starts with a
// 12-byte header; the JSON chunk follows with its length and type (8 bytes)
// and is padded with blanks to a multiple of 4.
std::string glbJson(const tinygltf::Model& gltf, std::size_t binLength) {
    std::ostringstream out;
    tinygltf::TinyGLTF writer;
    writer.WriteGltfSceneToStream(&gltf, out, false, true);
    const std::string glb = out.str();
    std::uint32_t chunkLength = 0;
    std::memcpy(&chunkLength, glb.data() + 12, 4);
    std::string json = glb.substr(20, chunkLength);
    json.erase(json.find_last_not_of(' ') + 1);
    if (gltf.buffers.empty())
        return json;
    nlohmann::json parsed = nlohmann::json::parse(json);
    parsed["buffers"][0]["byteLength"] = binLength;
    return parsed.dump();
}

void putU32(OutputFile& file, std::uint32_t value) {
    std::uint8_t bytes[4];
    storeU32(bytes, value);
    file.write(reinterpret_cast<const char*>(bytes), 4);
}

// The .glb container: header, the JSON chunk padded with blanks, then the
// binary chunk (when there is a buffer) streamed from the model and padded
// with zeros.
void writeGlb(OutputFile& file, const std::string& json, const BufferBuilder& buffer) {
    const std::size_t jsonPadding = (4 - json.size() % 4) % 4;
    const std::size_t binPadding = (4 - buffer.size() % 4) % 4;
    const std::size_t binChunk = buffer.empty() ? 0 : 8 + buffer.size() + binPadding;
    file.write("glTF", 4);
    putU32(file, 2);
    putU32(file, static_cast<std::uint32_t>(12 + 8 + json.size() + jsonPadding + binChunk));
    putU32(file, static_cast<std::uint32_t>(json.size() + jsonPadding));
    file.write("JSON", 4);
    file.write(json.data(), json.size());
    file.write("   ", jsonPadding);
    if (buffer.empty())
        return;
    putU32(file, static_cast<std::uint32_t>(buffer.size() + binPadding));
    file.write("BIN", 4);  // with its terminating zero: "BIN\0"
    buffer.writeTo(file);
    file.write("\0\0\0", binPadding);
}

// The files one export has written, removed again unless it is kept: an
// export that fails with its model file (or by an exception) leaves nothing
// of itself behind.
class WrittenFiles {
public:
    WrittenFiles() = default;
    WrittenFiles(const WrittenFiles&) = delete;
    WrittenFiles& operator=(const WrittenFiles&) = delete;
    ~WrittenFiles() {
        if (!kept_)
            removeAll();
    }

    // Writes the bytes to path; a failure is added to problems and leaves no
    // partial file.
    bool write(const std::string& path, const void* data, std::size_t n,
               std::vector<std::string>& problems) {
        OutputFile file(path);
        file.write(static_cast<const char*>(data), n);
        return close(file, path, problems);
    }
    // Closes a file this export wrote; a failure is added to problems and
    // leaves no partial file.
    bool close(OutputFile& file, const std::string& path, std::vector<std::string>& problems) {
        const bool created = file.isOpen();
        if (Status s = file.close(); !s) {
            problems.push_back(s.message());
            if (created)
                std::remove(path.c_str());
            return false;
        }
        paths_.push_back(path);
        return true;
    }
    void removeAll() {
        for (const std::string& path : paths_) std::remove(path.c_str());
        paths_.clear();
    }
    void keep() { kept_ = true; }

private:
    std::vector<std::string> paths_;
    bool kept_ = false;
};

Status joined(const std::vector<std::string>& problems) {
    if (problems.empty())
        return {};
    std::string message = problems.front();
    for (std::size_t i = 1; i < problems.size(); ++i) message += "; " + problems[i];
    return Status::failure(message);
}

}  // namespace

GltfTextures gltfTexturesFromSlots(const TextureSlots& slots, const ArchiveSet& archives) {
    GltfTextures textures(slots.slotCount());
    for (std::size_t i = 0; i < slots.slotCount(); ++i) {
        textures[i].name = slots.slotNames[i];
        if (const ArchiveEntry* entry = slots.archiveEntry(i, archives)) {
            ByteSpan bytes = ArchiveSet::entryBytes(*entry);
            textures[i].ddsBytes.emplace(bytes.begin(), bytes.end());
        } else if (i < slots.slotFiles.size() && !slots.slotFiles[i].empty()) {
            // A texture file from disk; one that cannot be read stays empty
            // and the export names it.
            MappedFile file;
            file.open(slots.slotFiles[i]);
            textures[i].ddsBytes.emplace(file.bytes().begin(), file.bytes().end());
        }
    }
    return textures;
}

namespace {

Status writeGltf(const TriModel& model, float scale, const std::string& name,
                 const std::string& folder, const GltfTextures& textures, bool binary,
                 WrittenFiles& files) {
    if (Status shape = checkModelShape(model); !shape)
        return shape;
    std::vector<KeptSurface> surfaces;
    if (Status s = keptSurfaces(model, surfaces); !s)
        return s;
    if (Status s = checkFinite(model, scale); !s)
        return s;

    tinygltf::Model gltf;
    gltf.asset.version = "2.0";
    gltf.asset.generator = "Vestrel";
    BufferBuilder buffer(gltf);
    addMesh(model, scale, surfaces, buffer, gltf);
    TextureBuilder builder(gltf, buffer, binary);
    addMaterials(model, textures, builder, gltf);

    std::vector<std::string> problems = builder.problems();
    if (!buffer.empty())
        gltf.buffers.emplace_back();  // its bytes go straight from the model to the file
    if (binary) {
        // The JSON is made before the file is opened, so nothing is
        // written when it cannot be made.
        const std::string json = glbJson(gltf, buffer.size());
        const std::string path = folder + name + ".glb";
        OutputFile file(path);
        if (file.isOpen())
            writeGlb(file, json, buffer);
        files.close(file, path, problems);
        return joined(problems);
    }
    const std::string json = gltfJson(gltf, uriOf(name + ".bin"), buffer.size());
    bool whole = true;
    if (!buffer.empty()) {
        const std::string path = folder + name + ".bin";
        OutputFile bin(path);
        if (bin.isOpen())
            buffer.writeTo(bin);
        whole = files.close(bin, path, problems);
    }
    for (const ImageFile& image : builder.files())
        files.write(folder + image.fileName, image.png->data(), image.png->size(), problems);
    whole = files.write(folder + name + ".gltf", json.data(), json.size(), problems) && whole;
    if (!whole)
        files.removeAll();  // a .gltf without its .bin, or textures without a .gltf
    return joined(problems);
}

}  // namespace

Status exportGltf(const TriModel& model, float scale, const std::string& name,
                  const std::string& folder, const GltfTextures& textures, bool binary) {
    WrittenFiles files;
    try {
        Status s = writeGltf(model, scale, name, folder, textures, binary, files);
        files.keep();
        return s;
    } catch (const std::exception& e) {
        return Status::failure("cannot write " + folder + name + (binary ? ".glb" : ".gltf") +
                               ": " + e.what());
    }
}

}  // namespace vestrel
