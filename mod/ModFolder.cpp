// The planning of a mod folder: which archived file each of its files
// replaces, converted or imported like it.
#include "mod/ModFolder.h"

#include <set>

#include "change/ArchiveWriter.h"
#include "change/Packing.h"
#include "image/ImageFile.h"
#include "model/ModelImport.h"
#include "model/TriModel.h"

namespace vestrel {

namespace {

bool endsWithAny(const std::string& path, std::initializer_list<const char*> endings) {
    for (const char* e : endings) {
        // Only the path is normalised, so the endings must be given in normalised form, in lower
        // case.
        if (normaliseArchivePath(path).ends_with(e))
            return true;
    }
    return false;
}

std::string withoutExtension(const std::string& path) {
    // A dot before the last slash belongs to a folder: mod.v2/readme keeps its whole path, while
    // mod.v2/rock.png becomes mod.v2/rock.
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

enum class Match { kSame, kImage, kModel, kNone };

// The entry a mod file replaces: its own path, or for an image the .dds and
// for a model the .tri of the same name.
Match matchEntry(const ArchiveSet& archives, const std::string& path, std::int32_t& entry) {
    // The path itself is tried first, so an archived file of the same name wins over a conversion.
    // Otherwise textures/rock.png looks for textures/rock.dds. When nothing fits, entry is left
    // negative, which marks a file to be added.
    entry = archives.findEntryIgnoringCase(path);
    if (entry >= 0)
        return Match::kSame;
    if (isImageFileName(path)) {
        entry = archives.findEntryIgnoringCase(withoutExtension(path) + ".dds");
        if (entry >= 0)
            return Match::kImage;
    }
    if (endsWithAny(path, {".glb", ".gltf", ".obj"})) {
        entry = archives.findEntryIgnoringCase(withoutExtension(path) + ".tri");
        if (entry >= 0)
            return Match::kModel;
    }
    return Match::kNone;
}

Status importLike(const ArchiveEntry& entry, ModFolderFile& file) {
    ImportOptions options;
    TriModel current;
    // The archived model's header must be read before the import, because the options take their
    // layout from it. The file's bytes and how are set only once the import has succeeded.
    if (Status s = current.readEntryFigures(entry); !s)
        return s.within(entry.path + ": ");
    options.takeLayoutOf(current.header);
    TriModel imported;
    if (Status s = importModelFile(file.sourcePath, options, imported); !s)
        return s;
    file.bytes = std::make_shared<std::vector<std::uint8_t>>(triFileBytes(imported));
    file.how = "imported: " + std::to_string(imported.surfaces.size()) + " surfaces, " +
               std::to_string(imported.vertexCount()) + " vertices";
    return {};
}

// The archive of the set whose file name is name (letter case ignored).
std::string archiveNamed(const ArchiveSet& archives, const std::string& name) {
    // The first archive that matches is taken; an empty result means none does, and the planner
    // reports that as a problem.
    for (const auto& stream : archives.streams()) {
        if (normaliseArchivePath(fileNameOf(stream->path())) == normaliseArchivePath(name))
            return stream->path();
    }
    return {};
}

}  // namespace

std::string storedPathOf(const std::string& path) {
    std::string stored = path;
    for (char& c : stored) {
        if (c == '/')
            c = kGameSeparator;
    }
    return stored;
}

Status planModFolder(const ArchiveSet& archives, const std::string& folder,
                     const ModFolderOptions& options, ModFolderPlan& plan) {
    PackPlan pack;
    // Only a folder that cannot be read ends the planning. Trouble with a single file goes into
    // plan.problems and the loop moves on, so one run reports them all; callers must look there
    // even on success.
    if (Status s = planPack(folder, "", '/', CodePage::Utf8, pack); !s)
        return s;
    plan.skipped = pack.skipped;

    // Files without an archived counterpart are held back until the loop ends: a model's
    // companions can't be told apart before all models have been seen, and additions are to follow
    // replacements.
    std::vector<ModFolderFile> added;
    std::set<std::string> modelFolders;
    std::vector<std::string> unplaced;
    std::map<std::int32_t, std::string> taken;  // entry -> the mod file given for it
    for (const ArchiveItem& item : pack.items) {
        ModFolderFile file{item.name, item.sourcePath, -1, {}, {}, {}};
        const Match match = matchEntry(archives, file.path, file.entry);
        if (match == Match::kNone) {
            // An archive declared for the path takes precedence over addTo. The lookup uses the
            // normalised path, so the map's keys must be normalised as well.
            auto declared = options.archiveOfPath.find(normaliseArchivePath(file.path));
            if (declared != options.archiveOfPath.end()) {
                file.archive = archiveNamed(archives, declared->second);
                if (file.archive.empty()) {
                    plan.problems.push_back(Status::failure(
                        file.path + ": its archive " + declared->second + " is not in the game"));
                    continue;
                }
            } else {
                file.archive = options.addTo;
            }
            if (file.archive.empty())
                unplaced.push_back(file.path);
            else
                added.push_back(std::move(file));
            continue;
        }
        const ArchiveEntry& entry = archives.entries()[std::size_t(file.entry)];
        file.archive = entry.stream->path();
        // The first file to claim an entry keeps it, even if its conversion then fails. With
        // rock.dds and rock.png both aimed at rock.dds, the second becomes a problem naming both.
        if (auto [at, fresh] = taken.emplace(file.entry, file.path); !fresh) {
            plan.problems.push_back(
                Status::failure(entry.path + ": given twice, as " + at->second + " and " + file.path));
            continue;
        }
        // A file with the entry's own path skips both branches: the status stays a success, and
        // bytes and how stay empty.
        Status s;
        if (match == Match::kImage) {
            ConvertedTexture texture;
            s = convertLikeEntry(entry, file.sourcePath, options.convert, texture,
                                 options.unreadHint);
            if (s) {
                file.bytes = std::make_shared<std::vector<std::uint8_t>>(std::move(texture.dds));
                file.how = "converted: " + describeTexture(texture);
            }
        } else if (match == Match::kModel) {
            s = importLike(entry, file);
            // Recorded even when the import failed, so that the model's companions do not add
            // problems of their own.
            modelFolders.insert(folderPart(file.path));
        }
        if (!s) {
            plan.problems.push_back(s);
            continue;
        }
        plan.files.push_back(std::move(file));
    }
    // A model's .bin and .mtl files have no archive path of their own.
    auto goesWithAModel = [&](const std::string& path) {
        // The match is by folder, not by name: after models/tank.gltf, any unmatched .bin or .mtl
        // directly in models is dropped from the plan, but one in models/parts is not. Files that
        // replace an archived entry are already in plan.files and are unaffected.
        return endsWithAny(path, {".bin", ".mtl"}) && modelFolders.count(folderPart(path));
    };
    std::erase_if(unplaced, goesWithAModel);
    std::erase_if(added, [&](const ModFolderFile& f) { return goesWithAModel(f.path); });
    // Reported after the companions are gone, so the remedy is offered just for paths that still
    // need an archive.
    for (const std::string& path : unplaced)
        plan.problems.push_back(Status::failure(
            path + ": no archive holds this path; not applied", Remedy::kAddTo));
    for (ModFolderFile& f : added) plan.files.push_back(std::move(f));
    return {};
}

}  // namespace vestrel
