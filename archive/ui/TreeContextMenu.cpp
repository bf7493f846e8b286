#include "archive/ui/TreeContextMenu.h"

#include <string>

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
    {"Open", kCmdTreeOpen, &currentModel},
    {"View\tF3", kCmdView, &currentFile},
    {"Add as texture", kCmdAddAsTexture, &texturesForModel},
    {"", 0, nullptr},
    {"Extract to...", kCmdExtractTo, &always},
    {"Export model as...", kCmdExportEntry, &currentModel},
    {"", 0, nullptr},
    {"Replace with file...", kCmdReplaceWithFile, &currentFile},
    {"Replace with image...", kCmdReplaceWithImage, &currentTexture, &currentTexture},
    {"Import model into archive...", kCmdImportIntoArchive, &currentModel},
    {"Revert to original", kCmdRevertToOriginal, &currentMarked},
    {"", 0, nullptr},
    {"Copy path", kCmdCopyPath, &always},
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
        menu.push_back({std::string(item.text), item.command, item.command != 0 && enabled});
    }
    return menu;
}

}  // namespace vestrel
