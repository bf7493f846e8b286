// The tree's commands that change an archive: "Replace with file...",
// "Replace with image..." and "Import model into archive...". Each asks
// first, naming the archive that is rewritten and where its original is
// kept, changes it as vestrel-cli replace does (a whole new archive renamed
// over the old one, or nothing), and reads the game folder again with the
// tree's open folders and selection kept; a model shown from the changed
// entry is read again.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/Dialog.h"
#include "app/Prompts.h"
#include "app/RecentPlaces.h"
#include "app/Translation.h"
#include "archive/ui/TextureReplaceDialog.h"
#include "archive/ui/TreePanel.h"
#include "change/ArchiveEdit.h"
#include "change/ReplacementKind.h"
#include "image/TextureImport.h"
#include "model/ModelImport.h"
#include "model/ui/ModelPanel.h"
#include "resources/ResourceIds.h"
#include "util/Platform.h"

namespace vestrel {

using namespace res;

namespace {

// The question's last paragraph: what is rewritten, and where its original
// is kept (made by the first change only, never overwritten).
std::string rewriteNotice(const std::string& archive) {
    const std::string backup = backupPathOf(archive);
    std::error_code ec;
    const bool kept = std::filesystem::exists(backup, ec);
    return withArgs(translate("ArchiveEdit", "This rewrites the archive %1."), {archive}) + "\n" +
           withArgs(kept ? translate("ArchiveEdit",
                                     "Its original, kept as %1 at its first change, stays as it is.")
                         : translate("ArchiveEdit", "Its original is kept as %1."),
                    {fileNameOf(backup)});
}

// "3 surfaces, 120 triangles; textures: hull_d.dds, deck_d.dds"
std::string importedFigures(const TriModel& model) {
    std::string textures;
    for (const std::string& name : model.textureNames) {
        if (name.empty())
            continue;
        textures += textures.empty() ? "" : ", ";
        textures += name;
    }
    return withArgs(translate("ArchiveEdit", "%1 surface(s), ", nullptr,
                              pluralCount(model.surfaces.size())),
                    {std::to_string(model.surfaces.size())}) +
           withArgs(translate("ArchiveEdit", "%1 triangle(s); ", nullptr,
                              pluralCount(model.triangleTotal)),
                    {std::to_string(model.triangleTotal)}) +
           (textures.empty() ? translate("ArchiveEdit", "no textures")
                             : translate("ArchiveEdit", "textures: ") + textures);
}

// "\nWarning: ..." for each thing the import did without.
std::string importWarningLines(const ImportWarnings& warnings) {
    std::string lines;
    for (const std::string& warning : warnings)
        lines += "\n" + translate("ArchiveEdit", "Warning: ") + warning;
    return lines;
}

// The new file's first bytes against the entry's name and first bytes; a
// file that cannot be read is left to the change itself to refuse.
std::optional<KindMismatch> replacementMismatch(const ArchiveEntry& entry,
                                                const std::string& file) {
    constexpr std::size_t kHead = 4096;
    std::ifstream in(platform::fsPath(file), std::ios::binary);
    std::vector<std::uint8_t> head(kHead);
    in.read(reinterpret_cast<char*>(head.data()), std::streamsize(head.size()));
    if (!in && !in.eof())
        return std::nullopt;
    head.resize(std::size_t(in.gcount()));
    const ByteSpan held = ArchiveSet::seekEntry(entry);
    return checkReplacementKind(entry.path, held.subspan(0, std::min(held.size(), kHead)), file,
                                head);
}

}  // namespace

// A file whose kind differs from the entry's (by name or by content) is
// named as such; the user puts it in anyway or picks another.
void TreePanel::replaceWithFile() {
    const std::int32_t index = treeItemEntry(dialog_.treeSelection(kTree));
    if (index < 0)
        return;
    FileDialogRequest request;
    request.filters = {{translate("ArchiveEdit", "All files (*.*)"), "*"}};
    const ArchiveEntry& entry = archives().entries()[std::size_t(index)];
    std::optional<FileDialogResult> chosen;
    for (;;) {
        chosen = pickFile(&dialog_, request, PlaceKind::Replacements);
        if (!chosen)
            return;
        const auto mismatch = replacementMismatch(entry, chosen->path);
        if (!mismatch)
            break;
        // A picture goes in as the game reads it through the conversion.
        const std::string convert =
            mismatch->imageOverTexture
                ? "\n\n" + translate("ArchiveEdit",
                                     "Replace with image... converts a picture "
                                     "like the texture it replaces.")
                : std::string();
        if (askYesNo(&dialog_,
                     mismatch->text + convert + "\n\n" +
                         translate("ArchiveEdit", "Put it in anyway? No picks another file."),
                     translate("ArchiveEdit", "Replace with file")))
            break;
    }
    ArchiveEdit edit = editOfEntry(entry, ArchiveEdit::Kind::kReplace);
    edit.sourcePath = chosen->path;
    const std::string archive = entry.stream->path(), path = entry.path;
    rewriteArchive(archive, path, edit,
                   withArgs(translate("ArchiveEdit", "Replace %1 with %2?"), {path, chosen->path}) +
                       "\n\n" + rewriteNotice(archive),
                   translate("ArchiveEdit", "Replace with file"),
                   withArgs(translate("ArchiveEdit", "Replaced %1"), {path}));
}

// The model keeps the version and vertex size of the one it replaces (as
// vestrel-cli import --like would give them); 1.4 and 32 bytes when that one
// does not load.
void TreePanel::importIntoArchive() {
    const std::int32_t index = treeItemEntry(dialog_.treeSelection(kTree));
    if (index < 0 || !archives().entries()[std::size_t(index)].path.ends_with(".tri"))
        return;
    FileDialogRequest request;
    request.filters = {
        {translate("ArchiveEdit", "Models (*.glb *.gltf *.obj)"), "*.glb *.gltf *.obj"}};
    const auto chosen = pickFile(&dialog_, request, PlaceKind::Models);
    if (!chosen)
        return;
    const ArchiveEntry& entry = archives().entries()[std::size_t(index)];
    ImportOptions options;
    if (TriModel current; current.readEntryFigures(entry))
        options.takeLayoutOf(current.header);
    TriModel imported;
    ImportWarnings warnings;
    if (Status s = importModelFile(chosen->path, options, imported, &warnings); !s) {
        messageBox(&dialog_,
                   translate("ArchiveEdit", "The model was not imported:") + "\n" + s.message(),
                   translate("Caption", "Error"), MessageIcon::Error);
        reportOutcome_(translate("ArchiveEdit", "Not imported: ") + s.message());
        return;
    }
    const std::vector<std::uint8_t> bytes = triFileBytes(imported);
    ArchiveEdit edit = editOfEntry(entry, ArchiveEdit::Kind::kReplace);
    edit.bytes = ByteSpan(bytes);
    const std::string archive = entry.stream->path(), path = entry.path;
    rewriteArchive(
        archive, path, edit,
        withArgs(translate("ArchiveEdit", "Import %1 into %2?"), {chosen->path, path}) + "\n" +
            importedFigures(imported) + importWarningLines(warnings) + "\n\n" +
            rewriteNotice(archive),
        translate("ArchiveEdit", "Import model into archive"),
        withArgs(translate("ArchiveEdit", "Imported %1 as %2"), {fileNameOf(chosen->path), path}));
}

// The image is converted like the texture it replaces (as vestrel-cli
// replace does); the question shows both before anything changes.
void TreePanel::replaceWithImage() {
    const std::int32_t index = treeItemEntry(dialog_.treeSelection(kTree));
    if (index < 0 || !archives().entries()[std::size_t(index)].path.ends_with(".dds"))
        return;
    FileDialogRequest request;
    request.filters = {{translate("ArchiveEdit", "Images (*.png *.tga *.bmp *.jpg *.jpeg)"),
                        "*.png *.tga *.bmp *.jpg *.jpeg"}};
    const auto chosen = pickFile(&dialog_, request, PlaceKind::Images);
    if (!chosen)
        return;
    const ArchiveEntry& entry = archives().entries()[std::size_t(index)];
    const std::string archive = entry.stream->path(), path = entry.path;
    ConvertedTexture texture;
    if (Status s = convertLikeEntry(entry, chosen->path, ConvertChoices{}, texture); !s) {
        const std::string why = s.message();
        messageBox(&dialog_,
                   translate("ArchiveEdit", "The image was not converted:") + "\n" + why + "\n\n" +
                       translate("ArchiveEdit", "Nothing was changed."),
                   translate("Caption", "Error"), MessageIcon::Error);
        reportOutcome_(translate("ArchiveEdit", "Not replaced: ") + why);
        return;
    }
    const std::string caption = translate("ArchiveEdit", "Replace with image");
    auto questionOf = [&](const ConvertedTexture& converted) {
        return withArgs(translate("ArchiveEdit", "Replace %1 with %2, converted like it?"),
                        {path, chosen->path}) +
               "\n" + describeTexture(converted) + "\n\n" + rewriteNotice(archive);
    };
    TextureReplaceDialog question(dialog_.window(), caption, questionOf(texture),
                                  ArchiveSet::entryBytes(entry), ByteSpan(texture.dds));
    // A normal map is told by its name; the user may say otherwise.
    question.offerNormalMap(texture.normalMap, [&](bool normalMap) {
        ConvertedTexture again;
        std::optional<TextureReplaceDialog::Conversion> shown;
        if (Status s = convertLikeEntry(entry, chosen->path,
                                        {false, BlockQuality::kFast, normalMap}, again);
            !s) {
            messageBox(&dialog_,
                       translate("ArchiveEdit", "The image was not converted:") + "\n" +
                           s.message(),
                       translate("Caption", "Error"), MessageIcon::Error);
            return shown;
        }
        texture = std::move(again);
        shown = {questionOf(texture), texture.dds};
        return shown;
    });
    if (!question.ask())
        return;
    ArchiveEdit edit = editOfEntry(entry, ArchiveEdit::Kind::kReplace);
    edit.bytes = ByteSpan(texture.dds);
    rewriteAnswered(archive, path, edit, caption,
                    withArgs(translate("ArchiveEdit", "Replaced %1 with %2"),
                             {path, fileNameOf(chosen->path)}));
}

bool TreePanel::rewriteArchive(const std::string& archive, const std::string& entryPath,
                               const ArchiveEdit& edit, const std::string& question,
                               const std::string& caption, const std::string& done) {
    return askYesNo(&dialog_, question, caption) &&
           rewriteAnswered(archive, entryPath, edit, caption, done);
}

bool TreePanel::rewriteAnswered(const std::string& archive, const std::string& entryPath,
                                const ArchiveEdit& edit, const std::string& caption,
                                const std::string& done) {
    ArchiveEditResult result;
    const Status changed =
        session_.change([&] { return editArchive(archive, edit, true, &result); });
    if (!changed) {
        messageBox(
            &dialog_,
            translate("ArchiveEdit", "The archive was not changed:") + "\n" + changed.message(),
            translate("Caption", "Error"), MessageIcon::Error);
        reportOutcome_(withArgs(translate("ArchiveEdit", "%1 failed; %2 is unchanged"),
                                {caption, fileNameOf(archive)}));
        return false;
    }
    model_.reloadIfShown(archive, entryPath);
    reportOutcome_(withArgs(translate("ArchiveEdit", "%1 in %2; the original is kept as %3"),
                            {done, fileNameOf(archive), fileNameOf(result.backupPath)}));
    return true;
}

}  // namespace vestrel
