#include "app/RecentMenus.h"

#include <QAction>
#include <QMenu>
#include <algorithm>

#include "app/MainDialog.h"
#include "app/Prompts.h"
#include "app/RecentPlaces.h"
#include "export/ExportCommand.h"
#include "resources/ResourceIds.h"

namespace vestrel {

namespace {

// "&1 text" for the first eight lines, as menus of recent files number them.
std::string numbered(std::size_t index, const std::string& text) {
    std::string line = "&" + std::to_string(index + 1) + " ";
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
    QAction* before = at > 0 && actions[at - 1]->isSeparator() ? actions[at - 1] : exit;
    dialog.addMenuItem(file, MenuItem{}, before);  // a separator
    models_ = dialog.addMenuPopup(file, "Recent &models", before);
    folders_ = dialog.addMenuPopup(file, "Recent game &folders", before);
    connect(models_, &QMenu::aboutToShow, this, [this] { refresh(); });
    connect(folders_, &QMenu::aboutToShow, this, [this] { refresh(); });
    refresh();
}

void RecentMenus::refresh() {
    if (!models_)
        return;
    dialog_.clearMenuPopup(models_);
    const std::vector<RecentModel> models = recentModels();
    for (std::size_t i = 0; i < models.size(); ++i) {
        const RecentModel model = models[i];
        QAction* action = dialog_.addMenuItem(models_, numbered(i, model.path),
                                              [this, model] { dialog_.openRecentModel(model); });
        action->setToolTip(model.inArchive ? QStringLiteral("In the game folder's archives")
                                           : QStringLiteral("On disk"));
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
    dialog_.addMenuItem(menu, "(none)", nullptr)->setEnabled(false);
}

// A model of the archives is looked up in the game folder shown now.
void MainDialog::openRecentModel(const RecentModel& recent) {
    if (!recent.inArchive) {
        if (loadModelFromPath(recent.path))
            restoreModelSetup();
        return;
    }
    const std::int32_t index = archives.findEntry(recent.path);
    if (index < 0) {
        messageBox(this, "Model not loaded\n" + recent.path + "\nnot in the game folder's archives",
                   "Error", MessageIcon::Error);
        return;
    }
    if (loadModelFromEntry(index))
        restoreModelSetup();
}

namespace {

constexpr char kArchiveSlot[] = "archive:";
constexpr char kDiskSlot[] = "disk:";
constexpr char kNameSlot[] = "name:";

}  // namespace

void MainDialog::keepModelSetup() {
    if (!modelLoaded || shownRecentPath_.empty())
        return;
    ModelSetup setup;
    setup.scalePosition = pos(res::kScaleTrackbar);
    for (std::size_t i = 0; i < textureSlots.slotCount(); ++i) {
        std::string slot;
        if (!textureSlots.slotFiles[i].empty())
            slot = kDiskSlot + textureSlots.slotFiles[i];
        else if (!textureSlots.slotPaths[i].empty())
            slot = kArchiveSlot + textureSlots.slotPaths[i];
        else if (!textureSlots.slotNames[i].empty())
            slot = kNameSlot + textureSlots.slotNames[i];
        setup.textures.push_back(slot);
    }
    rememberModelSetup({shownInArchive_, shownRecentPath_}, setup);
}

// Each slot in its place; archive textures are found again by path in the
// game folder shown now, and one no longer there leaves its slot free.
void MainDialog::restoreModelSetup() {
    const auto setup = recentModelSetup({shownInArchive_, shownRecentPath_});
    if (!setup)
        return;
    for (std::size_t i = 0; i < setup->textures.size(); ++i) {
        const std::string& slot = setup->textures[i];
        if (slot.starts_with(kDiskSlot)) {
            const std::string file = slot.substr(sizeof kDiskSlot - 1);
            textureSlots.setTexture(i, fileTitleOf(file), -1, {}, file);
        } else if (slot.starts_with(kArchiveSlot)) {
            const std::string path = slot.substr(sizeof kArchiveSlot - 1);
            const std::int32_t entry = archives.findEntry(path);
            if (entry >= 0)
                textureSlots.setTexture(i, fileNameOf(path), entry, path);
        } else if (slot.starts_with(kNameSlot)) {
            textureSlots.setTexture(i, slot.substr(sizeof kNameSlot - 1), -1);
        }
    }
    checkTextures();
    applyTextures();
    const auto [least, most] = range(res::kScaleTrackbar);
    setPos(res::kScaleTrackbar, std::clamp(setup->scalePosition, least, most));
    sendMessage({MessageKind::Scroll, res::kScaleTrackbar});  // the scale field follows
}

}  // namespace vestrel
