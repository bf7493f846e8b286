#include "archive/ui/TreeContextMenu.h"

#include <QtGlobal>
#include <string>

#include "app/Translation.h"
#include "resources/ResourceIds.h"

namespace vestrel {

namespace {

using namespace res;

bool always(const TreeMenuContext&) {
    return true;
}
bool currentModel(const TreeMenuContext& c) {
    return c.currentIsModel;
}
bool currentFile(const TreeMenuContext& c) {
    return c.currentIsFile;
}
bool currentTexture(const TreeMenuContext& c) {
    return c.currentIsTexture;
}
bool currentMarked(const TreeMenuContext& c) {
    return c.currentIsMarked;
}
bool currentText(const TreeMenuContext& c) {
    return c.currentIsText;
}
bool editing(const TreeMenuContext& c) {
    return c.editing;
}
bool texturesForModel(const TreeMenuContext& c) {
    return c.modelLoaded && c.textures > 0;
}

constexpr TreeMenuItem kItems[] = {
    {QT_TRANSLATE_NOOP("Menu", "Open"), kCmdTreeOpen, &currentModel,
     QT_TRANSLATE_NOOP("Menu", "Only a model (.tri) opens in the preview")},
    {QT_TRANSLATE_NOOP("Menu", "View\tF3"), kCmdView, &currentFile,
     QT_TRANSLATE_NOOP("Menu", "A folder has nothing to view; choose a file")},
    {QT_TRANSLATE_NOOP("Menu", "Add as texture"), kCmdAddAsTexture, &texturesForModel,
     QT_TRANSLATE_NOOP("Menu", "Open a model first, then choose its textures (.dds)")},
    {"", 0, nullptr},
    {QT_TRANSLATE_NOOP("Menu", "Extract to..."), kCmdExtractTo, &always},
    {QT_TRANSLATE_NOOP("Menu", "Export model as..."), kCmdExportEntry, &currentModel,
     QT_TRANSLATE_NOOP("Menu", "Only a model (.tri) exports")},
    {"", 0, nullptr},
    {QT_TRANSLATE_NOOP("Menu", "Replace with file..."), kCmdReplaceWithFile, &currentFile,
     QT_TRANSLATE_NOOP("Menu", "A folder is not replaced; choose a file")},
    {QT_TRANSLATE_NOOP("Menu", "Replace with image..."), kCmdReplaceWithImage, &currentTexture,
     QT_TRANSLATE_NOOP("Menu", "Only a texture (.dds) is replaced with an image")},
    {QT_TRANSLATE_NOOP("Menu", "Import model into archive..."), kCmdImportIntoArchive,
     &currentModel, QT_TRANSLATE_NOOP("Menu", "Only a model (.tri) is replaced by an imported one")},
    {QT_TRANSLATE_NOOP("Menu", "Revert to original"), kCmdRevertToOriginal, &currentMarked,
     QT_TRANSLATE_NOOP("Menu",
                       "Only a file changed or added since its archive's original (.orig) goes back")},
    {"", 0, nullptr},
    {QT_TRANSLATE_NOOP("Menu", "Edit in image editor..."), kCmdEditInImageEditor, &currentTexture,
     QT_TRANSLATE_NOOP("Menu", "Only a texture (.dds) opens in an image editor")},
    {QT_TRANSLATE_NOOP("Menu", "Edit in text editor..."), kCmdEditInTextEditor, &currentText,
     QT_TRANSLATE_NOOP("Menu", "Only a file read as text opens in a text editor")},
    {QT_TRANSLATE_NOOP("Menu", "Stop editing"), kCmdStopEditing, &editing,
     QT_TRANSLATE_NOOP("Menu", "No file is out in an editor")},
    {"", 0, nullptr},
    {QT_TRANSLATE_NOOP("Menu", "Copy path"), kCmdCopyPath, &always},
};

}  // namespace

std::span<const TreeMenuItem> treeMenuItems() {
    return kItems;
}

std::vector<PopupMenuItem> treeMenu(const TreeMenuContext& context) {
    std::vector<PopupMenuItem> menu;
    for (const TreeMenuItem& item : treeMenuItems()) {
        const bool enabled = item.command != 0 && item.enabled != nullptr && item.enabled(context);
        // The table's texts are literals, so each view ends in a zero.
        menu.push_back({item.command != 0 ? translate("Menu", item.text.data()) : std::string(),
                        item.command, enabled,
                        enabled || item.whyNot.empty() ? std::string()
                                                       : translate("Menu", item.whyNot.data())});
    }
    return menu;
}

}  // namespace vestrel
