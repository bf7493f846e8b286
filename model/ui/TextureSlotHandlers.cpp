// The texture slots in the window: the list box and its buttons, the
// up-down control that reorders the slots, and the preview's textures.
#include <cstdint>
#include <string>

#include "app/MainDialog.h"
#include "app/Prompts.h"
#include "resources/ResourceIds.h"

namespace vestrel {

using namespace res;

void MainDialog::addTexture(const std::string& name, std::int32_t entry,
                            const std::string& archivePath) {
    if (!textureSlots.addTexture(name, entry, archivePath)) {
        messageBox(this, "You have to remove one of textures to add another", "Error",
                   MessageIcon::Error);
        return;
    }
    refillTextureList();
}

void MainDialog::applyTextures() {
    renderer.applyTextures(archives, textureSlots.slotEntries);
}

void MainDialog::refillTextureList() {
    for (int i = listCount(kTextureList) - 1; i >= 0; --i) listDelete(kTextureList, i);
    for (const std::string& name : textureSlots.listedNames()) listAdd(kTextureList, name);
}

std::intptr_t MainDialog::onAddTexture(const Message&) {
    addTexture(text(kTextureEdit), -1);
    applyTextures();
    return 0;
}

// Only picks a name into the edit; "Add" adds it.
std::intptr_t MainDialog::onBrowseTexture(const Message&) {
    FileDialogRequest request;
    request.filters = {{"All files (*.*)", "*.*"}};
    if (auto chosen = runFileDialog(this, request))
        setText(kTextureEdit, chosen->fileTitle);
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
    applyTextures();
}

}  // namespace vestrel
