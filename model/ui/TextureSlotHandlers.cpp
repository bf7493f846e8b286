// The texture slots in the window: the list box (one line per surface) and
// its buttons, the up-down control that reorders the slots, and the
// preview's textures.
#include <cstdint>
#include <filesystem>
#include <string>

#include "app/MainDialog.h"
#include "app/Prompts.h"
#include "app/RecentPlaces.h"
#include "export/ExportCommand.h"
#include "model/DdsImage.h"
#include "model/ui/TextureSlotList.h"
#include "resources/ResourceIds.h"

namespace vestrel {

using namespace res;

namespace {

// A path to an existing regular file, not a bare name.
bool isAbsoluteFilePath(const std::string& text) {
    std::error_code ec;
    const std::filesystem::path path(text);
    return path.is_absolute() && std::filesystem::is_regular_file(path, ec);
}

}  // namespace

// A selected line takes the texture in place of its own; without one the
// first free slot does.
bool MainDialog::addTexture(const std::string& name, std::int32_t entry,
                            const std::string& archivePath, const std::string& diskFile) {
    std::int32_t slot = textureList_->selectedSlot();
    if (slot < 0)
        slot = textureSlots.firstFreeSlot();
    if (slot < 0) {
        messageBox(this, "You have to remove one of textures to add another", "Error",
                   MessageIcon::Error);
        return false;
    }
    const auto i = std::size_t(slot);
    textureSlots.setTexture(i, name, entry, archivePath, diskFile);
    // Why the texture will not show, as "Model not loaded" says for models.
    textureSlots.slotFailures[i] = textureFailure(i);
    refillTextureList();
    if (!textureSlots.slotFailures[i].empty()) {
        messageBox(this,
                   "Texture not loaded\n" + (diskFile.empty() ? archivePath : diskFile) + "\n" +
                       textureSlots.slotFailures[i],
                   "Error", MessageIcon::Error);
    }
    return true;
}

std::string MainDialog::textureFailure(std::size_t i) const {
    Status readable;
    DdsImage image;
    if (const ArchiveEntry* entry = textureSlots.archiveEntry(i, archives)) {
        readable = readDds(ArchiveSet::entryBytes(*entry), image);
    } else if (!textureSlots.slotPaths[i].empty()) {
        return "not in the game folder's archives";
    } else if (!textureSlots.slotFiles[i].empty()) {
        MappedFile file;
        readable = file.open(textureSlots.slotFiles[i])
                       ? readDds(file.bytes(), image)
                       : Status::failure("cannot be read as a file");
    }
    return readable ? std::string() : readable.message();
}

void MainDialog::checkTextures() {
    for (std::size_t i = 0; i < textureSlots.slotCount(); ++i)
        textureSlots.slotFailures[i] = textureFailure(i);
    refillTextureList();
}

void MainDialog::addDiskTexture(const std::string& path) {
    addTexture(fileTitleOf(path), -1, {}, path);
    applyTextures();
}

// Archive textures come from the archives' maps, disk textures from their
// files, read again each time (the file may have changed).
void MainDialog::applyTextures() {
    renderer.applyTextures(archives, textureSlots.slotEntries);
    for (std::size_t i = 0; i < textureSlots.slotCount(); ++i) {
        if (textureSlots.slotFiles[i].empty())
            continue;
        MappedFile file;
        if (file.open(textureSlots.slotFiles[i]))
            renderer.setSurfaceTexture(i, file.bytes());
    }
}

void MainDialog::refillTextureList() {
    textureList_->show(textureSlots);
}

// The edit names the file "..." picked (by its title), a texture file by
// its absolute path, or just a name for the exported files to refer to.
std::intptr_t MainDialog::onAddTexture(const Message&) {
    const std::string name = text(kTextureEdit);
    if (!pickedTextureFile_.empty() && name == fileTitleOf(pickedTextureFile_))
        addTexture(name, -1, {}, pickedTextureFile_);
    else if (isAbsoluteFilePath(name))
        addTexture(fileTitleOf(name), -1, {}, name);
    else
        addTexture(name, -1);
    applyTextures();
    return 0;
}

// Only picks a file into the edit, shown by its title; "Add" adds it.
std::intptr_t MainDialog::onBrowseTexture(const Message&) {
    FileDialogRequest request;
    request.filters = {{"All files (*.*)", "*.*"}, {"Textures (*.dds)", "*.dds"}};
    if (auto chosen = pickFile(this, request, PlaceKind::Textures)) {
        pickedTextureFile_ = chosen->path;
        setText(kTextureEdit, chosen->fileTitle);
    }
    return 0;
}

std::intptr_t MainDialog::onRemoveTexture(const Message&) {
    if (!textureSlots.removeSlot(listCaret(kTextureList)))
        return 0;
    refillTextureList();
    applyTextures();
    return 0;
}

// The up-down control sits at 1 between clicks, so its upper arrow reads 0
// and its lower arrow 2; the end-of-scroll report that follows a click then
// finds it back at 1 and moves nothing.
void MainDialog::moveTexture() {
    const std::int32_t sel = listCaret(kTextureList);
    const std::int32_t moved = textureSlots.moveSlot(sel, std::int16_t(pos(kTextureSpin)));
    if (moved >= 0) {
        refillTextureList();
        renderer.swapTextures(std::size_t(sel), std::size_t(moved));
        setListCaret(kTextureList, moved);
    }
    setPos(kTextureSpin, 1);
}

// Entry indices of the old archive set mean nothing in the new one.
void MainDialog::remapTextureSlots() {
    if (textureSlots.slotCount() == 0)
        return;
    textureSlots.remapAfterFolderChange(archives);
    checkTextures();
    applyTextures();
}

}  // namespace vestrel
