// revert: puts archived files back as the archives' originals hold them.
#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

#include "change/ArchiveChanges.h"
#include "change/ArchiveEdit.h"
#include "change/ChangeSet.h"
#include "cli/Arguments.h"
#include "cli/Commands.h"
#include "cli/GameFolder.h"
#include "util/Platform.h"

namespace vestrel::cli {

namespace {


// Brings an argument to the form that pathCovers is given below. Trailing slashes are dropped, so
// "textures/" and "textures" select the same entries; the size test keeps the last character, so a
// path of one slash does not become empty.
std::string argumentPath(const std::string& argument) {
    std::string path = normaliseArchivePath(argument);
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// The archives whose bytes differ from their originals'.
std::vector<std::string> changedArchives(const std::vector<ArchivePairing>& pairs) {
    std::vector<std::string> changed;
    for (const ArchivePairing& pair : pairs) {
        const ByteSpan now = pair.after->bytes(), was = pair.before->bytes();
        // The sizes are compared before the bytes because std::equal gets no end for the second
        // range and would read past a shorter original. An archive that is not open counts as
        // changed whatever its bytes are.
        if (!pair.after->isOpen() || now.size() != was.size() ||
            !std::equal(now.begin(), now.end(), was.begin()))
            changed.push_back(pair.after->path());
    }
    return changed;
}

// Each one made a copy of its original again, all of them or none.
int revertAll(const std::vector<std::string>& changed) {
    // Nothing to restore is a success, not a failure.
    if (changed.empty()) {
        std::fputs("every archive is as its original\n", stderr);
        return kExitOk;
    }
    ChangeSet set(false);  // the originals are the backups
    for (const std::string& archive : changed) set.restore(archive, backupPathOf(archive));
    if (Status s = set.commit(); !s) {
        report(cliText(s));
        // A failed commit may have left something changed, so this is said only when leftChanged
        // rules that out.
        if (!set.leftChanged())
            report("nothing changed");
        return kExitFailed;
    }
    for (const std::string& archive : changed)
        std::fprintf(stderr, "reverted %s to its original %s\n", archive.c_str(),
                     fileNameOf(backupPathOf(archive)).c_str());
    return kExitOk;
}

}  // namespace

int runRevert(const Arguments& parsed, const char* usage) {
    const bool all = parsed.has("--all");
    // With --all the folder must stand alone; without it the folder and at least one path are
    // needed, so two arguments or more.
    if (parsed.positional.empty() || (all && parsed.positional.size() != 1) ||
        (!all && parsed.positional.size() < 2))
        return usageError(all ? "revert --all takes only GAMEDIR"
                              : "revert needs GAMEDIR and one ENTRYPATH or more",
                          usage);
    const std::string& gameDir = parsed.positional[0];
    ArchiveSet current, originals;
    std::size_t damaged = 0;
    if (!openGameFolder(gameDir, parsed.names, current, damaged))
        return kExitFailed;
    const std::vector<ArchivePairing> pairs = openOriginals(current, originals);
    if (pairs.empty()) {
        report(gameDir + ": no archive has an original (.orig); nothing changed");
        return kExitFailed;
    }
    if (all) {
        // Compared while both sets are still open, since the bytes are gone after the close. The
        // result holds its own strings and stays valid.
        const std::vector<std::string> changed = changedArchives(pairs);
        current.close();  // Windows renames nothing over an archive that is mapped
        originals.close();
        return revertAll(changed);
    }

    const ArchiveComparison changes = compareArchives(originals, current, pairs);
    std::set<std::string> withOriginal;
    for (const ArchivePairing& pair : pairs) withOriginal.insert(pair.after->path());
    // A change names its archive by file name, while the change set and the messages below work
    // with the path. The first open archive with that file name gives its path; a name that
    // matches none is returned as it is.
    auto archiveNamed = [&](const std::string& name) {
        for (const auto& s : current.streams()) {
            if (fileNameOf(s->path()) == name)
                return s->path();
        }
        return name;
    };

    // Every path is looked at before anything is written: one that cannot be
    // reverted stops them all.
    std::map<std::string, std::vector<std::string>> byArchive;  // archive -> changed paths
    bool refused = false;
    for (std::size_t i = 1; i < parsed.positional.size(); ++i) {
        const std::string path = argumentPath(parsed.positional[i]);
        // Counts the changes this argument covers. The same path can be added twice, for example
        // when an argument is repeated, which is why the closing message counts through a set.
        std::size_t found = 0;
        for (const EntryChange& c : changes.changes) {
            if (pathCovers(path, c.path)) {
                byArchive[archiveNamed(c.archive)].push_back(c.path);
                ++found;
            }
        }
        std::string without;  // an archive holding the path with no original
        bool held = found != 0;
        // Looks for the path in the archives as they are now, both to learn that it exists and to
        // find the first archive that holds it but has no original to revert to.
        for (const ArchiveEntry& e : current.entries()) {
            if (!pathCovers(path, e.path))
                continue;
            held = true;
            if (withOriginal.count(e.stream->path()) == 0 && without.empty())
                without = e.stream->path();
        }
        // Reached only when neither the changes nor the current entries matched; a path that the
        // originals alone hold still counts as known.
        if (!held) {
            for (const ArchiveEntry& e : originals.entries())
                held = held || pathCovers(path, e.path);
        }
        // The order of the cases matters. An unknown path is refused, and so is one with no
        // changes that lies in an archive without an original. An unchanged path is only
        // mentioned, and a path with changes goes ahead even if another copy has to stay.
        if (!held) {
            report(parsed.positional[i] + ": no such file in the archives or their originals");
            refused = true;
        } else if (found == 0 && !without.empty()) {
            report(parsed.positional[i] + ": " + without + " has no original (" +
                   fileNameOf(backupPathOf(without)) + "); nothing changed");
            refused = true;
        } else if (found == 0) {
            std::fprintf(stderr, "%s is as the original already\n", parsed.positional[i].c_str());
        } else if (!without.empty()) {
            report(parsed.positional[i] + " is also in " + without +
                   ", which has no original and is left as it is");
        }
    }
    // Tested after the loop, so that every refused argument gets its own message.
    if (refused)
        return kExitFailed;

    // Read while the set is still open, because addRevert needs it after the close.
    const CodePage names = current.nameCodePage();
    current.close();  // Windows renames nothing over an archive that is mapped
    originals.close();
    ChangeSet set(false);  // the originals are the backups
    // When each path was already as its original, byArchive is empty and nothing is added to the
    // set.
    for (auto& [archive, paths] : byArchive) {
        // The commit has not run yet, so a failure here needs no look at leftChanged before saying
        // that nothing changed.
        if (Status s = addRevert(set, archive, paths, names); !s) {
            report(cliText(s));
            report("nothing changed");
            return kExitFailed;
        }
    }
    if (Status s = set.commit(); !s) {
        report(cliText(s));
        if (!set.leftChanged())
            report("nothing changed");
        return kExitFailed;
    }
    for (auto& [archive, paths] : byArchive)
        std::fprintf(stderr, "reverted %zu file(s) in %s; the original stays as %s\n",
                     std::set<std::string>(paths.begin(), paths.end()).size(), archive.c_str(),
                     fileNameOf(backupPathOf(archive)).c_str());
    return kExitOk;
}

}  // namespace vestrel::cli
