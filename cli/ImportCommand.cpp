#include <cstdio>

#include "cli/Arguments.h"
#include "cli/Commands.h"
#include "cli/ConvertCommands.h"
#include "cli/GameFolder.h"
#include "model/ModelImport.h"
#include "util/ReplacingFile.h"
#include "util/TextFormat.h"

namespace vestrel::cli {

namespace {

constexpr const char* kImportUsage =
    "usage: vestrel-cli import MODEL OUT.tri [--like REFERENCE.tri] [--scale S]\n"
    "\n"
    "Converts a .glb, .gltf or .obj model into the .tri model OUT: one surface\n"
    "per glTF primitive or OBJ material, in file order; positions, normals and\n"
    "texture coordinates as stored, in the axes of Vestrel's exports; the glTF\n"
    "scene's node transforms applied; missing normals computed. Prints each\n"
    "surface's texture, the .dds file the game will want for it.\n"
    "  --like REFERENCE.tri  version and vertex size from this model (default\n"
    "                        1.4 and 32 bytes; extra vertex bytes are zero)\n"
    "  --scale S             multiplies every position by S (default 1)\n"
    "Refused, writing nothing: no faces, more than 65536 vertices, points or\n"
    "lines, numbers that are not finite, a glTF extension it cannot read, a\n"
    "glTF buffer outside the model's folder, a damaged or missing file. A\n"
    "material library that cannot be read is named in a warning.\n";

bool endsWithTri(const std::string& path) {
    return path.size() > 4 && path.compare(path.size() - 4, 4, ".tri") == 0;
}

}  // namespace

int runImport(const std::vector<std::string>& args) {
    Arguments parsed;
    if (auto status =
            parseCommand(args, {{"--like", false}, {"--scale", false}}, kImportUsage, parsed))
        return *status;
    if (parsed.positional.size() != 2)
        return usageError("import needs MODEL and OUT.tri", kImportUsage);
    const std::string& source = parsed.positional[0];
    const std::string& out = parsed.positional[1];
    if (!endsWithTri(out))
        return usageError("OUT must end in .tri", kImportUsage);
    ImportOptions options;
    if (parsed.has("--scale") && !parseDecimal(parsed.value("--scale"), options.scale))
        return usageError("--scale needs a decimal number, not " + parsed.value("--scale"),
                          kImportUsage);
    if (parsed.has("--like")) {
        TriModel reference;
        if (!reference.readFigures(parsed.value("--like"))) {
            report(parsed.value("--like") + ": Model not loaded");
            return kExitFailed;
        }
        options.takeLayoutOf(reference.header);
    }

    TriModel model;
    ImportWarnings warnings;
    if (Status s = importModelFile(source, options, model, &warnings); !s) {
        report(cliText(s));
        return kExitFailed;
    }
    for (const std::string& warning : warnings) report(source + ": warning: " + warning);
    if (Status s = replaceWholeFile(out, triFileBytes(model)); !s) {
        report(cliText(s));
        return kExitFailed;
    }
    for (std::size_t j = 0; j < model.textureNames.size(); ++j) {
        const std::string& name = model.textureNames[j];
        std::printf("surface %zu: %s\n", j, name.empty() ? "no texture" : name.c_str());
    }
    std::fprintf(stderr,
                 "%s: %u vertices, %u triangles in %zu surfaces (version %u.%u, %u-byte "
                 "vertices)\n",
                 out.c_str(), model.vertexCount(), model.triangleTotal, model.surfaces.size(),
                 unsigned{options.versionMajor}, unsigned{options.versionMinor},
                 options.vertexSize);
    return kExitOk;
}

}  // namespace vestrel::cli
