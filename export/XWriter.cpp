// The DirectX .x writer (text encoding).
//
// Layout of the file, every line ended by CR LF, the last "}" by nothing:
//   the eleven standard template declarations, then "Mesh {" and an empty line;
//   vertexCount;  one " x;y;z" line per vertex (scaled positions)
//   triangleTotal;  one " 3;a,b,c" line per triangle, surface by surface
//    MeshNormals { the stored normals and the same face lines }
//    MeshTextureCoords { one "u; v" line per vertex }
//   MeshMaterialList { the surface number of every face, one Material per
//   surface naming its texture in a TextureFilename } }
// Lists end their last element with ";;" (";" for the face materials) and the
// others with ";," (","). Vertex i is element i of the position, normal and
// texture-coordinate lists alike, so faces index all three the same way.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "export/ModelShape.h"
#include "export/OutputFile.h"
#include "model/TriModel.h"
#include "util/TextFormat.h"

namespace vestrel {

namespace {

constexpr const char* kEol = "\r\n";

struct XTemplate {
    const char* name;
    const char* guid;
    const char* members;  // '\n'-separated member lines
};

// The standard DirectX templates every .x reader knows, in the order written.
constexpr XTemplate kTemplates[] = {
    {"Vector", "3d82ab5e-62da-11cf-ab39-0020af71e433", "FLOAT x;\nFLOAT y;\nFLOAT z;"},
    {"MeshFace", "3d82ab5f-62da-11cf-ab39-0020af71e433",
     "DWORD nFaceVertexIndices;\narray DWORD faceVertexIndices[nFaceVertexIndices];"},
    {"Mesh", "3d82ab44-62da-11cf-ab39-0020af71e433",
     "DWORD nVertices;\narray Vector vertices[nVertices];\nDWORD nFaces;\n"
     "array MeshFace faces[nFaces];\n[...]"},
    {"MeshNormals", "f6f23f43-7686-11cf-8f52-0040333594a3",
     "DWORD nNormals;\narray Vector normals[nNormals];\nDWORD nFaceNormals;\n"
     "array MeshFace faceNormals[nFaceNormals];"},
    {"Coords2d", "f6f23f44-7686-11cf-8f52-0040333594a3", "FLOAT u;\nFLOAT v;"},
    {"MeshTextureCoords", "f6f23f40-7686-11cf-8f52-0040333594a3",
     "DWORD nTextureCoords;\narray Coords2d textureCoords[nTextureCoords];"},
    {"ColorRGBA", "35ff44e0-6c7c-11cf-8f52-0040333594a3",
     "FLOAT red;\nFLOAT green;\nFLOAT blue;\nFLOAT alpha;"},
    {"ColorRGB", "d3e16e81-7835-11cf-8f52-0040333594a3", "FLOAT red;\nFLOAT green;\nFLOAT blue;"},
    {"Material", "3d82ab4d-62da-11cf-ab39-0020af71e433",
     "ColorRGBA faceColor;\nFLOAT power;\nColorRGB specularColor;\nColorRGB emissiveColor;\n"
     "[...]"},
    {"MeshMaterialList", "f6f23f42-7686-11cf-8f52-0040333594a3",
     "DWORD nMaterials;\nDWORD nFaceIndexes;\narray DWORD faceIndexes[nFaceIndexes];\n"
     "[Material <3d82ab4d-62da-11cf-ab39-0020af71e433>]"},
    {"TextureFilename", "a42790e1-7810-11cf-8f52-0040333594a3", "STRING filename;"},
};

// Every line of a member list gets one leading blank and its own line break.
void appendMembers(std::string& out, const std::string& members) {
    std::size_t start = 0;
    while (start <= members.size()) {
        std::size_t end = members.find('\n', start);
        if (end == std::string::npos)
            end = members.size();
        out += ' ';
        out.append(members, start, end - start);
        out += kEol;
        start = end + 1;
    }
}

// The template declarations up to and including the line "Mesh {".
std::string buildHeader() {
    std::string out = "xof 0303txt 0032";
    out += kEol;
    bool first = true;
    for (const XTemplate& t : kTemplates) {
        if (!first)
            out += kEol;
        first = false;
        out += "template ";
        out += t.name;
        out += " {";
        out += kEol;
        out += " <";
        out += t.guid;
        out += '>';
        out += kEol;
        appendMembers(out, t.members);
        out += '}';
        out += kEol;
    }
    out += kEol;
    out += kEol;
    out += "Mesh {";
    out += kEol;
    return out;
}

const std::string& header() {
    static const std::string text = buildHeader();
    return text;
}

// Lines are formatted straight into the block: a line of numbers is at most
// eight floats, a few indices and their separators.
constexpr std::size_t kLineRoom = 8 * kFixed6MaxLength + 64;

char* put(char* p, std::string_view text) {
    std::memcpy(p, text.data(), text.size());
    return p + text.size();
}

void writeCountLine(BlockWriter& out, std::string_view indent, std::uint32_t count) {
    char* p = put(out.room(kLineRoom), indent);
    p = writeUnsigned(p, count);
    out.advance(put(p, ";\r\n"));
}

// ";," after every element of a list but the last, ";;" after the last.
char* putListEnd(char* p, bool last) {
    return put(p, last ? ";;\r\n" : ";,\r\n");
}

char* putTriple(char* p, const float (&v)[3], float scale) {
    for (int k = 0; k < 3; ++k) {
        if (k != 0)
            *p++ = ';';
        p = writeFixed6(p, static_cast<float>(v[k] * scale));
    }
    return p;
}

void writePositions(BlockWriter& out, const TriModel& model, float scale) {
    const std::uint32_t n = model.vertexCount();
    for (std::uint32_t i = 0; i < n; ++i) {
        char* p = out.room(kLineRoom);
        *p++ = ' ';
        p = putTriple(p, model.vertex(i).position, scale);
        out.advance(putListEnd(p, i + 1 == n));
    }
}

void writeNormals(BlockWriter& out, const TriModel& model) {
    const std::uint32_t n = model.vertexCount();
    for (std::uint32_t i = 0; i < n; ++i) {
        char* p = put(out.room(kLineRoom), "  ");
        p = putTriple(p, model.vertex(i).normal, 1.0f);
        out.advance(putListEnd(p, i + 1 == n));
    }
}

void writeTextureCoords(BlockWriter& out, const TriModel& model) {
    const std::uint32_t n = model.vertexCount();
    for (std::uint32_t i = 0; i < n; ++i) {
        const TriVertex v = model.vertex(i);
        char* p = writeFixed6(out.room(kLineRoom), v.uv[0]);
        p = put(p, "; ");
        p = writeFixed6(p, v.uv[1]);
        out.advance(putListEnd(p, i + 1 == n));
    }
}

// The face list, written twice: for the positions and for the normals.
void writeFaces(BlockWriter& out, const TriModel& model) {
    std::uint32_t written = 0;
    for (std::uint32_t j = 0; j < model.surfaceCount(); ++j) {
        const auto& triangles = model.surfaceTriangles[j];
        for (std::uint32_t t = 0; t < model.surfaces[j].primitiveCount; ++t) {
            const TriTriangle& tri = triangles[t];
            char* p = put(out.room(kLineRoom), " 3;");
            p = writeUnsigned(p, tri.index[0]);
            *p++ = ',';
            p = writeUnsigned(p, tri.index[1]);
            *p++ = ',';
            p = writeUnsigned(p, tri.index[2]);
            out.advance(putListEnd(p, ++written == model.triangleTotal));
        }
    }
}

// The surface number of every face; the surface number is also the position
// of its material in the list that follows. Every face of a surface but the
// file's last has the same line, made once.
void writeFaceMaterials(BlockWriter& out, const TriModel& model) {
    std::uint32_t written = 0;
    for (std::uint32_t j = 0; j < model.surfaceCount(); ++j) {
        char line[16];
        char* end = writeUnsigned(line, j);
        *end++ = ',';
        end = put(end, "\r\n");
        const std::string_view text(line, static_cast<std::size_t>(end - line));
        for (std::uint32_t t = 0; t < model.surfaces[j].primitiveCount; ++t) {
            if (++written == model.triangleTotal)
                line[text.size() - 3] = ';';
            out.advance(put(out.room(text.size()), text));
        }
    }
}

void writeMaterials(BlockWriter& out, const TriModel& model) {
    for (std::uint32_t j = 0; j < model.surfaceCount(); ++j) {
        out.append(
            "  Material {\r\n"
            "   1.000000;1.000000;1.000000;1.000000;;\r\n"
            "   256.000000;\r\n"
            "   1.000000;1.000000;1.000000;;\r\n"
            "   0.000000;0.000000;0.000000;;\r\n"
            "\r\n"
            "   TextureFilename {\r\n"
            "    \"");
        out.append(model.textureNames[j]);
        out.append("\";\r\n   }\r\n  }\r\n");
    }
}

void writeMesh(OutputFile& file, const TriModel& model, float scale) {
    BlockWriter out(file);
    out.append(header());
    out.append(kEol);
    writeCountLine(out, "", model.vertexCount());
    writePositions(out, model, scale);
    writeCountLine(out, "", model.triangleTotal);
    writeFaces(out, model);
    out.append(" MeshNormals {\r\n");
    writeCountLine(out, "  ", model.vertexCount());
    writeNormals(out, model);
    writeCountLine(out, "", model.triangleTotal);
    writeFaces(out, model);
    out.append("}\r\n\r\n MeshTextureCoords {\r\n");
    writeCountLine(out, "  ", model.vertexCount());
    writeTextureCoords(out, model);
    out.append("}\r\n\r\nMeshMaterialList {\r\n");
    writeCountLine(out, "", model.surfaceCount());
    writeCountLine(out, "", model.triangleTotal);
    writeFaceMaterials(out, model);
    writeMaterials(out, model);
    out.append(" }\r\n}");
}

}  // namespace

Status TriModel::exportX(float scale, const std::string& name, const std::string& folder) const {
    if (Status shape = checkModelShape(*this); !shape)
        return shape;
    OutputFile file(folder + name + ".x");
    // Nothing to format for a file that could not be created; close() names it.
    if (file.isOpen())
        writeMesh(file, *this, scale);
    return file.close();
}

}  // namespace vestrel
