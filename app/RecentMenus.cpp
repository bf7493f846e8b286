#include "app/RecentMenus.h"

#include <QAction>
#include <QMenu>

#include "app/MainDialog.h"
#include "app/RecentPlaces.h"
#include "model/ui/ModelPanel.h"
#include "resources/ResourceIds.h"

namespace vestrel {

namespace {

// "&1 text" for the first eight lines, as menus of recent files number them.
QString numbered(std::size_t index, const std::string& text) {
    QString line = QString::fromStdString(text);
    line.replace('&', QStringLiteral("&&"));
    return QStringLiteral("&%1 %2").arg(index + 1).arg(line);
}

void addNone(QMenu* menu) {
    menu->addAction(QStringLiteral("(none)"))->setEnabled(false);
}

}  // namespace

RecentMenus::RecentMenus(MainDialog& dialog) : QObject(dialog.window()), dialog_(dialog) {
    QAction* exit = dialog.menuAction(res::kCmdExit);
    QMenu* file = nullptr;
    if (exit) {
        for (QObject* owner : exit->associatedObjects())
            if ((file = qobject_cast<QMenu*>(owner)))
                break;
    }
    models_ = new QMenu(QStringLiteral("Recent &models"), file);
    folders_ = new QMenu(QStringLiteral("Recent game &folders"), file);
    if (file) {
        // Above the separator that stands before "E&xit".
        const QList<QAction*> actions = file->actions();
        const qsizetype at = actions.indexOf(exit);
        QAction* before = at > 0 && actions[at - 1]->isSeparator() ? actions[at - 1] : exit;
        file->insertSeparator(before);
        file->insertMenu(before, models_);
        file->insertMenu(before, folders_);
    }
    connect(models_, &QMenu::aboutToShow, this, [this] { refresh(); });
    connect(folders_, &QMenu::aboutToShow, this, [this] { refresh(); });
    refresh();
}

void RecentMenus::refresh() {
    models_->clear();
    const std::vector<RecentModel> models = recentModels();
    for (std::size_t i = 0; i < models.size(); ++i) {
        const RecentModel model = models[i];
        QAction* action = models_->addAction(numbered(i, model.path));
        action->setToolTip(model.inArchive ? QStringLiteral("In the game folder's archives")
                                           : QStringLiteral("On disk"));
        connect(action, &QAction::triggered, this,
                [this, model] { dialog_.modelPanel().openRecentModel(model); });
    }
    if (models.empty())
        addNone(models_);

    folders_->clear();
    const std::vector<std::string> folders = recentGameFolders();
    for (std::size_t i = 0; i < folders.size(); ++i) {
        const std::string folder = folders[i];
        connect(folders_->addAction(numbered(i, folder)), &QAction::triggered, this,
                [this, folder] { dialog_.setGameFolder(folder); });
    }
    if (folders.empty())
        addNone(folders_);
}

}  // namespace vestrel
