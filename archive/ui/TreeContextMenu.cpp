/*
 * Turns a snapshot of the tree's selection into the rows of its shortcut menu. A constant table
 * pairs a row's text and command with a small test on the snapshot and, where the test can fail, a
 * tip that says why. treeMenu runs down the table in order and makes one menu row from each table
 * row, disabling rather than dropping those whose test fails. Nothing here keeps state, so the
 * result depends only on the context passed in.
 */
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
    {"Open", kCmdTreeOpen, &currentModel, "Only a model (.tri) opens in the preview"},
    {"View\tF3", kCmdView, &currentFile, "A folder has nothing to view; choose a file"},
    {"Add as texture", kCmdAddAsTexture, &texturesForModel,
     "Open a model first, then choose its textures (.dds)"},
    {"", 0, nullptr},
    {"Extract to...", kCmdExtractTo, &always},
    {"Export model as...", kCmdExportEntry, &currentModel, "Only a model (.tri) exports"},
    {"", 0, nullptr},
    {"Replace with file...", kCmdReplaceWithFile, &currentFile,
     "A folder is not replaced; choose a file"},
    {"Replace with image...", kCmdReplaceWithImage, &currentTexture,
     "Only a texture (.dds) is replaced with an image"},
    {"Import model into archive...", kCmdImportIntoArchive, &currentModel,
     "Only a model (.tri) is replaced by an imported one"},
    {"Revert to original", kCmdRevertToOriginal, &currentMarked,
     "Only a file changed or added since its archive's original (.orig) goes back"},
    {"", 0, nullptr},
    {"Edit in image editor...", kCmdEditInImageEditor, &currentTexture,
     "Only a texture (.dds) opens in an image editor"},
    {"Edit in text editor...", kCmdEditInTextEditor, &currentText,
     "Only a file read as text opens in a text editor"},
    {"Stop editing", kCmdStopEditing, &editing, "No file is out in an editor"},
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
        // A separator has command 0 and a null test, so both are checked before the call; it comes
        // out disabled with an empty tip.
        const bool enabled = item.command != 0 && item.enabled != nullptr && item.enabled(context);
        menu.push_back({std::string(item.text), item.command, enabled,
                        enabled ? std::string() : std::string(item.whyNot)});
    }
    return menu;
}

}  // namespace vestrel
