#pragma once

#include <string>
#include <vector>

#include "mod/ModFolder.h"
#include "mod/Mods.h"
#include "util/Status.h"

namespace vestrel {

// mod install, for every front end: a mod folder or a package (.zip, .7z,
// .rar, mod/ModPackage.h) planned against the archives (mod/ModFolder.h)
// and laid over the other mods (ModGame::install).

struct ModInstallOptions {
    ModFolderOptions folder;  // its addTo: an archive's path
    // Given: they stand over the folder's or the package's own.
    std::string name, version, author, description;
};

struct ModInstallReport {
    std::string name;                   // the mod's, as installed
    std::vector<std::string> skipped;   // files of the folder left out, "path: why"
    std::vector<Status> problems;       // files that cannot go in: nothing changed
    std::vector<std::string> warnings;  // files made against another original
    std::size_t files = 0;
    bool replaced = false;  // a mod of that name was there and was replaced
    ModChangeResult result;
};

// Installs the mod at source. A failure before the change, or of the change
// itself; with problems, the failure says nothing changed and they are in
// report.problems.
Status installMod(ModGame& game, const std::string& source, const ModInstallOptions& options,
                  ModInstallReport& report);

// The new mod's files of a planned folder: converted contents, or each
// file's own bytes.
Status newModFiles(const ArchiveSet& archives, const ModFolderPlan& plan,
                   std::vector<NewModFile>& files);

}  // namespace vestrel
