#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "app/Prompts.h"

namespace vestrel {

// What the tree's shortcut menu knows of the selection when it opens.
struct TreeMenuContext {
    std::size_t files = 0;          // selected file items
    std::size_t folders = 0;        // selected folder items
    std::size_t models = 0;         // selected .tri files
    std::size_t textures = 0;       // selected .dds files
    bool currentIsFile = false;     // the clicked item is a file
    bool currentIsModel = false;    // ... a .tri file
    bool currentIsTexture = false;  // ... a .dds file
    bool modelLoaded = false;       // the window shows a model
    bool currentIsMarked = false;   // ... an entry marked changed or added against its original
    bool currentIsText = false;     // ... a file the viewer reads as text
    bool editing = false;           // files are out in an editor, watched
};

// One line of the menu: its text, the main window command it sends, when it
// is enabled, and what its tip says when it is not. Every line is always
// there, so that a counted Down reaches the same one whatever is selected.
// A new line is a row here, a command identifier and a row of the main
// window's message map.
struct TreeMenuItem {
    std::string_view text;
    int command;  // 0: a separator
    bool (*enabled)(const TreeMenuContext& context);
    std::string_view whyNot = {};
};

std::span<const TreeMenuItem> treeMenuItems();

// The menu for this selection, as the prompt shows it.
std::vector<PopupMenuItem> treeMenu(const TreeMenuContext& context);

}  // namespace vestrel
