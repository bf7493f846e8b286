// mod: the installed mods of a game folder, kept as a list in priority order
// (mod/Mods.h): install, list, conflicts, remove, order, pack, verify.
#include <cstdio>
#include <filesystem>
#include <map>

#include "cli/Arguments.h"
#include "cli/ConvertCommands.h"
#include "cli/GameFolder.h"
#include "cli/JsonOutput.h"
#include "cli/ModCommand.h"
#include "cli/ModdingCommands.h"
#include "mod/ModPackage.h"
#include "util/Platform.h"
#include "util/WholeFile.h"

namespace vestrel::cli {

bool newModFiles(const ArchiveSet& archives, const ModFolderPlan& plan,
                 std::vector<NewModFile>& files) {
    for (const ModFolderFile& f : plan.files) {
        std::shared_ptr<std::vector<std::uint8_t>> bytes = f.bytes;
        if (!bytes) {
            bytes = std::make_shared<std::vector<std::uint8_t>>();
            if (!readWholeFile(f.sourcePath, *bytes)) {
                report(f.sourcePath + ": cannot be read; nothing changed");
                return false;
            }
        }
        const std::string path =
            f.entry >= 0 ? archives.entries()[std::size_t(f.entry)].path : f.path;
        files.push_back({path, f.archive, bytes});
    }
    return true;
}

void reportModChange(const ModChangeResult& result, bool backup) {
    for (const ModArchiveResult& c : result.archives) {
        std::string line =
            "rewrote " + c.archivePath + " (" + std::to_string(c.files) + " file(s))";
        if (c.result.backupCreated)
            line += "; the original is kept as " + fileNameOf(c.result.backupPath);
        else if (backup)
            line += "; the original stays kept as " + fileNameOf(c.result.backupPath);
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

namespace {

namespace fs = std::filesystem;

bool openMods(const std::string& gameDir, CodePage names, ModGame& game) {
    if (!checkGameFolder(gameDir))
        return false;
    Status s = game.open(gameDir, names);
    reportOpened(game.archives());
    if (!s)
        report(cliText(s));
    return s.ok();
}

int finishChange(const Status& s, const ModChangeResult& result) {
    if (!s) {
        report(cliText(s));
        if (!result.leftChanged && s.message().find("nothing changed") == std::string::npos)
            report("nothing changed");
        return kExitFailed;
    }
    reportModChange(result, true);
    return kExitOk;
}

// A folder of its own in the system's temporary folder for a package's
// files, removed when it goes.
class UnpackFolder {
public:
    bool make() {
        std::error_code ec;
        const fs::path base = fs::temp_directory_path(ec);
        if (ec)
            return false;
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string prefix = platform::utf8Of(base / "vestrel-package-");
            std::string file;
            const int fd = platform::createTemporary(prefix, file);
            if (fd < 0)
                return false;
            platform::closeFile(fd);
            path_ = file + ".d";
            if (fs::create_directory(platform::fsPath(path_), ec)) {
                marker_ = file;
                return true;
            }
            platform::removeFile(file);
        }
        return false;
    }
    ~UnpackFolder() {
        std::error_code ec;
        if (!path_.empty())
            fs::remove_all(platform::fsPath(path_), ec);
        if (!marker_.empty())
            platform::removeFile(marker_);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::string marker_;
};

int install(const Arguments& parsed, const char* usage) {
    if (parsed.positional.size() != 3)
        return usageError("mod install needs GAMEDIR and SOURCE", usage);
    TextureTarget unused;
    ModFolderOptions options;
    if (auto error = textureOptions(parsed, unused, options.quality))
        return usageError(*error, usage);
    options.resize = parsed.has("--resize");
    options.unreadHint = kRawHint;
    const std::string& gameDir = parsed.positional[1];
    std::string source = parsed.positional[2];
    while (source.size() > 1 && (source.back() == '/' || source.back() == '\\'))
        source.pop_back();
    ModGame game;
    if (!openMods(gameDir, parsed.names, game))
        return kExitFailed;
    if (parsed.has("--add-to")) {
        std::error_code ec;
        const fs::path wanted = platform::fsPath(gameDir) / platform::fsPath(parsed.value("--add-to"));
        for (const auto& stream : game.archives().streams()) {
            if (fs::equivalent(platform::fsPath(stream->path()), wanted, ec))
                options.addTo = stream->path();
        }
        if (options.addTo.empty()) {
            report(parsed.value("--add-to") + ": not an archive of " + gameDir);
            return kExitFailed;
        }
    }

    Mod mod;
    mod.name = fileNameOf(source);
    mod.source = platform::utf8Of(fs::absolute(platform::fsPath(source)));
    mod.installed = utcNow();
    std::string folder = source;
    UnpackFolder unpacked;
    PackageManifest manifest;
    std::error_code ec;
    if (!fs::is_directory(platform::fsPath(source), ec)) {
        if (!isPackageName(source) || !fs::is_regular_file(platform::fsPath(source), ec)) {
            report(source + ": neither a mod folder nor a package (.zip, .7z, .rar); nothing "
                   "changed");
            return kExitFailed;
        }
        if (!unpacked.make()) {
            report("cannot make a temporary folder to unpack " + source + " into");
            return kExitFailed;
        }
        if (Status s = unpackModPackage(source, unpacked.path(), manifest); !s) {
            report(cliText(s));
            return kExitFailed;
        }
        folder = unpacked.path();
        const std::string stem = fileNameOf(source);
        mod.name = stem.substr(0, stem.rfind('.'));
        if (manifest.present) {
            if (!manifest.about.name.empty())
                mod.name = manifest.about.name;
            mod.version = manifest.about.version;
            mod.author = manifest.about.author;
            mod.description = manifest.about.description;
            for (const PackageFile& f : manifest.files) {
                if (!f.archive.empty())
                    options.archiveOfPath[normaliseArchivePath(f.path)] = f.archive;
            }
        }
    }
    if (parsed.has("--name"))
        mod.name = parsed.value("--name");
    for (auto [option, field] : {std::pair{"--version", &mod.version}, {"--author", &mod.author},
                                 {"--description", &mod.description}}) {
        if (parsed.has(option))
            *field = parsed.value(option);
    }

    ModFolderPlan plan;
    if (Status s = planModFolder(game.archives(), folder, options, plan); !s) {
        report(cliText(s));
        return kExitFailed;
    }
    for (const std::string& skipped : plan.skipped) report(skipped + " (left out)");
    for (const Status& problem : plan.problems) report(cliText(problem));
    if (!plan.problems.empty()) {
        report("nothing changed");
        return kExitFailed;
    }
    std::vector<NewModFile> files;
    if (!newModFiles(game.archives(), plan, files))
        return kExitFailed;

    // A package made against other originals: the game was updated since.
    if (manifest.present) {
        std::vector<ModFile> made;
        std::vector<std::string> expected;
        for (const PackageFile& f : manifest.files) {
            made.push_back({f.path, f.archive, {}});
            expected.push_back(f.original);
        }
        const std::vector<std::string> now = originalHashes(game, made);
        for (std::size_t i = 0; i < made.size(); ++i) {
            if (now[i] != expected[i])
                report("warning: " + made[i].archive + ": " + made[i].path +
                       ": the game's original differs from the one the mod was made against "
                       "(the game was updated?)");
        }
    }
    const bool replacing = game.list().find(mod.name) != nullptr;
    const std::string name = mod.name;
    ModChangeResult result;
    const int status = finishChange(game.install(std::move(mod), files, result), result);
    if (status == kExitOk)
        std::printf("%s %s: %zu file(s)\n", replacing ? "reinstalled" : "installed", name.c_str(),
                    files.size());
    return status;
}

std::string stateText(const ModState& s) {
    if (!s.changed.empty())
        return "changed outside the mod list (" + std::to_string(s.changed.size()) + " file(s))";
    if (s.overridden > 0)
        return "partly overridden by a higher mod (" + std::to_string(s.overridden) + " file(s))";
    return "applied";
}

int list(const Arguments& parsed, const char* usage) {
    if (parsed.positional.size() != 2)
        return usageError("mod list needs GAMEDIR", usage);
    ModGame game;
    if (!openMods(parsed.positional[1], parsed.names, game))
        return kExitFailed;
    const std::vector<ModState> states = game.states();
    const auto& mods = game.list().mods;
    for (std::size_t i = 0; i < mods.size(); ++i) {
        const Mod& m = mods[i];
        const ModState& s = states[i];
        if (parsed.has("--json")) {
            printJsonLine({{"priority", i + 1},
                           {"name", m.name},
                           {"version", m.version},
                           {"author", m.author},
                           {"source", m.source},
                           {"installed", m.installed},
                           {"files", s.files},
                           {"overridden", s.overridden},
                           {"changed", s.changed},
                           {"state", s.changed.empty()
                                         ? (s.overridden ? "overridden" : "applied")
                                         : "changed"}});
        } else {
            std::printf("%zu\t%s%s\t%zu file(s)\t%s\n", i + 1, m.name.c_str(),
                        m.version.empty() ? "" : (" " + m.version).c_str(), s.files,
                        stateText(s).c_str());
            for (const std::string& p : s.changed) std::printf("\tchanged: %s\n", p.c_str());
        }
    }
    if (mods.empty() && !parsed.has("--json"))
        std::printf("no mods installed\n");
    return kExitOk;
}

int conflicts(const Arguments& parsed, const char* usage) {
    if (parsed.positional.size() != 2)
        return usageError("mod conflicts needs GAMEDIR", usage);
    ModGame game;
    if (!openMods(parsed.positional[1], parsed.names, game))
        return kExitFailed;
    const std::vector<ModConflict> found = game.conflicts();
    BlockOutput out(1 << 16);
    for (const ModConflict& c : found) {
        if (parsed.has("--json")) {
            out.addJson({{"archive", c.archive},
                         {"path", c.path},
                         {"winner", c.mods.front()},
                         {"mods", c.mods}});
            continue;
        }
        std::string& line = out.text();
        line += c.archive + ": " + c.path + ": " + c.mods.front() + " wins over ";
        for (std::size_t i = 1; i < c.mods.size(); ++i)
            line += (i > 1 ? ", " : "") + c.mods[i];
        out.endLine();
    }
    if (!parsed.has("--json")) {
        out.text() += std::to_string(found.size()) + " conflict(s)";
        out.endLine();
    }
    return out.finish() ? kExitOk : kExitFailed;
}

int remove(const Arguments& parsed, const char* usage) {
    if (parsed.positional.size() != 3)
        return usageError("mod remove needs GAMEDIR and NAME", usage);
    ModGame game;
    if (!openMods(parsed.positional[1], parsed.names, game))
        return kExitFailed;
    ModChangeResult result;
    const int status =
        finishChange(game.remove(parsed.positional[2], parsed.has("--force"), result), result);
    if (status == kExitOk)
        std::printf("removed %s\n", parsed.positional[2].c_str());
    return status;
}

int order(const Arguments& parsed, const char* usage) {
    if (parsed.positional.size() != 3)
        return usageError("mod order needs GAMEDIR and NAME", usage);
    int given = 0;
    ModPlace place = ModPlace::kTop;
    std::string other;
    for (auto [option, p] : {std::pair{"--before", ModPlace::kBefore}, {"--after", ModPlace::kAfter},
                             {"--top", ModPlace::kTop}, {"--bottom", ModPlace::kBottom}}) {
        if (parsed.has(option)) {
            ++given;
            place = p;
            other = parsed.value(option);
        }
    }
    if (given != 1)
        return usageError("mod order needs one of --before OTHER, --after OTHER, --top, --bottom",
                          usage);
    ModGame game;
    if (!openMods(parsed.positional[1], parsed.names, game))
        return kExitFailed;
    ModChangeResult result;
    const int status = finishChange(
        game.move(parsed.positional[2], place, other, parsed.has("--force"), result), result);
    if (status == kExitOk) {
        const auto& mods = game.list().mods;
        for (std::size_t i = 0; i < mods.size(); ++i)
            std::printf("%zu\t%s\n", i + 1, mods[i].name.c_str());
    }
    return status;
}

int pack(const Arguments& parsed, const char* usage) {
    if (parsed.positional.size() != 3)
        return usageError("mod pack needs GAMEDIR and OUT.zip", usage);
    if (!parsed.has("--name") || parsed.value("--name").empty())
        return usageError("mod pack needs --name NAME", usage);
    const std::string& gameDir = parsed.positional[1];
    if (!checkGameFolder(gameDir))
        return kExitFailed;
    Mod about;
    about.name = parsed.value("--name");
    about.version = parsed.value("--version");
    about.author = parsed.value("--author");
    about.description = parsed.value("--description");
    std::size_t files = 0;
    std::vector<std::string> notes;
    Status s = packChanges(gameDir, parsed.names, parsed.positional[2], about, files, notes);
    for (const std::string& note : notes) report(note);
    if (!s) {
        report(cliText(s));
        return kExitFailed;
    }
    std::printf("packed %zu file(s) into %s\n", files, parsed.positional[2].c_str());
    return kExitOk;
}

int verify(const Arguments& parsed, const char* usage) {
    if (parsed.positional.size() != 2)
        return usageError("mod verify needs GAMEDIR", usage);
    ModGame game;
    if (!openMods(parsed.positional[1], parsed.names, game))
        return kExitFailed;
    const std::vector<std::string> wrong = game.disagreements();
    for (const std::string& p : wrong)
        std::printf("%s: not what the mod list says\n", p.c_str());
    if (!wrong.empty())
        return kExitFailed;
    std::printf("the archives agree with the mod list (%zu mod(s))\n", game.list().mods.size());
    return kExitOk;
}

}  // namespace

int runMod(const Arguments& parsed, const char* usage) {
    if (parsed.positional.empty())
        return usageError("mod needs a command: install, list, conflicts, remove, order, pack "
                          "or verify",
                          usage);
    const std::string& what = parsed.positional[0];
    const std::map<std::string, int (*)(const Arguments&, const char*)> commands = {
        {"install", install}, {"list", list},   {"conflicts", conflicts}, {"remove", remove},
        {"order", order},     {"pack", pack},   {"verify", verify}};
    auto at = commands.find(what);
    if (at == commands.end())
        return usageError("unknown mod command " + what, usage);
    return at->second(parsed, usage);
}

}  // namespace vestrel::cli
