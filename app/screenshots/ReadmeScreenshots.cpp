// Makes the manual's pictures of the window, the filtered tree, the viewer
// and Find in files on the demo game folder: vestrel_readme_screenshots DEMO_DIR OUT_DIR, on a
// display (scripts/readme-screenshots gives it a virtual one). Exits 1 when a picture could not be
// made. Not a test: the tests check the window, this only photographs it.
// With a third argument it makes one other set: polish-dark, the window and
// the hex view in Polish with the dark theme; scaled, the window as
// it is (run with QT_SCALE_FACTOR=2 for a screen scaled to 200 %).
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>
#include <cstdio>
#include <string>

#include "app/AppModule.h"
#include "app/ColorScheme.h"
#include "app/GameFolder.h"
#include "app/MainDialog.h"
#include "app/ProgramResources.h"
#include "app/Translation.h"
#include "archive/ui/EntryViewer.h"
#include "archive/ui/FindInFilesDialog.h"
#include "archive/ui/TreeFilter.h"
#include "model/ui/ModelPanel.h"
#include "model/ui/TextureView.h"
#include "resources/ResourceIds.h"

namespace {

using namespace vestrel;

// Runs the window's events and idle work for rounds x 20 ms, so that the
// preview has turned a little and every view is painted.
void settle(MainDialog& dialog, int rounds) {
    for (int i = 0; i < rounds; ++i) {
        QApplication::processEvents();
        dialog.onIdle();
        QThread::msleep(20);
    }
}

// The tree item of an archive path (an entry's item has the entry's index + 1
// as its data).
TreeItem itemOf(const MainDialog& dialog, const std::string& path) {
    const std::int32_t entry = dialog.archives().findEntry(path);
    for (TreeItem i = 0; entry >= 0 && std::size_t(i) < dialog.archiveTree().size(); ++i)
        if (dialog.archiveTree().node(i).data == std::uint32_t(entry) + 1)
            return i;
    return kNoItem;
}

bool save(QWidget* widget, const QString& file) {
    if (!widget->grab().save(file)) {
        std::fprintf(stderr, "readme screenshots: cannot write %s\n", qPrintable(file));
        return false;
    }
    std::printf("%s\n", qPrintable(file));
    return true;
}

// The filtered tree: "*.dds" over the demo folder, the ship open in the
// preview, the window enlarged.
bool filteredTree(MainDialog& dialog, const QString& out) {
    dialog.window()->resize(dialog.window()->size() + QSize(260, 120));
    dialog.modelPanel().loadModelFromEntry(dialog.archives().findEntry("models/ship/hull.tri"));
    TreeFilter& filter = *dialog.treeFilter();
    filter.field()->setText("*.dds");
    for (int i = 0; i < 1000 && !filter.settled(); ++i) settle(dialog, 1);
    settle(dialog, 50);
    const bool saved = filter.settled() && save(dialog.window(), out + "/screenshot-filter.png");
    filter.field()->clear();
    settle(dialog, 5);
    return saved;
}

// The whole window on a game folder, the ship textured in the preview.
bool wholeWindow(MainDialog& dialog, const QString& out,
                 const QString& name = "screenshot-window.png") {
    dialog.modelPanel().loadModelFromEntry(dialog.archives().findEntry("models/ship/hull.tri"));
    const std::string texture = "models/ship/hull_d.dds";
    dialog.modelPanel().addTexture("hull_d.dds", dialog.archives().findEntry(texture), texture);
    dialog.modelPanel().applyTextures();
    settle(dialog, 50);
    return save(dialog.window(), out + "/" + name);
}

// The viewer: a texture fitted into it, a binary file as hex, a sound.
bool viewer(MainDialog& dialog, const QString& out) {
    const auto view = [&](const std::string& path) -> EntryViewer* {
        const TreeItem item = itemOf(dialog, path);
        if (item == kNoItem) {
            std::fprintf(stderr, "readme screenshots: the demo folder has no %s\n", path.c_str());
            return nullptr;
        }
        dialog.selectTreeItem(res::kTree, item);
        dialog.sendCommand(res::kCmdView);
        return dialog.viewer();
    };
    EntryViewer* texture = view("models/ship/hull_d.dds");
    if (!texture)
        return false;
    texture->resize(640, 520);
    texture->textureView().setActualSize(false);
    settle(dialog, 10);
    bool saved = save(texture, out + "/screenshot-texture-viewer.png");
    EntryViewer* hex = view("data/palette.bin");
    if (!hex)
        return false;
    settle(dialog, 10);
    saved = save(hex, out + "/screenshot-hex-view.png") && saved;
    EntryViewer* sound = view("sounds/waves.ogg");
    if (!sound)
        return false;
    sound->resize(640, 360);
    settle(dialog, 10);
    return save(sound, out + "/screenshot-sound-viewer.png") && saved;
}

// The hex view in the dark theme.
bool darkHexView(MainDialog& dialog, const QString& out) {
    const TreeItem item = itemOf(dialog, "data/palette.bin");
    if (item == kNoItem)
        return false;
    dialog.selectTreeItem(res::kTree, item);
    dialog.sendCommand(res::kCmdView);
    EntryViewer* hex = dialog.viewer();
    if (!hex)
        return false;
    settle(dialog, 10);
    return save(hex, out + "/screenshot-hex-view-dark.png");
}

// Find in files: a regular expression, ignoring case, over the demo folder;
// its matches in text and in bytes listed.
bool findInFiles(MainDialog& dialog, const QString& out) {
    dialog.sendCommand(res::kCmdFindInFiles);
    FindInFilesDialog* find = dialog.findInFiles();
    if (!find)
        return false;
    find->resize(560, 300);
    find->field()->setText("dds|load|demo");
    find->regexBox()->setChecked(true);
    find->ignoreCaseBox()->setChecked(true);
    emit find->field()->returnPressed();
    for (int i = 0; i < 1000 && find->running(); ++i) settle(dialog, 1);
    settle(dialog, 10);
    if (find->running() || find->list()->count() == 0) {
        std::fprintf(stderr, "readme screenshots: Find in files found nothing: %s\n",
                     find->countText().c_str());
        return false;
    }
    find->list()->setCurrentRow(0);
    settle(dialog, 5);
    return save(find, out + "/screenshot-find-in-files.png");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr,
                     "usage: vestrel_readme_screenshots DEMO_DIR OUT_DIR [polish-dark|scaled]\n");
        return 2;
    }
    const std::string set = argc == 4 ? argv[3] : "";
    QTemporaryDir config;  // the user's own settings are left alone
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication application(argc, argv);
    useProgramResources();
    appModule().init();
    const QString out = QString::fromLocal8Bit(argv[2]);
    bool ok = storeGameFolder(argv[1]).ok();
    if (set == "polish-dark") {
        setLanguage("pl");
        setColorScheme(ColorScheme::Dark);
    }
    {
        MainDialog dialog;
        ok = ok && dialog.create(res::kMainDialog);
        if (ok) {
            dialog.show();
            if (set == "polish-dark") {
                ok = wholeWindow(dialog, out, "screenshot-polish-dark.png") && ok;
                ok = darkHexView(dialog, out) && ok;
            } else if (set == "scaled") {
                ok = wholeWindow(dialog, out, "screenshot-window-200.png") && ok;
            } else {
                ok = filteredTree(dialog, out) && ok;
                ok = wholeWindow(dialog, out) && ok;
                ok = viewer(dialog, out) && ok;
                ok = findInFiles(dialog, out) && ok;
            }
            dialog.sendCommand(res::kCancel);
        }
    }
    appModule().term();
    return ok ? 0 : 1;
}
