/*
 * Gives keys to six commands of the template's menus, then has the dialog add an Edit and a View
 * menu and two more items in Help. The popup that holds kCmdAbout serves as the landmark: the new
 * menus go before it and the extra items go inside it. The template's menus must therefore be in
 * place before the call.
 */
#include "app/WindowMenus.h"

#include <QMenu>

#include "app/Dialog.h"
#include "resources/ResourceIds.h"

namespace vestrel {

using namespace res;

void addWindowMenus(Dialog& dialog) {
    struct Key {
        int id;
        const char* keys;
    };
    const Key keys[] = {
        {kCmdOpenModel, "Ctrl+O"}, {kCmdExportModel, "Ctrl+E"}, {kCmdUnstuff, "Ctrl+U"},
        {kCmdWireframe, "Ctrl+W"}, {kCmdAbout, "F1"},           {kCmdExit, "Ctrl+Q"},
    };
    for (const Key& k : keys) dialog.setMenuItemKeys(k.id, k.keys);

    // Before Help, the last of the template's menus.
    QMenu* help = dialog.menuPopupOf(kCmdAbout);
    // Null when no popup holds kCmdAbout; the additions to Help are then left out below.
    QAction* beforeHelp = help ? help->menuAction() : nullptr;
    // Both menus go before the same action, so the order of the calls is the order shown: Edit,
    // View, Help.
    QMenu* edit = dialog.addMenuPopup(nullptr, "&Edit", beforeHelp);
    QMenu* view = dialog.addMenuPopup(nullptr, "&View", beforeHelp);
    dialog.addMenuItem(edit, {kCmdFindInFiles, "Find in files...", "Ctrl+Shift+F", false});
    edit->addSeparator();
    dialog.addMenuItem(edit,
                       {kCmdNamedTextures, "&Textures named after the model", "Ctrl+T", false});
    dialog.addMenuItem(
        edit, {kCmdNamedTexturesOnOpen, "Named textures on every model &opened", {}, true});
    dialog.addMenuItem(view, {kCmdFilter, "&Filter tree", "Ctrl+F", false});
    dialog.addMenuItem(view, {kCmdResetView, "&Reset view", "Ctrl+R", false});
    // Its handler sets the check.
    dialog.addMenuItem(view, {kCmdChangesView, "&Changes against the original", {}, true});
    // Before About, the template's one item of Help.
    if (help) {
        QAction* about = dialog.menuAction(kCmdAbout);
        // Again one fixed item to insert before, giving Keyboard shortcuts, User guide, About.
        dialog.addMenuItem(help, {kCmdKeyboardShortcuts, "&Keyboard shortcuts", {}, false}, about);
        dialog.addMenuItem(help, {kCmdUserGuide, "&User guide", {}, false}, about);
    }
}

}  // namespace vestrel
