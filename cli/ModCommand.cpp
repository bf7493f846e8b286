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
#include "mod/ModInstall.h"
#include "mod/ModPackage.h"
#include "util/Platform.h"
#include "util/WholeFile.h"

namespace vestrel::cli {

// Finds the opened archive that value names, taken relative to the game folder, and hands back the
// path the archive set itself uses. archivePath must be empty on entry: it is left alone when
// nothing matches, and its being empty is the test for failure.
bool archiveOption(const std::string& gameDir, const std::string& value,
                   const ArchiveSet& archives, std::string& archivePath) {
    std::error_code ec;
    const std::filesystem::path wanted = platform::fsPath(gameDir) / platform::fsPath(value);
    for (const auto& stream : archives.streams()) {
        // Compares the files themselves, not their spelling, so "./x" and "x" are the same
        // archive. With an error_code a missing file gives false and does not throw.
        if (std::filesystem::equivalent(platform::fsPath(stream->path()), wanted, ec))
            archivePath = stream->path();
    }
    if (archivePath.empty())
        report(value + ": not an archive of " + gameDir);
    return !archivePath.empty();
}

// A backup made by this change is mentioned in any case. The flag backup says that an original is
// kept even when this change did not create it, so the line can point to the earlier copy.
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

// Archives are reported even when game.open failed, so the damaged ones are named before the error
// itself. Their count is not used: a damaged archive alone does not make this false, only the
// Status of the opening does.
bool openMods(const std::string& gameDir, CodePage names, ModGame& game) {
    if (!checkGameFolder(gameDir))
        return false;
    Status s = game.open(gameDir, names);
    reportOpened(game.archives());
    if (!s)
        report(cliText(s));
    return s.ok();
}

// Common ending of install, remove and order: words the outcome on stderr and gives the exit
// status.
int finishChange(const Status& s, const ModChangeResult& result) {
    if (!s) {
        report(cliText(s));
        // The reassurance is added only where it holds and has not been said: not when the result
        // says that changes were left behind, nor when the message already contains these words.
        if (!result.leftChanged && s.message().find("nothing changed") == std::string::npos)
            report("nothing changed");
        return kExitFailed;
    }
    reportModChange(result, true);
    return kExitOk;
}

// positional[0] is the word "install" itself, so GAMEDIR is at 1 and SOURCE at 2. The other mod
// commands count their arguments in the same way.
int install(const Arguments& parsed, const char* usage) {
    if (parsed.positional.size() != 3)
        return usageError("mod install needs GAMEDIR and SOURCE", usage);
    // textureOptions fills in a target as well as the conversion settings; installing uses only
    // the latter.
    TextureTarget unused;
    ModInstallOptions options;
    if (auto error = textureOptions(parsed, unused, options.folder.convert))
        return usageError(*error, usage);
    options.folder.unreadHint = kRawHint;
    options.name = parsed.value("--name");
    options.version = parsed.value("--version");
    options.author = parsed.value("--author");
    options.description = parsed.value("--description");
    const std::string& gameDir = parsed.positional[1];
    ModGame game;
    if (!openMods(gameDir, parsed.names, game))
        return kExitFailed;
    // Can only be checked once the archives are open, because the value is matched against them.
    // On success addTo holds the archive's own path.
    if (parsed.has("--add-to") &&
        !archiveOption(gameDir, parsed.value("--add-to"), game.archives(), options.folder.addTo))
        return kExitFailed;
    ModInstallReport done;
    Status s = installMod(game, parsed.positional[2], options, done);
    // Printed before the status is looked at, so a failed install also shows what was left out and
    // which problems it met.
    for (const std::string& skipped : done.skipped) report(skipped + " (left out)");
    for (const Status& problem : done.problems) report(cliText(problem));
    for (const std::string& warning : done.warnings) report("warning: " + warning);
    const int status = finishChange(s, done.result);
    if (status == kExitOk)
        std::printf("%s %s: %zu file(s)\n", done.replaced ? "reinstalled" : "installed",
                    done.name.c_str(), done.files);
    return status;
}

// The order of the tests is the precedence: a mod both changed from outside and partly overridden
// is described as changed. The JSON "state" in list() follows the same precedence with shorter
// words.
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
    // states[i] belongs to mods[i]; the loop walks both with one index, so the two must keep the
    // same order and length.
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
            // The string built for the version is a temporary that lives to the end of the whole
            // printf call, so its c_str() stays valid while it is printed.
            std::printf("%zu\t%s%s\t%zu file(s)\t%s\n", i + 1, m.name.c_str(),
                        m.version.empty() ? "" : (" " + m.version).c_str(), s.files,
                        stateText(s).c_str());
            for (const std::string& p : s.changed) std::printf("\tchanged: %s\n", p.c_str());
        }
    }
    // With --json an empty list prints nothing at all, so stdout holds nothing but JSON lines.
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
    // The first name in c.mods is the winner and the rest are the mods it beats, so each conflict
    // needs at least one name. For A, B and C the text line ends in "A wins over B, C".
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
    // The total is for readers only; a script counts the JSON lines instead.
    if (!parsed.has("--json")) {
        out.text() += std::to_string(found.size()) + " conflict(s)";
        out.endLine();
    }
    // Finding conflicts is not a failure; only output that could not be written is.
    return out.finish() ? kExitOk : kExitFailed;
}

// Within this namespace the name hides the C library's remove() from <cstdio>, so the command
// table in runMod picks this one.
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
    // Counts the placing options so that exactly one is accepted: "--top --before X" gives 2 and
    // is refused, as is 0. The initial kTop is therefore never used as a silent default.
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
        // Read after the move, so the numbered list shows the new order, starting from 1.
        const auto& mods = game.list().mods;
        for (std::size_t i = 0; i < mods.size(); ++i)
            std::printf("%zu\t%s\n", i + 1, mods[i].name.c_str());
    }
    return status;
}

// Opens no ModGame, unlike the other mod commands: packChanges is given the folder and the code
// page and is handed the description of the mod to be made.
int pack(const Arguments& parsed, const char* usage) {
    if (parsed.positional.size() != 3)
        return usageError("mod pack needs GAMEDIR and OUT.zip", usage);
    // Only the name is required; version, author and description are passed on as they are.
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
    // Notes come out before the status is tested, so they are seen on failure as well.
    for (const std::string& note : notes) report(note);
    if (!s) {
        report(cliText(s));
        return kExitFailed;
    }
    std::printf("packed %zu file(s) into %s\n", files, parsed.positional[2].c_str());
    return kExitOk;
}

// The differing paths are the command's result and go to stdout. One of them is enough for a
// failing exit status, so a script can test the folder without reading the output.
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

// Looks up the first positional argument in a table of functions that share one signature. The
// arguments are passed on whole, with the command word still in front, which is why each command
// expects one positional more than its usage text names. A new command needs an entry here and its
// name in the message above the table.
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
