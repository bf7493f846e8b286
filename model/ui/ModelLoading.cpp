// Opening models: from disk, from the archive tree, and the load sequence
// that shows a loaded model in the window.
#include <cstdint>
#include <filesystem>
#include <string>

#include "app/MainDialog.h"
#include "app/Prompts.h"
#include "app/RecentPlaces.h"
#include "resources/ResourceIds.h"
#include "util/Platform.h"
#include "util/TextFormat.h"

namespace vestrel {

using namespace res;

namespace {

// The corner's floats are copied out of the packed header one by one: a
// pointer or reference into it could be misaligned.
std::string boxText(float x, float y, float z) {
    return formatC("{%1.2f; %1.2f; %1.2f}", double(x), double(y), double(z));
}

}  // namespace

std::intptr_t MainDialog::openModelFile(const Message&) {
    FileDialogRequest request;
    request.filters = {{"All files (*.tri)", "*.tri"}, {"Tri models (*.tri)", "*.tri"}};
    if (auto chosen = pickFile(this, request, PlaceKind::Models))
        loadModelFromPath(chosen->path);
    return 0;
}

bool MainDialog::loadModelFromPath(const std::string& path) {
    if (!finishModelLoad(model.readFile(path), path))
        return false;
    shownArchive_.clear();
    shownEntryPath_.clear();
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(platform::fsPath(path), ec);
    shownInArchive_ = false;
    shownRecentPath_ = ec ? path : platform::utf8Of(absolute.lexically_normal());
    rememberModel({false, shownRecentPath_});
    return true;
}

bool MainDialog::loadModelFromEntry(std::int32_t index) {
    if (index < 0 || std::size_t(index) >= archives.entries().size())
        return finishModelLoad(Status::failure("no such archive entry"), {});
    const ArchiveEntry& entry = archives.entries()[std::size_t(index)];
    if (!finishModelLoad(model.readEntry(entry), entry.path))
        return false;
    shownArchive_ = entry.stream->path();
    shownEntryPath_ = entry.path;
    shownInArchive_ = true;
    shownRecentPath_ = entry.path;
    rememberModel({true, entry.path});
    return true;
}

// The model replaces itself only when it loaded, so on failure the window
// keeps showing (and exporting) the previous one.
// The box keeps its first line as it always was; the file and the reason
// follow on the lines below.
bool MainDialog::finishModelLoad(const Status& loaded, const std::string& source) {
    if (!loaded) {
        messageBox(this, "Model not loaded\n" + source + "\n" + loaded.message(), "Error",
                   MessageIcon::Error);
        return false;
    }
    // A model without surfaces has no type to show; the panel shows 0.
    const std::uint32_t firstType = model.surfaces.empty() ? 0 : model.surfaces[0].primitiveType;
    keepModelSetup();  // the model shown until now
    resetModelPanel(true);
    setCaption("Vestrel - " + source);
    renderer.uploadMesh(model);
    textureSlots.resetSlots(model.surfaceCount());
    refillTextureList();
    showModelFigures(firstType);
    modelLoaded = true;
    reportOutcome("Opened " + source);
    return true;
}

void MainDialog::showModelFigures(std::uint32_t firstSurfaceType) {
    const TriHeader& h = model.header;
    setText(kVertexSizeLabel, formatC("%i", std::int32_t(h.vertexSize)));
    setText(kVersionLabel, formatC("%i.%i", int(h.versionMajor), int(h.versionMinor)));
    setText(kVertexCountLabel, formatC("%i", std::int32_t(h.vertexCount)));
    setText(kBoxMaxLabel, boxText(h.boundsMax[0], h.boundsMax[1], h.boundsMax[2]));
    setText(kBoxMinLabel, boxText(h.boundsMin[0], h.boundsMin[1], h.boundsMin[2]));
    setText(kSurfaceTypeLabel, formatC("%i", std::int32_t(firstSurfaceType)));
    setText(kSurfaceCountLabel, formatC("%i", std::int32_t(h.surfaceCount)));
}

void MainDialog::activateTreeEntry() {
    const TreeItem item = treeSelection(kTree);
    if (item == kNoItem) {
        if (!modelLoaded)
            resetModelPanel(false);
        return;
    }
    if (item < 0 || std::size_t(item) >= shownTree().size())
        return;
    // File items carry their entry index + 1; folders carry 0.
    const std::uint32_t data = shownTree().node(item).data;
    if (data == 0 || data > archives.entries().size())
        return;
    const auto index = std::int32_t(data - 1);
    const std::string& path = archives.entries()[std::size_t(index)].path;
    if (path.ends_with(".tri")) {
        loadModelFromEntry(index);
    } else if (path.ends_with(".dds")) {
        if (!modelLoaded)
            return;
        addTexture(fileNameOf(path), index, path);
        applyTextures();
    } else {
        messageBox(this, "WTF?", "Error", MessageIcon::Error);
    }
}

}  // namespace vestrel
