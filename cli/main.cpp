// vestrel-cli: the archive and model operations of the window, for scripts
// and batch work. Messages go to stderr; the exit status is 0 on success, 1
// when anything failed, 2 when the command line is wrong.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/Arguments.h"
#include "cli/Commands.h"
#include "util/Platform.h"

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
    "  export-all GAMEDIR DEST --format obj|x|3ds|glb [--scale S] [--jobs N]\n"
    "                                    export every model of the archives\n"
    "\n"
    "Run 'vestrel-cli COMMAND --help' for the details of a command.\n";

struct Command {
    const char* name;
    int (*run)(const std::vector<std::string>&);
};

constexpr Command kCommands[] = {
    {"list", vestrel::cli::runList},       {"info", vestrel::cli::runInfo},
    {"extract", vestrel::cli::runExtract}, {"export", vestrel::cli::runExport},
    {"texture", vestrel::cli::runTexture}, {"export-all", vestrel::cli::runExportAll},
};

}  // namespace

int main(int argc, char** argv) {
    using namespace vestrel::cli;
    // The same bytes on every system: no "\r\n" for "\n" on Windows.
    vestrel::platform::useBinaryOutput();
    const std::vector<std::string> args = vestrel::platform::utf8Arguments(argc, argv);
    if (args.size() < 2)
        return usageError("no command given", kUsage);
    const std::string name = args[1];
    if (name == "--help" || name == "-h" || name == "help") {
        std::fputs(kUsage, stdout);
        return kExitOk;
    }
    for (const Command& command : kCommands) {
        if (name == command.name)
            return command.run({args.begin() + 2, args.end()});
    }
    return usageError("unknown command " + name, kUsage);
}
