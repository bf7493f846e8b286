// The installed mods of a game folder for scripts: the same install, list,
// conflicts, removal, order, pack and verify as vestrel-cli mod.
#include <pybind11/stl.h>

#include "mod/ModInstall.h"
#include "mod/ModPackage.h"
#include "mod/Mods.h"
#include "python/Binding.h"
#include "util/NameCodec.h"

namespace vestrel::python {

namespace {

// Python's wording of the core's ways round a failure.
void checkMod(const Status& status) {
    // A remedy is tested only on a failed status. The thrown text is the core's message with the
    // Python keyword added at its end, so a script learns which argument to pass.
    if (!status && status.remedy() == Remedy::kForce)
        throw Error(status.message() + " (or pass force=True)");
    // This is reached only when the remedy was not force, so at most one hint is appended to a
    // message.
    if (!status && status.remedy() == Remedy::kAddTo)
        throw Error(status.message() + " (or pass add_to=ARCHIVE)");
    // Success and failures with neither remedy end up here, and their message goes out without a
    // hint.
    check(status);
}

// Opens the caller's own game and hands the same reference back, so that a call can be chained
// onto it. The reference is valid only as long as the caller's local, which is why each binding
// declares its ModGame as a named variable first. An unknown code page name or a failed open
// throws, so code after this call can rely on an opened game.
ModGame& openGame(ModGame& game, const py::handle& folder, const std::string& names) {
    std::optional<CodePage> page = codePageFromName(names);
    if (!page)
        throw Error("unknown code page " + names);
    checkMod(game.open(pathArgument(folder), *page));
    return game;
}

// Lists the paths in the order the result holds them. Callers read the result only after checkMod
// has passed.
py::list changedArchives(const ModChangeResult& result) {
    py::list out;
    for (const ModArchiveResult& r : result.archives) out.append(r.archivePath);
    return out;
}

}  // namespace

// Apart from mod_pack, which hands the folder straight to packChanges, each function here opens a
// fresh ModGame from the folder. Nothing is carried over between two calls from a script.
void defineMods(py::module_& m) {
    m.def(
        "mods",
        [](const py::handle& folder, const std::string& names) {
            ModGame game;
            openGame(game, folder, names);
            // The states are computed once for the whole list and matched to the mods by position:
            // states[i] belongs to mods[i]. Both must keep the same length and order for the loop
            // below.
            const std::vector<ModState> states = game.states();
            py::list out;
            for (std::size_t i = 0; i < game.list().mods.size(); ++i) {
                const Mod& mod = game.list().mods[i];
                py::dict d;
                d["name"] = mod.name;
                d["version"] = mod.version;
                d["author"] = mod.author;
                d["description"] = mod.description;
                d["source"] = mod.source;
                d["installed"] = mod.installed;
                py::list files;
                // Scripts read these tuples by position, so the order archive, path, hash is part
                // of the interface.
                for (const ModFile& f : mod.files)
                    files.append(py::make_tuple(f.archive, f.path, f.hash));
                d["files"] = files;
                d["overridden"] = states[i].overridden;
                d["changed"] = states[i].changed;
                out.append(d);
            }
            return out;
        },
        py::arg("folder"), py::arg("names") = "windows-1250",
        R"(mods(folder, names="windows-1250") -> list of dict

The installed mods of the game folder, the highest priority first: name,
version, author, description, source, installed (UTC), files (archive, path,
SHA-256 of what the mod wrote), overridden (files a higher mod writes
differently) and changed (the "ARCHIVE: path" of files changed outside the
mod list since).)");
    m.def(
        "mod_install",
        [](const py::handle& folder, const py::handle& source, const std::string& name,
           const std::string& version, const std::string& author, const std::string& description,
           const std::string& addTo, bool resize, const std::string& names) {
            ModGame game;
            openGame(game, folder, names);
            ModInstallOptions options;
            options.name = name;
            options.version = version;
            options.author = author;
            options.description = description;
            options.folder.convert.resize = resize;
            // The script gives an archive by its file name alone, while the install option wants
            // the path of the open stream. Both names go through normaliseArchivePath, so they are
            // compared in the same form.
            if (!addTo.empty()) {
                for (const auto& stream : game.archives().streams()) {
                    if (normaliseArchivePath(fileNameOf(stream->path())) ==
                        normaliseArchivePath(addTo))
                        options.folder.addTo = stream->path();
                }
                // Still empty here means that no stream had that file name. Throwing now stops the
                // call before installMod has been started.
                if (options.folder.addTo.empty())
                    throw Error(addTo + ": not an archive of " + game.folder());
            }
            ModInstallReport report;
            const Status s = installMod(game, pathArgument(source), options, report);
            // Warnings are passed on before the status is looked at, so a script sees them for a
            // failed install too.
            for (const std::string& w : report.warnings) warn(w);
            // When the report lists problems, they are all put into one error instead of only the
            // first. Two problems A and B, the second with the add-to remedy, read "A; B (or pass
            // add_to=ARCHIVE); nothing changed".
            if (!s && !report.problems.empty()) {
                std::string text;
                for (const Status& p : report.problems)
                    text += p.message() + (p.remedy() == Remedy::kAddTo
                                               ? " (or pass add_to=ARCHIVE)"
                                               : "") + "; ";
                throw Error(text + "nothing changed");
            }
            // A failure without listed problems is raised here with its own message; a success
            // passes through.
            checkMod(s);
            // The name comes from the report and not from the argument, which is empty when the
            // script left it out.
            return report.name;
        },
        py::arg("folder"), py::arg("source"), py::arg("name") = "", py::arg("version") = "",
        py::arg("author") = "", py::arg("description") = "", py::arg("add_to") = "",
        py::arg("resize") = false, py::arg("names") = "windows-1250",
        R"(mod_install(folder, source, name="", version="", author="", description="", add_to="", resize=False, names="windows-1250") -> str

Lays the mod folder or package (.zip, .7z, .rar) source over the installed
mods, at the top, as vestrel-cli mod install does, and gives its name. A
mod of that name is replaced in its place. add_to: the archive (its file
name) a path no archive holds is added to. A package made against other
originals warns (UserWarning), naming each file. Raises Error, changing
nothing, for a file that cannot go in.)");
    m.def(
        "mod_remove",
        [](const py::handle& folder, const std::string& name, bool force,
           const std::string& names) {
            ModGame game;
            ModChangeResult result;
            // The archives are read from result on the next line only if the removal succeeded,
            // since checkMod throws otherwise.
            checkMod(openGame(game, folder, names).remove(name, force, result));
            return changedArchives(result);
        },
        py::arg("folder"), py::arg("name"), py::arg("force") = false,
        py::arg("names") = "windows-1250",
        R"(mod_remove(folder, name, force=False, names="windows-1250") -> list of str

Takes the mod out, rebuilding every path it wrote from the original and the
other mods; gives the archives rewritten. A path changed outside the mod
list since raises Error naming it, changing nothing, unless force.)");
    m.def(
        "mod_order",
        [](const py::handle& folder, const std::string& name, const std::string& before,
           const std::string& after, bool top, bool bottom, bool force,
           const std::string& names) {
            // Each given place counts as one, and the sum must be exactly one. before="A" with
            // top=True gives 2 and no place at all gives 0; both raise ValueError before the game
            // folder is opened.
            if (int(!before.empty()) + int(!after.empty()) + int(top) + int(bottom) != 1)
                throw py::value_error("give one of before, after, top, bottom");
            // Exactly one choice is set by now, so the order of these tests does not matter and
            // the last branch can only mean bottom.
            const ModPlace place = !before.empty() ? ModPlace::kBefore
                                   : !after.empty() ? ModPlace::kAfter
                                   : top            ? ModPlace::kTop
                                                    : ModPlace::kBottom;
            ModGame game;
            ModChangeResult result;
            // The other mod's name is before if given, else after. For top and bottom both are
            // empty, so move gets an empty name along with a place that refers to no other mod.
            checkMod(openGame(game, folder, names)
                         .move(name, place, before.empty() ? after : before, force, result));
            return changedArchives(result);
        },
        py::arg("folder"), py::arg("name"), py::arg("before") = "", py::arg("after") = "",
        py::arg("top") = false, py::arg("bottom") = false, py::arg("force") = false,
        py::arg("names") = "windows-1250",
        R"(mod_order(folder, name, before="", after="", top=False, bottom=False, force=False, names="windows-1250") -> list of str

Moves the mod above (before) or below (after) another, or to the top or
the bottom, and rebuilds the paths whose winner changes; gives the archives
rewritten.)");
    m.def(
        "mod_conflicts",
        [](const py::handle& folder, const std::string& names) {
            ModGame game;
            py::list out;
            // The loop works on a game declared outside it, so the game stays alive for the whole
            // iteration.
            for (const ModConflict& c : openGame(game, folder, names).conflicts())
                out.append(py::make_tuple(c.archive, c.path, c.mods));
            return out;
        },
        py::arg("folder"), py::arg("names") = "windows-1250",
        R"(mod_conflicts(folder, names="windows-1250") -> list of (archive, path, mods)

Every path two or more mods write with different contents; mods the highest
first, the first wins.)");
    m.def(
        "mod_verify",
        [](const py::handle& folder, const std::string& names) {
            ModGame game;
            return openGame(game, folder, names).disagreements();
        },
        py::arg("folder"), py::arg("names") = "windows-1250",
        R"(mod_verify(folder, names="windows-1250") -> list of str

The "ARCHIVE: path" of every file whose contents are not what the mod list
says; empty when the archives agree with it.)");
    m.def(
        "mod_pack",
        [](const py::handle& folder, const py::handle& out, const std::string& name,
           const std::string& version, const std::string& author, const std::string& description,
           const std::string& names) {
            // No ModGame is opened for packing, so the code page name is checked here, with the
            // same error text as openGame.
            std::optional<CodePage> page = codePageFromName(names);
            if (!page)
                throw Error("unknown code page " + names);
            // Only the four descriptive fields are filled in; the other fields of Mod keep their
            // defaults.
            Mod about;
            about.name = name;
            about.version = version;
            about.author = author;
            about.description = description;
            std::size_t files = 0;
            std::vector<std::string> notes;
            const Status s = packChanges(pathArgument(folder), *page, pathArgument(out), about,
                                         files, notes);
            // As with an install, the notes are shown before the status is checked, so they are
            // not lost when packing fails.
            for (const std::string& n : notes) warn(n);
            checkMod(s);
            return files;
        },
        py::arg("folder"), py::arg("out"), py::arg("name"), py::arg("version") = "",
        py::arg("author") = "", py::arg("description") = "", py::arg("names") = "windows-1250",
        R"(mod_pack(folder, out, name, version="", author="", description="", names="windows-1250") -> int

Every file that differs from the originals into the package out (.zip) with
its manifest, as vestrel-cli mod pack does; gives how many files went in.)");
}

}  // namespace vestrel::python
