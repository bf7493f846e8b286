#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "archive/ArchiveSet.h"
#include "image/TextureImport.h"
#include "util/Status.h"

namespace vestrel {

// What a mod folder puts into the game's archives: apply's and mod install's
// planning. Every file below the folder (as pack reads a folder: UTF-8
// names, '/' between folders) goes in place of the archived file of the
// same path, in any letter case; an image given for a .dds file of that name
// is converted like it, a .glb, .gltf or .obj model given for a .tri file is
// imported like it, and such a model's .bin and .mtl files go with it. A
// path no archive holds is added to the archive named for it, when one is.

// One file of the mod and what becomes of it.
struct ModFolderFile {
    std::string path;        // relative to the mod folder, '/' between folders
    std::string sourcePath;  // on disk
    std::int32_t entry = -1;  // the entry it replaces; -1: added to `archive`
    std::string archive;      // the archive's path (of the entry, or the one it is added to)
    std::string how;          // "", "converted: ..." or "imported: ..."
    std::shared_ptr<std::vector<std::uint8_t>> bytes;  // converted contents
};

struct ModFolderOptions {
    ConvertChoices convert;  // how an image becomes the texture it replaces
    // A path no archive holds: added to this archive (its path), when given.
    std::string addTo;
    // Per path of the mod (as ModFolderFile::path, letter case ignored): the
    // file name of the archive a path no archive holds is added to (a
    // package's manifest says it).
    std::map<std::string, std::string> archiveOfPath;
    // Follows the reason when a texture an image would replace is not read.
    std::string unreadHint;
};

struct ModFolderPlan {
    std::vector<ModFolderFile> files;  // replaced, in the folder's order, then added
    std::vector<std::string> skipped;  // "path: why" for each file left out
    // Each file that cannot go in, with the reason; nothing may change then.
    // A path no archive holds carries Remedy::kAddTo.
    std::vector<Status> problems;
};

// Plans the mod folder against the archives. A failure is the folder itself
// (it cannot be read); the files' own problems are in plan.problems.
Status planModFolder(const ArchiveSet& archives, const std::string& folder,
                     const ModFolderOptions& options, ModFolderPlan& plan);

// The path as stored in an archive: '/' turned into the game's separator.
std::string storedPathOf(const std::string& path);

}  // namespace vestrel
