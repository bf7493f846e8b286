// vestrel-cli: the archive and model operations of the window, for scripts
// and batch work. Messages go to stderr; the exit status is 0 on success, 1
// when anything failed, 2 when the command line is wrong.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/Arguments.h"
#include "cli/Commands.h"
#include "util/Platform.h"
#include "util/ReplacingFile.h"

namespace {

constexpr const char* kUsage =
    "usage: vestrel-cli COMMAND [ARGS...]\n"
    "\n"
    "Commands:\n"
    "  list GAMEDIR                      list the files of the game's .stuff archives\n"
    "  info MODEL                        show the figures of a .tri model on disk\n"
    "  info --game GAMEDIR ENTRYPATH     ... or of one in the game's archives\n"
    "  extract GAMEDIR DEST [ITEM...]    extract files or folders from the archives\n"
    "  export MODEL OUT [--game GAMEDIR] [--scale S] [--texture NAME]...\n"
    "                                    export a model as .obj, .x, .3ds, .glb or .gltf\n"
    "  texture SOURCE OUT.png [--game GAMEDIR]\n"
    "                                    convert a .dds texture to PNG\n"
    "  audio SOURCE OUT.wav [--game GAMEDIR]\n"
    "                                    decode a .wav, .ogg, .flac or .mp3 sound to WAV\n"
    "  export-all GAMEDIR DEST --format obj|x|3ds|glb [--scale S] [--jobs N]\n"
    "                                    export every model of the archives\n"
    "  pack FOLDER OUT.stuff [--separator /]\n"
    "                                    pack the files below FOLDER into an archive\n"
    "  replace GAMEDIR ENTRYPATH FILE    replace an archived file, keeping a backup\n"
    "  add GAMEDIR ARCHIVE ENTRYPATH FILE\n"
    "                                    add a file to one of the game's archives\n"
    "  remove GAMEDIR ENTRYPATH          remove an archived file, keeping a backup\n"
    "  import MODEL OUT.tri [--like REFERENCE.tri] [--scale S]\n"
    "                                    convert a .glb, .gltf or .obj model to .tri\n"
    "  texture-import IMAGE OUT.dds [--like ORIGINAL.dds] [--format F] [--mipmaps M]\n"
    "                                    convert a PNG, TGA, BMP or JPEG image to .dds\n"
    "  apply GAMEDIR MODFOLDER           put every file of a mod folder into the archives\n"
    "  diff OLD NEW                      what differs between two game folders or archives\n"
    "  diff GAMEDIR --original           ... between the archives and their originals\n"
    "  revert GAMEDIR ENTRYPATH...|--all put files back as the originals hold them\n"
    "  check GAMEDIR                     read every archive and file, naming the damaged\n"
    "  grep PATTERN GAMEDIR [PATH...] [--regex] [-i] [-l] [--json]\n"
    "                                    find text or bytes inside the archived files\n"
#ifdef VESTREL_HAVE_RENDER
    "  render MODEL OUT.png [--game GAMEDIR] [--size WxH] [OPTION...]\n"
    "                                    draw a model as the preview shows it\n"
    "  render-all GAMEDIR DEST [--size WxH] [--jobs N] [OPTION...]\n"
    "                                    draw every model of the archives\n"
#endif
    "\n"
    "Every command takes --names CODEPAGE, the code page of the archives' names\n"
    "(windows-1250, the game's own, unless given).\n"
    "Run 'vestrel-cli COMMAND --help' for the details of a command;\n"
    "'vestrel-cli --version' prints the version.\n";

struct Command {
    const char* name;
    int (*run)(const std::vector<std::string>&);
};

constexpr Command kCommands[] = {
    {"list", vestrel::cli::runList},       {"info", vestrel::cli::runInfo},
    {"extract", vestrel::cli::runExtract}, {"export", vestrel::cli::runExport},
    {"texture", vestrel::cli::runTexture}, {"export-all", vestrel::cli::runExportAll},
    {"pack", vestrel::cli::runPack},       {"replace", vestrel::cli::runReplace},
    {"add", vestrel::cli::runAdd},         {"remove", vestrel::cli::runRemove},
    {"import", vestrel::cli::runImport},   {"texture-import", vestrel::cli::runTextureImport},
    {"apply", vestrel::cli::runApply},     {"diff", vestrel::cli::runDiff},
    {"revert", vestrel::cli::runRevert},   {"check", vestrel::cli::runCheck},
    {"audio", vestrel::cli::runAudio},
    {"grep", vestrel::cli::runGrep},
#ifdef VESTREL_HAVE_RENDER
    {"render", vestrel::cli::runRender},   {"render-all", vestrel::cli::runRenderAll},
#endif
};

}  // namespace

int main(int argc, char** argv) {
    using namespace vestrel::cli;
    // The same bytes on every system: no "\r\n" for "\n" on Windows.
    vestrel::platform::useBinaryOutput();
    // Ctrl+C and the like leave no half-written temporary file behind.
    vestrel::removeTemporariesOnInterrupt();
    const std::vector<std::string> args = vestrel::platform::utf8Arguments(argc, argv);
    if (args.size() < 2)
        return usageError("no command given", kUsage);
    const std::string name = args[1];
    if (name == "--help" || name == "-h" || name == "help") {
        std::fputs(kUsage, stdout);
        return kExitOk;
    }
    if (name == "--version") {
        std::fputs("vestrel-cli " VESTREL_VERSION "\n", stdout);
        return kExitOk;
    }
    for (const Command& command : kCommands) {
        if (name == command.name)
            return command.run({args.begin() + 2, args.end()});
    }
#ifndef VESTREL_HAVE_RENDER
    // Known commands this build lacks: they draw through EGL.
    if (name == "render" || name == "render-all") {
#ifdef _WIN32
        report(name + " is not available on Windows");
#else
        report(name + " is not available: this vestrel-cli was built without EGL");
#endif
        return kExitFailed;
    }
#endif
    return usageError("unknown command " + name, kUsage);
}
