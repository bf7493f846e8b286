/*
 * Carries out the export of one model and works out the file names around it. runExport puts the
 * texture names into the model, calls the format's writer and then copies the texture files for
 * formats that want them beside the model. Failures are gathered as messages and do not stop the
 * later steps. exportedFiles foretells the same files without writing them, so its tests on a slot
 * must stay in step with those of saveTextureFile and copyDiskTexture.
 */
#include "export/ExportCommand.h"

#include <filesystem>

#include "export/OutputFile.h"
#include "util/Platform.h"
#include "util/TextFormat.h"

namespace vestrel {

namespace {

// A texture name comes from an archive path, which may hold anything; only a
// plain file name may be joined to the output folder.
bool isPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\") == std::string::npos;
}

// A texture file from disk beside the model, unless it is already there.
std::string copyDiskTexture(const std::string& source, const std::string& path) {
    std::error_code ec;
    // Writing a file onto itself would destroy the source while it is being read. A target that
    // does not exist yet gives false here, not an exception, and the copy goes ahead.
    if (std::filesystem::equivalent(platform::fsPath(source), platform::fsPath(path), ec))
        return {};
    MappedFile file;
    if (!file.open(source))
        return "cannot read texture " + source;
    OutputFile out(path);
    out.write(reinterpret_cast<const char*>(file.bytes().data()), file.bytes().size());
    Status written = out.close();
    return written ? std::string() : written.message();
}

// The message for slot i, or empty when it was copied whole (or is a name
// only).
std::string saveTextureFile(const ArchiveSet& archives, const TextureSlots& slots, std::size_t i,
                            const std::string& folder) {
    // slotFiles may be shorter than the list of slots, so a missing element means the same as an
    // empty one. A disk file takes precedence over an archive entry.
    const bool fromDisk = i < slots.slotFiles.size() && !slots.slotFiles[i].empty();
    if (slots.slotEntries[i] < 0 && !fromDisk)
        return {};  // a name only: nothing to copy
    const std::string& name = slots.slotNames[i];
    if (!isPlainFileName(name))
        return "texture \"" + name + "\" is not a plain file name";
    const std::string path = folder + name;
    if (fromDisk)
        return copyDiskTexture(slots.slotFiles[i], path);
    const ArchiveEntry* entry = slots.archiveEntry(i, archives);
    if (!entry)
        return "cannot write " + path + ": its archive entry is gone";

    bool complete = false;
    const ByteSpan bytes = ArchiveSet::entryBytes(*entry, &complete);
    OutputFile out(path);
    out.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // The file is closed before its size is changed below, and a failed write is reported ahead of
    // an incomplete entry.
    Status written = out.close();
    if (!written)
        return written.message();
    if (!complete) {
        // The file still gets the entry's size, zeros where the archive ends,
        // without holding those zeros in memory.
        std::error_code ec;
        // Growing a file fills it with zeros: an entry of 1000 bytes with 600 present ends in 400
        // zeros. The texture is reported as a failure whether or not the resize works.
        std::filesystem::resize_file(platform::fsPath(path), entry->size, ec);
        return "cannot write " + path + " whole: the archive ends inside it";
    }
    return {};
}

}  // namespace

std::string fileTitleOf(const std::string& fullPath) {
    const auto sep = fullPath.find_last_of("/\\");
    // A path that ends in a separator gives an empty title.
    return sep == std::string::npos ? fullPath : fullPath.substr(sep + 1);
}

ExportTarget splitExportPath(const std::string& fullPath, const std::string& fileTitle,
                             const ExportFormat& format) {
    ExportTarget target;
    target.folder = fullPath;
    // out/ship.obj with the title ship.obj leaves out/ as the folder. The separator has to stay,
    // because folder and name are later joined without adding one.
    if (fullPath.ends_with(fileTitle))
        target.folder.resize(fullPath.size() - fileTitle.size());
    target.name = fileTitle;
    if (target.name.ends_with(format.extension)) {
        target.name.resize(target.name.size() - format.extension.size());
    }
    return target;
}

float modelScale(int position) {
    // The added 0.05 keeps position 0 from shrinking the model to nothing; position 9 gives 0.5.
    return static_cast<float>(position * 0.05 + 0.05);
}

std::string completionMessage(const ExportFormat& format) {
    // The word is a string_view, which need not end in a zero byte as %s requires, hence the
    // temporary string.
    return formatC("Export to %s file complited!", std::string(format.word).c_str());
}

std::vector<std::string> exportedFiles(const ExportFormat& format, const std::string& name,
                                       const std::string& folder, const TextureSlots& slots) {
    std::vector<std::string> files = {folder + name + std::string(format.extension)};
    if (!format.companion.empty())
        files.push_back(folder + name + std::string(format.companion));
    // Testing copiesTextures in the loop condition ends the list after the model files for formats
    // that do not copy.
    for (std::size_t i = 0; format.copiesTextures && i < slots.slotCount(); ++i) {
        const bool fromDisk = i < slots.slotFiles.size() && !slots.slotFiles[i].empty();
        // Nothing is read here, so a texture whose copy later fails is listed all the same.
        if ((slots.slotEntries[i] < 0 && !fromDisk) || !isPlainFileName(slots.slotNames[i]))
            continue;
        const std::string path = folder + slots.slotNames[i];
        std::error_code ec;
        if (fromDisk && std::filesystem::equivalent(platform::fsPath(slots.slotFiles[i]),
                                                    platform::fsPath(path), ec))
            continue;  // already there: copyDiskTexture leaves it alone
        files.push_back(path);
    }
    return files;
}

std::vector<std::string> saveTextureFiles(const ArchiveSet& archives, const TextureSlots& slots,
                                          const std::string& folder) {
    std::vector<std::string> failures;
    for (std::size_t i = 0; i < slots.slotCount(); ++i) {
        std::string failure = saveTextureFile(archives, slots, i, folder);
        if (!failure.empty())
            failures.push_back(std::move(failure));
    }
    return failures;
}

std::string missingTextureNote() {
    return "not in the game folder's archives; the exported model names it, but no texture file "
           "goes with it";
}

std::vector<std::string> runExport(TriModel& model, const ExportFormat& format, float scale,
                                   const std::string& name, const std::string& folder,
                                   const TextureSlots& slots, const ArchiveSet& archives) {
    // This must come before the write: the .obj, .x and .3ds writers are handed no slots and take
    // the names from the model. The caller's model keeps these names afterwards.
    model.textureNames = slots.slotNames;
    std::vector<std::string> failures;
    Status written = format.write(model, scale, name, folder, slots, archives);
    // No return here: textures are still copied after a failed model file, so the caller learns of
    // every problem in one run.
    if (!written)
        failures.push_back(written.message());
    if (!format.copiesTextures)
        return failures;
    for (auto& failure : saveTextureFiles(archives, slots, folder)) {
        failures.push_back(std::move(failure));
    }
    return failures;
}

}  // namespace vestrel
