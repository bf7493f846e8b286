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
bool texturesForModel(const TreeMenuContext& c) {
    return c.modelLoaded && c.textures > 0;
}

constexpr TreeMenuItem kItems[] = {
    {QT_TRANSLATE_NOOP("Menu", "Open"), kCmdTreeOpen, &currentModel},
    {QT_TRANSLATE_NOOP("Menu", "View\tF3"), kCmdView, &currentFile},
    {QT_TRANSLATE_NOOP("Menu", "Add as texture"), kCmdAddAsTexture, &texturesForModel},
    {"", 0, nullptr},
    {QT_TRANSLATE_NOOP("Menu", "Extract to..."), kCmdExtractTo, &always},
    {QT_TRANSLATE_NOOP("Menu", "Export model as..."), kCmdExportEntry, &currentModel},
    {"", 0, nullptr},
    {QT_TRANSLATE_NOOP("Menu", "Replace with file..."), kCmdReplaceWithFile, &currentFile},
    {QT_TRANSLATE_NOOP("Menu", "Replace with image..."), kCmdReplaceWithImage, &currentTexture,
     &currentTexture},
    {QT_TRANSLATE_NOOP("Menu", "Import model into archive..."), kCmdImportIntoArchive,
     &currentModel},
    {QT_TRANSLATE_NOOP("Menu", "Revert to original"), kCmdRevertToOriginal, &currentMarked},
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
        if (item.shown != nullptr && !item.shown(context))
            continue;
        bool enabled = item.enabled != nullptr && item.enabled(context);
        // The table's texts are literals, so each view ends in a zero.
        menu.push_back({item.command != 0 ? translate("Menu", item.text.data()) : std::string(),
                        item.command, item.command != 0 && enabled});
    }
    return menu;
}

}  // namespace vestrel
