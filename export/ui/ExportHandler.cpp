// "Export model...": the save dialog, the chosen writer, the archive
// textures beside the output, and one message that tells how it went.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/MainDialog.h"
#include "app/Prompts.h"
#include "export/ExportCommand.h"
#include "export/GltfWriter.h"
#include "resources/ResourceIds.h"

namespace vestrel {

using namespace res;

namespace {

// After the three classic formats, one file with the textures inside it.
constexpr ExportFormat kGlbFormat{4, "glTF binary (*.glb)", "*.glb", ".glb", "glb", nullptr};

const ExportFormat* formatForFilter(int filterIndex) {
    return filterIndex == kGlbFormat.filterIndex ? &kGlbFormat : exportFormatForFilter(filterIndex);
}

FileDialogRequest exportDialogRequest() {
    FileDialogRequest request;
    request.save = true;
    request.overwritePrompt = true;
    request.filterIndex = 1;
    for (const ExportFormat& format : exportFormats())
        request.filters.push_back({std::string(format.filterText), std::string(format.pattern)});
    request.filters.push_back(
        {std::string(kGlbFormat.filterText), std::string(kGlbFormat.pattern)});
    return request;
}

// The .glb holds its textures, so nothing is copied beside it.
std::vector<std::string> exportGlb(TriModel& model, float scale, const ExportTarget& target,
                                   const TextureSlots& slots, const ArchiveSet& archives) {
    model.textureNames = slots.slotNames;
    Status written = exportGltf(model, scale, target.name, target.folder,
                                gltfTexturesFromSlots(slots, archives), true);
    if (written)
        return {};
    return {written.message()};
}

// The files of this export that are there already. The one the save dialog
// asked about itself counts only when others join it.
std::vector<std::string> filesToReplace(const std::vector<std::string>& files,
                                        const std::string& confirmed) {
    std::vector<std::string> existing;
    bool others = false;
    for (const std::string& file : files) {
        std::error_code ec;
        if (!std::filesystem::exists(file, ec))
            continue;
        existing.push_back(file);
        others = others || file != confirmed;
    }
    return others ? existing : std::vector<std::string>{};
}

std::string replaceQuestion(const std::vector<std::string>& files) {
    std::string text = "These files already exist:";
    for (const std::string& file : files) text += "\n" + file;
    return text + "\nDo you want to replace them?";
}

std::string failureMessage(const ExportFormat& format, const std::vector<std::string>& failures) {
    std::string text = "Export to " + std::string(format.word) + " file failed:";
    for (const std::string& failure : failures) text += "\n" + failure;
    return text;
}

}  // namespace

std::intptr_t MainDialog::onExportModel(const Message&) {
    exportModel(model, textureSlots);
    return 0;
}

void MainDialog::exportModel(TriModel& source, const TextureSlots& slots) {
    const auto chosen = runFileDialog(this, exportDialogRequest());
    if (!chosen)
        return;
    // The filter decides the writer, whatever extension was typed.
    const ExportFormat* format = formatForFilter(chosen->filterIndex);
    if (!format)
        return;
    const ExportTarget target = splitExportPath(chosen->path, chosen->fileTitle, *format);
    // Nothing is written until every file that would be replaced was named
    // and the user agreed.
    const std::vector<std::string> existing = filesToReplace(
        exportedFiles(*format, target.name, target.folder, slots, format->writer != nullptr),
        chosen->path);
    if (!existing.empty() && !askYesNo(this, replaceQuestion(existing), "Export model"))
        return;
    const float scale = modelScale(pos(kScaleTrackbar));
    const std::vector<std::string> failures =
        format->writer
            ? runExport(source, *format, scale, target.name, target.folder, slots, archives)
            : exportGlb(source, scale, target, slots, archives);
    reportOutcome(failures.empty() ? "Exported " + target.name + " to " + target.folder
                                   : "Export of " + target.name + " failed: " +
                                         std::to_string(failures.size()) + " file(s) not written");
    if (failures.empty())
        messageBox(this, completionMessage(*format), "Information", MessageIcon::Information);
    else
        messageBox(this, failureMessage(*format, failures), "Error", MessageIcon::Error);
}

}  // namespace vestrel
