// "Export model...": the save dialog, the chosen writer, the archive
// textures beside the output, and one message that tells how it went.
#include <cstdint>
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

std::string failureMessage(const ExportFormat& format, const std::vector<std::string>& failures) {
    std::string text = "Export to " + std::string(format.word) + " file failed:";
    for (const std::string& failure : failures) text += "\n" + failure;
    return text;
}

}  // namespace

std::intptr_t MainDialog::onExportModel(const Message&) {
    const auto chosen = runFileDialog(this, exportDialogRequest());
    if (!chosen)
        return 0;
    // The filter decides the writer, whatever extension was typed.
    const ExportFormat* format = formatForFilter(chosen->filterIndex);
    if (!format)
        return 0;
    const ExportTarget target = splitExportPath(chosen->path, chosen->fileTitle, *format);
    const float scale = modelScale(pos(kScaleTrackbar));
    const std::vector<std::string> failures =
        format->writer
            ? runExport(model, *format, scale, target.name, target.folder, textureSlots, archives)
            : exportGlb(model, scale, target, textureSlots, archives);
    reportOutcome(failures.empty() ? "Exported " + target.name + " to " + target.folder
                                   : "Export of " + target.name + " failed: " +
                                         std::to_string(failures.size()) + " file(s) not written");
    if (failures.empty())
        messageBox(this, completionMessage(*format), "Information", MessageIcon::Information);
    else
        messageBox(this, failureMessage(*format, failures), "Error", MessageIcon::Error);
    return 0;
}

}  // namespace vestrel
