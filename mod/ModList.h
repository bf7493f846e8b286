#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "util/Status.h"

namespace vestrel {

// The installed mods of a game folder, and the store of the files they
// wrote, in the folder vestrel-mods beside the archives:
//
//   vestrel-mods/mods.json     the mod list (below)
//   vestrel-mods/files/ID.store  each mod's store: the files it wrote, as a
//                              .stuff archive whose records are named by the
//                              SHA-256 of their contents (ID: the first 32
//                              digits of the SHA-256 of the mod's name)
//
// The game's state is its originals (ARCHIVE.orig, or the archive itself
// where there is none) with the mods laid over them: for each path the
// mod highest in the list that writes it wins. So any path can be rebuilt
// from its original and the mods that touch it. The list and the store
// change with the archives in one change (change/ChangeSet.h), all or
// nothing.
//
// mods.json: {"vestrel-mods": 1, "mods": [MOD...]}, the highest priority
// first; MOD: {"name", "version", "author", "description", "source" (the
// folder or package it was installed from), "installed" (UTC, ISO 8601),
// "files": [[PATH, ARCHIVE, SHA256]...]}: per file its path in the
// archives ('/' between folders), the file name of the archive it is in,
// and the hash of what the mod wrote there. Written compact: every mod
// command reads it, and a list of many mods is large.

constexpr const char* kModFolderName = "vestrel-mods";

struct ModFile {
    std::string path;     // as the archive tree shows it for a replaced file; as given for an
                          // added one ('/' between folders)
    std::string archive;  // the archive's file name
    std::string hash;     // contentHash of what the mod wrote
};

struct Mod {
    std::string name;
    std::string version;
    std::string author;
    std::string description;
    std::string source;
    std::string installed;
    std::vector<ModFile> files;
};

struct ModList {
    std::vector<Mod> mods;  // the highest priority first
    // The mod of that name, or null.
    const Mod* find(const std::string& name) const;
    std::ptrdiff_t indexOf(const std::string& name) const;
};

std::string modFolderOf(const std::string& gameDir);
std::string modListPathOf(const std::string& gameDir);
std::string storeFolderOf(const std::string& gameDir);
// The store of the mod of that name, and its file name.
std::string storePathOf(const std::string& gameDir, const std::string& modName);
std::string storeNameOf(const std::string& modName);

// The mod list of a game folder (empty when it has none yet); bytes (when
// given) the file as read. Refused: a list that does not read whole.
Status readModList(const std::string& gameDir, ModList& list,
                   std::vector<std::uint8_t>* bytes = nullptr);
std::vector<std::uint8_t> modListBytes(const ModList& list);

// The key a file is known by across mods: the archive's file name and the
// path, letters A-Z in lower case, '/' between folders.
std::string modFileKey(const std::string& archive, const std::string& path);

// Now, in UTC, as ISO 8601 ("2026-01-31T12:00:00Z").
std::string utcNow();

}  // namespace vestrel
