#include <algorithm>
#include <string>

#include "export/ModelShape.h"
#include "export/OutputFile.h"
#include "model/TriModel.h"
#include "util/TextFormat.h"

namespace vestrel {

namespace {

// Both files end their lines with CR LF, the material text included.
constexpr const char* kEol = "\r\n";
constexpr const char* kMaterialBody =
    "\r\nKa 0.5 0.5 0.5\r\nKd 1 1 1\r\nKs 1 1 1\r\nillum 7\r\nNs 256\r\nmap_Kd ";

void appendLine(std::string& out, const char* keyword, const float* values, int count) {
    out += keyword;
    for (int i = 0; i < count; ++i) {
        out += ' ';
        appendGeneral(out, values[i]);
    }
    out += kEol;
}

// The "v", "vt" and "vn" lists run in parallel, so vertex i is number i + 1
// in all three.
void writeVertices(const TriModel& model, float scale, OutputFile& obj) {
    std::string& out = obj.buffer();
    for (std::uint32_t i = 0; i < model.vertexCount(); ++i) {
        TriVertex v = model.vertex(i);
        // Each product is rounded to a float before it is formatted.
        float p[3] = {v.position[0] * scale, v.position[1] * scale, v.position[2] * scale};
        appendLine(out, "v", p, 3);
        obj.flushIfLarge();
    }
    for (std::uint32_t i = 0; i < model.vertexCount(); ++i) {
        appendLine(out, "vt", model.vertex(i).uv, 2);
        obj.flushIfLarge();
    }
    for (std::uint32_t i = 0; i < model.vertexCount(); ++i) {
        appendLine(out, "vn", model.vertex(i).normal, 3);
        obj.flushIfLarge();
    }
}

void appendCorner(std::string& out, std::uint16_t index) {
    std::uint32_t n = std::uint32_t(index) + 1;
    out += ' ';
    appendUnsigned(out, n);
    out += '/';
    appendUnsigned(out, n);
    out += '/';
    appendUnsigned(out, n);
}

// Degenerate triangles are dropped here only; the other writers keep them.
void writeFaces(const TriModel& model, std::size_t j, OutputFile& obj) {
    std::string& out = obj.buffer();
    const TriangleList& tris = model.surfaceTriangles[j];
    std::size_t count = std::min<std::size_t>(model.surfaces[j].primitiveCount, tris.size());
    for (std::size_t t = 0; t < count; ++t) {
        const std::uint16_t* idx = tris[t].index;
        if (idx[0] == idx[1] || idx[1] == idx[2] || idx[0] == idx[2])
            continue;
        out += 'f';
        for (int k = 0; k < 3; ++k) appendCorner(out, idx[k]);
        out += kEol;
        obj.flushIfLarge();
    }
}

void writeMaterial(const TriModel& model, std::size_t j, OutputFile& mtl) {
    std::string& out = mtl.buffer();
    out += "newmtl shape";
    appendUnsigned(out, static_cast<std::uint32_t>(j));
    out += kMaterialBody;
    if (j < model.textureNames.size())
        out += model.textureNames[j];
    out += kEol;
    mtl.flushIfLarge();
}

Status combine(Status a, const Status& b) {
    if (a.ok())
        return b;
    if (b.ok())
        return a;
    return Status::failure(a.message() + "; " + b.message());
}

}  // namespace

// Writes folder + name + ".obj" (geometry, one group "shape") and
// folder + name + ".mtl" (material "shape" + j per surface j). A file that
// cannot be created takes no output; the other is still written in full. A
// model whose counts disagree with its data writes nothing.
Status TriModel::exportObj(float scale, const std::string& name, const std::string& folder) const {
    if (Status shape = checkModelShape(*this); !shape)
        return shape;
    OutputFile obj(folder + name + ".obj");
    OutputFile mtl(folder + name + ".mtl");

    std::string& out = obj.buffer();
    out += "mtllib " + name + ".mtl" + kEol;
    out += "g shape";
    out += kEol;
    writeVertices(*this, scale, obj);

    std::size_t surfaceTotal = std::min(surfaces.size(), surfaceTriangles.size());
    for (std::size_t j = 0; j < surfaceTotal; ++j) {
        out += "usemtl shape";
        appendUnsigned(out, static_cast<std::uint32_t>(j));
        out += kEol;
        writeMaterial(*this, j, mtl);
        writeFaces(*this, j, obj);
    }
    return combine(obj.close(), mtl.close());
}

}  // namespace vestrel
