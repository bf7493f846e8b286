/*
 * Turns a model file into a .tri file. The arguments are checked and the options filled in first,
 * then importModelFile builds the whole model in memory, and only then is OUT written. The surface
 * list goes to stdout; warnings, errors and the closing summary go to stderr.
 */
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

bool endsWithTri(const std::string& path) {
    // The length test refuses a bare ".tri", which has no name before the ending. Case matters, so
    // "a.TRI" is refused too.
    return path.size() > 4 && path.compare(path.size() - 4, 4, ".tri") == 0;
}

}  // namespace

int runImport(const Arguments& parsed, const char* usage) {
    if (parsed.positional.size() != 2)
        return usageError("import needs MODEL and OUT.tri", usage);
    const std::string& source = parsed.positional[0];
    const std::string& out = parsed.positional[1];
    if (!endsWithTri(out))
        return usageError("OUT must end in .tri", usage);
    ImportOptions options;
    // Without --scale the default in ImportOptions stands.
    if (parsed.has("--scale") && !parseDecimal(parsed.value("--scale"), options.scale))
        return usageError("--scale needs a decimal number, not " + parsed.value("--scale"), usage);
    if (parsed.has("--like")) {
        TriModel reference;
        // Only the header of the reference is used, so its figures are read and not the full
        // model.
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
    // OUT is first touched here, so a failed import leaves an existing file as it was.
    if (Status s = replaceWholeFile(out, triFileBytes(model)); !s) {
        report(cliText(s));
        return kExitFailed;
    }
    for (std::size_t j = 0; j < model.textureNames.size(); ++j) {
        const std::string& name = model.textureNames[j];
        std::printf("surface %zu: %s\n", j, name.empty() ? "no texture" : name.c_str());
    }
    // Version and vertex size are taken from the options, which --like may have set, and the
    // counts from the imported model.
    std::fprintf(stderr,
                 "%s: %u vertices, %u triangles in %zu surfaces (version %u.%u, %u-byte "
                 "vertices)\n",
                 out.c_str(), model.vertexCount(), model.triangleTotal, model.surfaces.size(),
                 unsigned{options.versionMajor}, unsigned{options.versionMinor},
                 options.vertexSize);
    return kExitOk;
}

}  // namespace vestrel::cli
