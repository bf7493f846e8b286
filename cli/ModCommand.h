#pragma once

#include <string>
#include <vector>

#include "cli/Arguments.h"
#include "mod/ModFolder.h"
#include "mod/Mods.h"

namespace vestrel::cli {

// The files of a planned mod folder as a change gives them: converted
// contents, or the file's own bytes. False after reporting a file that
// cannot be read.
bool newModFiles(const ArchiveSet& archives, const ModFolderPlan& plan,
                 std::vector<NewModFile>& files);

// Says on stderr what a change of the mods rewrote: each archive, its file
// count, and (with a backup) where its original is kept.
void reportModChange(const ModChangeResult& result, bool backup);

}  // namespace vestrel::cli
