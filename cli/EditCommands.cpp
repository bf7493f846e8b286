// replace, add and remove: change one archive of the game folder in place.
#include <cstdio>
#include <filesystem>

#include "change/ArchiveEdit.h"
#include "cli/Arguments.h"
#include "cli/Commands.h"
#include "cli/ConvertCommands.h"
#include "cli/GameFolder.h"
#include "cli/ModdingCommands.h"
#include "image/ImageFile.h"
#include "util/Platform.h"

namespace vestrel::cli {

namespace {

// The file name part of a path.

// Runs the edit and says what happened.
int runEdit(const std::string& archive, const ArchiveEdit& edit, bool backup,
            const std::string& done) {
    ArchiveEditResult result;
    // Handed to editArchive, so that a text it gives while it works is reported at once and not
    // with the result.
    auto waiting = [](const std::string& why) { report(why); };
    if (Status s = editArchive(archive, edit, backup, &result, waiting); !s) {
        report(cliText(s));
        return kExitFailed;
    }
    if (result.leftoversCleared != 0)
        report("removed " + std::to_string(result.leftoversCleared) +
               " temporary file(s) left by an interrupted change");
    std::string line = done + " " + archive;
    // There are three endings: a backup made by this edit "is kept", one that was asked for but
    // not made now "stays kept", and with --no-backup the line says nothing of it.
    if (result.backupCreated) {
        line += "; the original is kept as " + fileNameOf(result.backupPath);
    } else if (backup) {
        line += "; the original stays kept as " + fileNameOf(result.backupPath);
    }
    std::fprintf(stderr, "%s\n", line.c_str());
    return kExitOk;
}

// The entry for ENTRYPATH and the archive holding it; names the others that
// hold the same path.
bool locate(const ArchiveSet& archives, const std::string& entryPath, ArchiveEdit& edit,
            std::string& shownPath, std::string& archive) {
    std::int32_t index = findEntryPath(archives, entryPath);
    // A negative index means not found, and has to be caught before the cast to std::size_t turns
    // it into a huge one.
    if (index < 0) {
        report(entryPath + ": no such file in the archives");
        return false;
    }
    const ArchiveEntry& entry = archives.entries()[std::size_t(index)];
    // editOfEntry is given edit.kind, so the caller has to set the kind before it calls locate.
    edit.name = editOfEntry(entry, edit.kind).name;  // the source stays as set
    // Both are copied into the caller's strings, as runEntryEdit still needs them after it has
    // closed the archives.
    shownPath = entry.path;
    archive = entry.stream->path();
    // The search starts behind the entry found, which is taken to be the first of its path. A
    // further record in the same archive is passed over without a word; only other archives are
    // named.
    for (std::size_t i = std::size_t(index) + 1; i < archives.entries().size(); ++i) {
        const ArchiveEntry& other = archives.entries()[i];
        if (other.path == entry.path && other.stream != entry.stream)
            report(entry.path + " is also in " + other.stream->path() +
                   ", which is left alone: the first, in " + archive +
                   ", is the one the game folder shows");
    }
    return true;
}

// The count of damaged archives is dropped: whether an edit may go on rests on openGameFolder's
// result alone.
bool openFolderFor(const Arguments& parsed, ArchiveSet& archives) {
    std::size_t damaged = 0;
    return openGameFolder(parsed.positional[0], parsed.names, archives, damaged);
}

// replace and remove: the entry named by ENTRYPATH, in the archive holding it.
int runEntryEdit(const Arguments& parsed, ArchiveEdit::Kind kind, const char* usage) {
    const bool replacing = kind == ArchiveEdit::Kind::kReplace;
    if (parsed.positional.size() != (replacing ? 3u : 2u)) {
        return usageError(replacing ? "replace needs GAMEDIR, ENTRYPATH and FILE"
                                    : "remove needs GAMEDIR and ENTRYPATH",
                          usage);
    }
    ArchiveSet archives;
    if (!openFolderFor(parsed, archives))
        return kExitFailed;
    ArchiveEdit edit;
    edit.kind = kind;
    if (replacing)
        edit.sourcePath = parsed.positional[2];
    std::string archive, shown;
    if (!locate(archives, parsed.positional[1], edit, shown, archive))
        return kExitFailed;
    // An image for a texture is converted like it, unless --raw.
    ConvertedTexture texture;
    // An entry that does not end in .dds, a FILE that is no image, or --raw leaves sourcePath set,
    // and FILE itself goes into the archive.
    if (replacing && shown.ends_with(".dds") && isImageFileName(edit.sourcePath) &&
        !parsed.has("--raw")) {
        // textureOptions wants a target to fill, but --format and --mipmaps have no say here: the
        // entry being replaced is the pattern for the conversion.
        TextureTarget unused;
        ConvertChoices choices;
        if (auto error = textureOptions(parsed, unused, choices))
            return usageError(*error, usage);
        // Found again by the path that locate gave. The reference points into archives, so the
        // conversion has to be done before they are closed.
        const ArchiveEntry& entry = archives.entries()[std::size_t(findEntryPath(archives, shown))];
        if (Status s = convertLikeEntry(entry, edit.sourcePath, choices, texture, kRawHint); !s) {
            report(cliText(s) + "; nothing changed");
            return kExitFailed;
        }
        std::fprintf(stderr, "converted %s like %s: %s\n", edit.sourcePath.c_str(), shown.c_str(),
                     describeTexture(texture).c_str());
        // With the path cleared, the converted bytes are the edit's only source.
        edit.sourcePath.clear();
        // A view, not a copy: texture is declared outside this block so that its bytes last until
        // runEdit returns.
        edit.bytes = ByteSpan(texture.dds);
    }
    const std::string done = replacing ? "replaced " + shown + " in" : "removed " + shown + " from";
    archives.close();  // Windows renames nothing over an archive that is mapped
    return runEdit(archive, edit, !parsed.has("--no-backup"), done);
}

}  // namespace

// Here the archive cannot be found through the entry, as it is for replace and remove, so the user
// names it. The stored name has to be built as well: first the separators, then the code page.
int runAdd(const Arguments& parsed, const char* usage) {
    if (parsed.positional.size() != 4)
        return usageError("add needs GAMEDIR, ARCHIVE, ENTRYPATH and FILE", usage);
    std::string error;
    std::optional<char> separator = separatorOption(parsed, error);
    if (!separator)
        return usageError(error, usage);
    ArchiveSet archives;
    if (!openFolderFor(parsed, archives))
        return kExitFailed;

    // ARCHIVE must be one of the game folder's archives.
    namespace fs = std::filesystem;
    std::string archive;
    std::error_code ec;
    // A relative ARCHIVE is taken from GAMEDIR; an absolute one replaces it, as operator/ of
    // std::filesystem does.
    const fs::path wanted =
        platform::fsPath(parsed.positional[0]) / platform::fsPath(parsed.positional[1]);
    for (const auto& stream : archives.streams()) {
        // equivalent compares the files and not the spelling, so a link or another way to write
        // the path matches too. The form with ec gives false for an ARCHIVE that does not exist,
        // where the other would throw.
        if (fs::equivalent(platform::fsPath(stream->path()), wanted, ec))
            archive = stream->path();
    }
    if (archive.empty()) {
        report(parsed.positional[1] + ": not an archive of " + parsed.positional[0]);
        return kExitFailed;
    }

    ArchiveEdit edit;
    edit.kind = ArchiveEdit::Kind::kAdd;
    std::string text = parsed.positional[2];
    // Either slash may be typed and both become the chosen separator: with the backslash chosen,
    // models/ship.dds is stored as models\ship.dds.
    for (char& c : text) {
        if (c == '/' || c == '\\')
            c = *separator;
    }
    // Stored in the archives' code page, as the game's own names are.
    std::optional<std::string> name = encodeName(text, archives.nameCodePage());
    if (!name) {
        report(text + ": the name cannot be written in " +
               std::string(codePageName(archives.nameCodePage())) +
               " (--names utf-8 stores UTF-8 names)");
        return kExitFailed;
    }
    edit.name = *name;
    edit.names = archives.nameCodePage();
    edit.sourcePath = parsed.positional[3];
    // The lookup goes by the normalised text, not by the encoded name that is stored.
    const std::string path = normaliseArchivePath(text);
    std::int32_t existing = archives.findEntryIgnoringCase(path);
    // Comparing the paths as strings works because archive was copied from a stream's own path().
    // This is only a warning and the file is still added; an entry found in ARCHIVE itself gets no
    // remark here.
    if (existing >= 0 && archives.entries()[std::size_t(existing)].stream->path() != archive)
        report(path + " is also in " + archives.entries()[std::size_t(existing)].stream->path() +
               "; the game folder shows the first in list order");
    archives.close();  // Windows renames nothing over an archive that is mapped
    return runEdit(archive, edit, !parsed.has("--no-backup"), "added " + text + " to");
}

int runReplace(const Arguments& parsed, const char* usage) {
    return runEntryEdit(parsed, ArchiveEdit::Kind::kReplace, usage);
}

int runRemove(const Arguments& parsed, const char* usage) {
    return runEntryEdit(parsed, ArchiveEdit::Kind::kRemove, usage);
}

}  // namespace vestrel::cli
