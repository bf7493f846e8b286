// apply: every file of a mod folder into the game's archives, each archive
// rewritten once; images converted like the textures they replace, models
// imported like the models they replace.
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

#include "change/ArchiveEdit.h"
#include "change/Packing.h"
#include "cli/Arguments.h"
#include "cli/Commands.h"
#include "cli/ConvertCommands.h"
#include "cli/GameFolder.h"
#include "cli/ModdingCommands.h"
#include "image/ImageFile.h"
#include "model/ModelImport.h"
#include "util/Platform.h"

namespace vestrel::cli {

namespace {

bool endsWithAny(const std::string& path, std::initializer_list<const char*> endings) {
    for (const char* e : endings) {
        if (normaliseArchivePath(path).ends_with(e))
            return true;
    }
    return false;
}

std::string withoutExtension(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.rfind('/');
    return dot == std::string::npos || (slash != std::string::npos && dot < slash)
               ? path
               : path.substr(0, dot);
}

std::string folderPart(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// One file of the mod folder and what becomes of it.
struct ModFile {
    std::string path;        // relative to the mod folder, '/' between folders
    std::string sourcePath;  // on disk
    std::int32_t entry = -1;
    std::string how;                                   // "", "converted ..." or "imported ..."
    std::shared_ptr<std::vector<std::uint8_t>> bytes;  // converted contents
};

enum class Match { kSame, kImage, kModel, kNone };

// The entry a mod file replaces: its own path, or for an image the .dds and
// for a model the .tri of the same name.
Match matchEntry(const ArchiveSet& archives, const std::string& path, std::int32_t& entry) {
    entry = findEntryPath(archives, path);
    if (entry >= 0)
        return Match::kSame;
    if (isImageFileName(path)) {
        entry = findEntryPath(archives, withoutExtension(path) + ".dds");
        if (entry >= 0)
            return Match::kImage;
    }
    if (endsWithAny(path, {".glb", ".gltf", ".obj"})) {
        entry = findEntryPath(archives, withoutExtension(path) + ".tri");
        if (entry >= 0)
            return Match::kModel;
    }
    return Match::kNone;
}

Status importLike(const ArchiveEntry& entry, ModFile& file) {
    ImportOptions options;
    TriModel current;
    if (Status s = current.readEntryFigures(entry); !s)
        return Status::failure(entry.path + ": " + cliText(s));
    options.takeLayoutOf(current.header);
    TriModel imported;
    if (Status s = importModelFile(file.sourcePath, options, imported); !s)
        return s;
    file.bytes = std::make_shared<std::vector<std::uint8_t>>(triFileBytes(imported));
    file.how = "imported: " + std::to_string(imported.surfaces.size()) + " surfaces, " +
               std::to_string(imported.vertexCount()) + " vertices";
    return {};
}

}  // namespace

int runApply(const Arguments& parsed, const char* usage) {
    if (parsed.positional.size() != 2)
        return usageError("apply needs GAMEDIR and MODFOLDER", usage);
    TextureTarget unused;
    ConvertChoices choices;
    if (auto error = textureOptions(parsed, unused, choices))
        return usageError(*error, usage);
    const std::string& gameDir = parsed.positional[0];
    const std::string& modFolder = parsed.positional[1];
    ArchiveSet archives;
    std::size_t damaged = 0;
    if (!openGameFolder(gameDir, parsed.names, archives, damaged))
        return kExitFailed;

    std::string addTo;
    if (parsed.has("--add-to")) {
        namespace fs = std::filesystem;
        std::error_code ec;
        const fs::path wanted =
            platform::fsPath(gameDir) / platform::fsPath(parsed.value("--add-to"));
        for (const auto& stream : archives.streams()) {
            if (fs::equivalent(platform::fsPath(stream->path()), wanted, ec))
                addTo = stream->path();
        }
        if (addTo.empty()) {
            report(parsed.value("--add-to") + ": not an archive of " + gameDir);
            return kExitFailed;
        }
    }

    // The mod folder's files, as pack would store them (UTF-8 names, '/').
    PackPlan plan;
    if (Status s = planPack(modFolder, "", '/', CodePage::Utf8, plan); !s) {
        report(cliText(s));
        return kExitFailed;
    }
    for (const std::string& skipped : plan.skipped) report(skipped + " (left out)");

    std::vector<ModFile> files;
    std::vector<ModFile> added;
    std::set<std::string> modelFolders;
    std::vector<std::string> refused;
    std::map<std::int32_t, std::string> taken;  // entry -> the mod file given for it
    bool failed = false;
    for (const ArchiveItem& item : plan.items) {
        ModFile file{item.name, item.sourcePath, -1, {}, {}};
        const Match match = matchEntry(archives, file.path, file.entry);
        if (match == Match::kNone) {
            if (addTo.empty())
                refused.push_back(file.path);
            else
                added.push_back(std::move(file));
            continue;
        }
        const ArchiveEntry& entry = archives.entries()[std::size_t(file.entry)];
        if (auto [at, fresh] = taken.emplace(file.entry, file.path); !fresh) {
            report(entry.path + ": given twice, as " + at->second + " and " + file.path);
            failed = true;
            continue;
        }
        Status s;
        if (match == Match::kImage) {
            ConvertedTexture texture;
            s = convertLikeEntry(entry, file.sourcePath, choices, texture, kRawHint);
            if (s) {
                file.bytes = std::make_shared<std::vector<std::uint8_t>>(std::move(texture.dds));
                file.how = "converted: " + describeTexture(texture);
            }
        } else if (match == Match::kModel) {
            s = importLike(entry, file);
            modelFolders.insert(folderPart(file.path));
        }
        if (!s) {
            report(cliText(s));
            failed = true;
            continue;
        }
        files.push_back(std::move(file));
    }
    // A model's .bin and .mtl files have no archive path of their own.
    std::erase_if(refused, [&](const std::string& path) {
        return endsWithAny(path, {".bin", ".mtl"}) && modelFolders.count(folderPart(path));
    });
    std::erase_if(added, [&](const ModFile& f) {
        return endsWithAny(f.path, {".bin", ".mtl"}) && modelFolders.count(folderPart(f.path));
    });
    for (const std::string& path : refused) {
        report(path + ": no archive holds this path; not applied (--add-to ARCHIVE adds it)");
        failed = true;
    }
    if (failed) {
        report("nothing changed");
        return kExitFailed;
    }

    // The edits, gathered per archive in the order the archives are listed.
    std::vector<ArchiveChanges> changes;
    auto changesOf = [&](const std::string& archive) -> ArchiveChanges& {
        for (ArchiveChanges& c : changes) {
            if (c.archivePath == archive)
                return c;
        }
        changes.push_back({archive, {}, {}});
        return changes.back();
    };
    for (const ModFile& f : files) {
        const ArchiveEntry& entry = archives.entries()[std::size_t(f.entry)];
        ArchiveEdit edit = editOfEntry(entry, ArchiveEdit::Kind::kReplace);
        if (f.bytes)
            edit.bytes = ByteSpan(*f.bytes);
        else
            edit.sourcePath = f.sourcePath;
        changesOf(entry.stream->path()).edits.push_back(edit);
        std::printf("%s %s in %s with %s%s%s\n",
                    parsed.has("--dry-run") ? "would replace" : "replace", entry.path.c_str(),
                    fileNameOf(entry.stream->path()).c_str(), f.path.c_str(),
                    f.how.empty() ? "" : ", ", f.how.c_str());
    }
    for (const ModFile& f : added) {
        std::string stored = f.path;
        for (char& c : stored) {
            if (c == '/')
                c = kGameSeparator;
        }
        std::optional<std::string> name = encodeName(stored, archives.nameCodePage());
        if (!name) {
            report(f.path + ": the name cannot be written in " +
                   std::string(codePageName(archives.nameCodePage())) + "; nothing changed");
            return kExitFailed;
        }
        ArchiveEdit edit;
        edit.kind = ArchiveEdit::Kind::kAdd;
        edit.name = *name;
        edit.sourcePath = f.sourcePath;
        changesOf(addTo).edits.push_back(edit);
        std::printf("%s %s to %s\n", parsed.has("--dry-run") ? "would add" : "add", f.path.c_str(),
                    fileNameOf(addTo).c_str());
    }
    if (parsed.has("--dry-run")) {
        std::printf("dry run: %zu archive(s) would be rewritten, nothing changed\n",
                    changes.size());
        return kExitOk;
    }
    if (changes.empty()) {
        report(modFolder + ": no files; nothing changed");
        return kExitOk;
    }
    archives.close();  // Windows renames nothing over an archive that is mapped
    const bool backup = !parsed.has("--no-backup");
    bool leftChanged = false;
    if (Status s = editArchives(changes, backup, &leftChanged); !s) {
        report(cliText(s));
        if (!leftChanged)
            report("nothing changed");
        return kExitFailed;
    }
    for (const ArchiveChanges& c : changes) {
        std::string line =
            "rewrote " + c.archivePath + " (" + std::to_string(c.edits.size()) + " file(s))";
        if (c.result.backupCreated)
            line += "; the original is kept as " + fileNameOf(c.result.backupPath);
        else if (backup)
            line += "; the original stays kept as " + fileNameOf(c.result.backupPath);
        std::fprintf(stderr, "%s\n", line.c_str());
    }
    return kExitOk;
}

}  // namespace vestrel::cli
