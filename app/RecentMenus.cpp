/*
 * Adds two submenus to the menu that holds the exit command and fills them from the stored lists
 * of models and game folders. The constructor finds the place, creates the submenus and connects
 * their opening to refresh(), which empties and rebuilds both. A picked item hands its own copy of
 * the entry to the model panel or the main dialog. If no menu holds the exit command, both
 * pointers stay null and refresh() does nothing.
 */
#include "app/RecentMenus.h"

#include <QAction>
#include <QMenu>

#include "app/MainDialog.h"
#include "app/RecentPlaces.h"
#include "app/Translation.h"
#include "model/ui/ModelPanel.h"
#include "resources/ResourceIds.h"

namespace vestrel {

namespace {

// "&1 text" for the first eight lines, as menus of recent files number them.
std::string numbered(std::size_t index, const std::string& text) {
    std::string line = "&" + std::to_string(index + 1) + " ";
    // A single ampersand marks the shortcut key, so those in the text are doubled to show as
    // themselves: index 0 with "a&b" gives "&1 a&&b".
    for (char c : text) line += c == '&' ? std::string("&&") : std::string(1, c);
    return line;
}

}  // namespace

RecentMenus::RecentMenus(MainDialog& dialog) : QObject(dialog.window()), dialog_(dialog) {
    QMenu* file = dialog.menuPopupOf(res::kCmdExit);
    if (!file)
        return;
    // Above the separator that stands before "E&xit".
    QAction* exit = dialog.menuAction(res::kCmdExit);
    const QList<QAction*> actions = file->actions();
    const qsizetype at = actions.indexOf(exit);
    // With the exit item at 5 and a separator at 4, new items go before the separator; otherwise
    // directly before the exit item. The test at > 0 also covers an item that is first or was not
    // found (-1).
    QAction* before = at > 0 && actions[at - 1]->isSeparator() ? actions[at - 1] : exit;
    dialog.addMenuItem(file, MenuItem{}, before);  // a separator
    models_ = dialog.addMenuPopup(file, QT_TRANSLATE_NOOP("Menu", "Recent &models"), before);
    folders_ = dialog.addMenuPopup(file, QT_TRANSLATE_NOOP("Menu", "Recent game &folders"), before);
    connect(models_, &QMenu::aboutToShow, this, [this] { refresh(); });
    connect(folders_, &QMenu::aboutToShow, this, [this] { refresh(); });
    refresh();
}

void RecentMenus::refresh() {
    // Both submenus are created together, so testing one is enough.
    if (!models_)
        return;
    dialog_.clearMenuPopup(models_);
    const std::vector<RecentModel> models = recentModels();
    for (std::size_t i = 0; i < models.size(); ++i) {
        const RecentModel model = models[i];
        QAction* action = dialog_.addMenuItem(models_, numbered(i, model.path),
                                              [this, model] { dialog_.modelPanel().openRecentModel(model); });
        action->setToolTip(QString::fromStdString(
            model.inArchive ? translate("RecentMenus", "In the game folder's archives")
                            : translate("RecentMenus", "On disk")));
    }
    if (models.empty())
        addNone(models_);

    dialog_.clearMenuPopup(folders_);
    const std::vector<std::string> folders = recentGameFolders();
    for (std::size_t i = 0; i < folders.size(); ++i) {
        const std::string folder = folders[i];
        dialog_.addMenuItem(folders_, numbered(i, folder),
                            [this, folder] { dialog_.setGameFolder(folder); });
    }
    if (folders.empty())
        addNone(folders_);
}

void RecentMenus::addNone(QMenu* menu) {
    dialog_.addMenuItem(menu, translate("RecentMenus", "(none)"), nullptr)->setEnabled(false);
}

}  // namespace vestrel
