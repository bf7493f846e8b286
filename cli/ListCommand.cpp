#include <cstdio>

#include "cli/Arguments.h"
#include "cli/Commands.h"
#include "cli/GameFolder.h"

namespace vestrel::cli {

namespace {

constexpr const char* kListUsage =
    "usage: vestrel-cli list GAMEDIR\n"
    "\n"
    "Lists every file of the .stuff archives in GAMEDIR, one line per file in\n"
    "index order: the index, a tab, the size in bytes, a tab, the path.\n"
    "Exits with 1 when an archive could not be read whole.\n";

}  // namespace

int runList(const std::vector<std::string>& args) {
    Arguments parsed;
    if (auto status = parseCommand(args, {}, kListUsage, parsed))
        return *status;
    if (parsed.positional.size() != 1)
        return usageError("list takes one GAMEDIR", kListUsage);

    ArchiveSet archives;
    std::size_t damaged = 0;
    if (!openGameFolder(parsed.positional[0], archives, damaged))
        return kExitFailed;
    const auto& entries = archives.entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        std::printf("%zu\t%u\t%s\n", i, entries[i].size, entries[i].path.c_str());
    }
    return damaged == 0 ? kExitOk : kExitFailed;
}

}  // namespace vestrel::cli
