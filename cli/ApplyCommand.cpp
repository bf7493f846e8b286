// apply: every file of a mod folder into the game's archives, each archive
// rewritten once; images converted like the textures they replace, models
// imported like the models they replace. Recorded as the mod named after its
// folder (mod/Mods.h), unless no backup is kept.
#include <cstdio>
#include <filesystem>

#include "change/ArchiveEdit.h"
#include "cli/Arguments.h"
#include "cli/Commands.h"
#include "cli/ConvertCommands.h"
#include "cli/GameFolder.h"
#include "cli/ModCommand.h"
#include "cli/ModdingCommands.h"
#include "mod/ModFolder.h"
#include "mod/ModInstall.h"
#include "mod/Mods.h"
#include "util/Platform.h"

namespace vestrel::cli {

// Works in stages: plan the whole folder, print the plan, read the new bytes, then write. Every
// return before install or editArchives leaves the archives as they were.
int runApply(const Arguments& parsed, const char* usage) {
    if (parsed.positional.size() != 2)
        return usageError("apply needs GAMEDIR and MODFOLDER", usage);
    // textureOptions fills a target as well as the conversion options; only the latter are used
    // here.
    TextureTarget unused;
    ModFolderOptions options;
    if (auto error = textureOptions(parsed, unused, options.convert))
        return usageError(*error, usage);
    options.unreadHint = kRawHint;
    const std::string& gameDir = parsed.positional[0];
    std::string modFolder = parsed.positional[1];
    if (!checkGameFolder(gameDir))
        return kExitFailed;
    ModGame game;
    // A failure here is kept rather than acted on at once: it stops only a change with a backup,
    // further down. A dry run and --no-backup go on without it.
    const Status listRead = game.open(gameDir, parsed.names);
    reportOpened(game.archives());
    const ArchiveSet& archives = game.archives();

    if (parsed.has("--add-to") &&
        !archiveOption(gameDir, parsed.value("--add-to"), archives, options.addTo))
        return kExitFailed;

    ModFolderPlan plan;
    if (Status s = planModFolder(archives, modFolder, options, plan); !s) {
        report(cliText(s));
        return kExitFailed;
    }
    for (const std::string& skipped : plan.skipped) report(skipped + " (left out)");
    // All problems are printed before giving up, so the user can deal with them in one go.
    for (const Status& problem : plan.problems) report(cliText(problem));
    if (!plan.problems.empty()) {
        report("nothing changed");
        return kExitFailed;
    }

    const char* dry = parsed.has("--dry-run") ? "would " : "";
    std::vector<std::string> rewritten;  // in the order the archives are first named
    for (const ModFolderFile& f : plan.files) {
        // A linear search instead of a set keeps the order of first mention.
        if (std::find(rewritten.begin(), rewritten.end(), f.archive) == rewritten.end())
            rewritten.push_back(f.archive);
        // A negative entry marks a file that the archives do not hold yet; otherwise it is an
        // index into archives.entries().
        if (f.entry < 0) {
            std::printf("%sadd %s to %s\n", dry, f.path.c_str(), fileNameOf(f.archive).c_str());
            continue;
        }
        const ArchiveEntry& entry = archives.entries()[std::size_t(f.entry)];
        std::printf("%sreplace %s in %s with %s%s%s\n", dry, entry.path.c_str(),
                    fileNameOf(f.archive).c_str(), f.path.c_str(), f.how.empty() ? "" : ", ",
                    f.how.c_str());
    }
    // Leaves before newModFiles and before listRead is looked at, so a clean dry run does not
    // prove that the real run will get past those.
    if (parsed.has("--dry-run")) {
        std::printf("dry run: %zu archive(s) would be rewritten, nothing changed\n",
                    rewritten.size());
        return kExitOk;
    }
    if (plan.files.empty()) {
        report(modFolder + ": no files; nothing changed");
        return kExitOk;
    }
    // files runs parallel to plan.files: the --no-backup branch below pairs files[i] with
    // plan.files[i].
    std::vector<NewModFile> files;
    if (Status s = newModFiles(archives, plan, files); !s) {
        report(cliText(s));
        return kExitFailed;
    }

    // With a backup, the change is the mod of the folder's name, laid over
    // the others; without one there is no original to rebuild from, and the
    // files go in as they are, recorded nowhere.
    const bool backup = !parsed.has("--no-backup");
    if (backup && !listRead) {
        report(cliText(listRead));
        report("nothing changed");
        return kExitFailed;
    }
    ModChangeResult result;
    Status s;
    bool leftChanged = false;
    if (backup) {
        // Trailing separators go first so that the path ends in the folder's own name: "mods/hd/"
        // becomes "mods/hd". The size test keeps a lone "/" from becoming empty.
        while (modFolder.size() > 1 && (modFolder.back() == '/' || modFolder.back() == '\\'))
            modFolder.pop_back();
        Mod mod;
        mod.name = fileNameOf(modFolder);
        // Stored as an absolute path, so that it still points to the folder when a later command
        // runs from another directory.
        mod.source = platform::utf8Of(std::filesystem::absolute(platform::fsPath(modFolder)));
        mod.installed = utcNow();
        s = game.install(std::move(mod), files, result);
        leftChanged = result.leftChanged;
    } else {
        std::vector<ArchiveChanges> changes;
        for (std::size_t i = 0; i < files.size(); ++i) {
            const ModFolderFile& f = plan.files[i];
            // Edits are gathered per archive so that each archive is rewritten once, however many
            // files go into it.
            auto c = std::find_if(changes.begin(), changes.end(),
                                  [&](const ArchiveChanges& a) { return a.archivePath == f.archive; });
            if (c == changes.end())
                c = changes.insert(changes.end(), {f.archive, {}, {}});
            ArchiveEdit edit;
            if (f.entry >= 0) {
                edit = editOfEntry(archives.entries()[std::size_t(f.entry)],
                                   ArchiveEdit::Kind::kReplace);
            } else {
                std::optional<std::string> name =
                    encodeName(storedPathOf(f.path), archives.nameCodePage());
                // Returning from inside the loop is harmless to the archives, since editArchives
                // runs only after all the edits have been built.
                if (!name) {
                    report(f.path + ": the name cannot be written in " +
                           std::string(codePageName(archives.nameCodePage())) +
                           "; nothing changed");
                    return kExitFailed;
                }
                edit.kind = ArchiveEdit::Kind::kAdd;
                edit.name = *name;
            }
            // The edit only views the bytes, so files must stay alive and unaltered until
            // editArchives returns.
            edit.bytes = ByteSpan(*files[i].bytes);
            c->edits.push_back(edit);
        }
        // Nothing after this line may use archives or its entries; what is still needed is already
        // in changes.
        game.close();  // Windows renames nothing over an archive that is mapped
        s = editArchives(changes, false, &leftChanged);
        // Fills the same result that install fills in the other branch, so that reportModChange
        // serves both.
        for (const ArchiveChanges& c : changes)
            result.archives.push_back({c.archivePath, c.edits.size(), c.result});
    }
    if (!s) {
        report(cliText(s));
        // A failure can come after some archive was already altered; leftChanged tells that case,
        // where "nothing changed" would be untrue.
        if (!leftChanged)
            report("nothing changed");
        return kExitFailed;
    }
    reportModChange(result, backup);
    return kExitOk;
}

}  // namespace vestrel::cli
