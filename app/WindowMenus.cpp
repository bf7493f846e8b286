#include "app/WindowMenus.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include "app/Dialog.h"
#include "resources/ResourceIds.h"

namespace vestrel {

using namespace res;

void addWindowMenus(Dialog& dialog) {
    struct Key {
        int id;
        QKeySequence keys;
    };
    const Key keys[] = {
        {kCmdOpenModel, QKeySequence(Qt::CTRL | Qt::Key_O)},
        {kCmdExportModel, QKeySequence(Qt::CTRL | Qt::Key_E)},
        {kCmdUnstuff, QKeySequence(Qt::CTRL | Qt::Key_U)},
        {kCmdWireframe, QKeySequence(Qt::CTRL | Qt::Key_W)},
        {kCmdAbout, QKeySequence(Qt::Key_F1)},
        {kCmdExit, QKeySequence(Qt::CTRL | Qt::Key_Q)},
    };
    for (const Key& k : keys) {
        if (QAction* action = dialog.menuAction(k.id))
            action->setShortcut(k.keys);
    }

    QWidget* window = dialog.window();
    auto* bar = window ? window->findChild<QMenuBar*>() : nullptr;
    if (!bar)
        return;
    QList<QAction*> popups = bar->actions();
    auto* edit = new QMenu(QStringLiteral("&Edit"), bar);
    auto* view = new QMenu(QStringLiteral("&View"), bar);
    // Before Help, the last of the template's menus.
    for (QMenu* menu : {edit, view})
        bar->insertMenu(popups.isEmpty() ? nullptr : popups.back(), menu);
    struct Item {
        QMenu* menu;
        const char* text;
        int id;
        QKeySequence keys;
        bool checkable = false;  // its handler sets the check
    };
    const Item items[] = {
        {edit, "Find in files...", kCmdFindInFiles, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F)},
        {view, "&Filter tree", kCmdFilter, QKeySequence(Qt::CTRL | Qt::Key_F)},
        {view, "&Reset view", kCmdResetView, QKeySequence(Qt::CTRL | Qt::Key_R)},
        {view, "&Changes against the original", kCmdChangesView, {}, true},
    };
    for (const Item& item : items) {
        QAction* action = item.menu->addAction(QString::fromUtf8(item.text));
        action->setShortcut(item.keys);
        action->setCheckable(item.checkable);
        action->setData(item.id);
        int id = item.id;
        QObject::connect(action, &QAction::triggered, window,
                         [&dialog, id] { dialog.postCommand(id); });
    }
}

}  // namespace vestrel
