#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mod/ModList.h"
#include "mod/Mods.h"
#include "util/Status.h"

namespace vestrel {

// Mod packages: a .zip (or, as modders share them, a .7z or .rar) holding a
// mod's files under their paths in the archives and, in a package made by
// packChanges, its manifest vestrel-mod.json at the top:
//
//   {"vestrel-mod": 1, "name", "version", "author", "description",
//    "files": [{"path", "archive", "size", "sha256", "original"}...]}
//
// per file its path ('/' between folders), the file name of its archive,
// its size and hash, and the hash of the original it replaces (empty for a
// file the original lacks). A package without a manifest is a zipped mod
// folder. Read and written with libarchive.

constexpr const char* kManifestName = "vestrel-mod.json";

struct PackageFile {
    std::string path;
    std::string archive;
    std::uint64_t size = 0;
    std::string hash;
    std::string original;
};

struct PackageManifest {
    bool present = false;
    Mod about;  // name, version, author, description
    std::vector<PackageFile> files;
};

// Whether this build reads and writes packages.
bool packagesSupported();

// Whether path names a package by its extension (.zip, .7z, .rar).
bool isPackageName(const std::string& path);

// Unpacks the package into folder (which must be new and empty): every
// member a regular file under a relative path. Refused, with folder left
// empty: a path with "..", an absolute path or a drive, a link (symbolic or
// hard), a device or the like, a member whose data is not the size it
// declares or that the manifest declares, a manifest that does not read,
// more than maxBytes in all, a damaged package.
Status unpackModPackage(const std::string& package, const std::string& folder,
                        PackageManifest& manifest, std::uint64_t maxBytes = 16ull << 30);

// "Make a mod from what I changed": every file of the game's archives that
// differs from its original (ARCHIVE.orig), added or changed, into the
// package out (.zip) with its manifest. Files the originals have and the
// archives lack cannot be packaged: named in notes. files: how many went in.
Status packChanges(const std::string& gameDir, CodePage names, const std::string& out,
                   const Mod& about, std::size_t& files, std::vector<std::string>& notes);

// Per file, the hash of the original its archive held at its path (the
// .orig's, or the archive's own where it has none); empty where the original
// lacks it.
std::vector<std::string> originalHashes(const ModGame& game, const std::vector<ModFile>& files);

}  // namespace vestrel
