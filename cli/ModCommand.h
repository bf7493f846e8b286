#pragma once

#include <string>
#include <vector>

#include "cli/Arguments.h"
#include "mod/ModFolder.h"
#include "mod/Mods.h"

namespace vestrel::cli {

// --add-to ARCHIVE: the path of the archive of gameDir it names, in
// archivePath; false after reporting one that is none.
bool archiveOption(const std::string& gameDir, const std::string& value,
                   const ArchiveSet& archives, std::string& archivePath);

// Says on stderr what a change of the mods rewrote: each archive, its file
// count, and (with a backup) where its original is kept.
void reportModChange(const ModChangeResult& result, bool backup);

}  // namespace vestrel::cli
