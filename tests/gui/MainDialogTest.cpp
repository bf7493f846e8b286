/*
 * Drives the main dialog by commands and messages and checks its controls, its archive tree and
 * the folder it stores. Most tests queue a folder in the scripted prompts, send the Set folder
 * command, which takes that answer, and then read the tree through its Qt model. The stored
 * settings outlive a dialog, so a second dialog in the same test stands for the next start of the
 * program. The fixture forgets the stored folder first, which lets each test begin with an empty
 * tree.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTreeView>
#include <filesystem>

#include "WindowTestSupport.h"
#include "app/GameFolder.h"
#include "app/MainDialog.h"
#include "resources/ResourceIds.h"
#include "support/NameSamples.h"

namespace vestrel {
namespace {

using namespace res;
using namespace vestrel::testing;

// Holds two game folders with different archives, so that a test can tell one folder's tree from
// the other's. The prompt handler points into the fixture and is taken back in TearDown before the
// fixture goes.
class MainDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        forgetStoredFolder();
        setPromptHandler(&prompts);
        // The first two names differ in case and in separator but must land in one folder,
        // models/ship. The sizes are picked for the tree's texts: 2048 bytes give 2.00KB, 1536
        // give 1.50KB, and the 5 bytes of the readme round down to 0.00KB.
        writeArchive(game.filePath("models.stuff").toStdString(),
                     {{"Models\\Ship\\hull.tri", std::string(2048, 't')},
                      {"models/ship/hull.dds", std::string(1536, 'd')},
                      {"readme.txt", "hello"}});
        writeArchive(other.filePath("other.stuff").toStdString(), {{"x/y/z.ogg", "ogg"}});
    }
    void TearDown() override { setPromptHandler(nullptr); }

    // The texts of the tree's top-level rows, as the view shows them.
    static std::vector<std::string> topLevelTexts(MainDialog& dialog) {
        // The cast is unchecked: it relies on the tree control being a QTreeView, as the other
        // tests here do.
        auto* view = static_cast<QTreeView*>(dialog.control(kTree));
        std::vector<std::string> texts;
        for (int row = 0; row < view->model()->rowCount(); ++row)
            texts.push_back(view->model()->index(row, 0).data().toString().toStdString());
        return texts;
    }

    ScriptedPrompts prompts;
    QTemporaryDir game, other;
};

TEST_F(MainDialogTest, StartsWithoutModelAndWithEmptyTree) {
    MainDialog dialog;
    ASSERT_TRUE(dialog.create(kMainDialog));

    EXPECT_EQ(dialog.caption(), "Vestrel");
    EXPECT_FALSE(dialog.isMenuItemEnabled(kCmdExportModel));
    EXPECT_EQ(dialog.menuItemText(kCmdExportModel), "&Export model...");
    for (int id : {kCmdSetFolder, kCmdOpenModel, kCmdUnstuff, kCmdWireframe, kCmdExit, kCmdAbout})
        EXPECT_TRUE(dialog.isMenuItemEnabled(id)) << id;
    // These controls act on a loaded model, and none is loaded yet, so they start greyed while the
    // tree and the preview stay usable.
    for (int id : {kScaleTrackbar, kLightTrackbar, kScaleEdit, kTextureEdit, kTextureList,
                   kAddButton, kBrowseButton, kRemoveButton, kTextureSpin})
        EXPECT_FALSE(dialog.isEnabled(id)) << id;
    EXPECT_TRUE(dialog.isEnabled(kTree));
    EXPECT_TRUE(dialog.isEnabled(kPreview));

    struct Field {
        int id;
        const char* text;
    };
    for (Field f : {Field{kScaleEdit, "1.0"},
                    {kVersionLabel, "0.0"},
                    {kVertexCountLabel, "0"},
                    {kVertexSizeLabel, "0"},
                    {kSurfaceCountLabel, "0"},
                    {kSurfaceTypeLabel, "0"},
                    {kBoxMinLabel, "{0.0; 0.0; 0.0}"},
                    {kBoxMaxLabel, "{0.0; 0.0; 0.0}"},
                    {kFpsLabel, "0.0"},
                    {kAddButton, "Add"},
                    {kRemoveButton, "Remove"}})
        EXPECT_EQ(dialog.text(f.id), f.text) << f.id;

    // The scale starts at its top position, 19 of 0 to 19, which stands for the full scale of 1.0
    // shown in the edit field.
    EXPECT_EQ(dialog.pos(kScaleTrackbar), 19);
    EXPECT_EQ(dialog.range(kScaleTrackbar), std::make_pair(0, 19));
    EXPECT_EQ(dialog.pageSize(kScaleTrackbar), 5);
    EXPECT_EQ(dialog.pos(kLightTrackbar), 100);
    EXPECT_EQ(dialog.range(kLightTrackbar), std::make_pair(0, 360));
    // The trackbar counts degrees and the renderer takes radians: 100 * pi / 180 = 1.7453293.
    EXPECT_FLOAT_EQ(dialog.renderer().lightAngle(), 1.7453293f);
    EXPECT_EQ(dialog.pos(kTextureSpin), 1);
    EXPECT_EQ(dialog.treeVisibleRows(kTree), 0);
    EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(MainDialogTest, ScaleTrackbarShowsTheScaleItGives) {
    MainDialog dialog;
    ASSERT_TRUE(dialog.create(kMainDialog));
    struct Case {
        int position;
        const char* text;
    };
    // Each step is worth 0.05 and position 0 is the first step, so the scale is (position + 1) *
    // 0.05: 19 gives 1.00, 0 gives 0.05 and 9 gives 0.50. The scale can therefore not reach zero.
    // Scrolling writes two decimals, while the text at start is "1.0".
    for (Case c : {Case{19, "1.00"}, {0, "0.05"}, {9, "0.50"}}) {
        dialog.setPos(kScaleTrackbar, c.position);
        // The scroll message is sent by hand, as the trackbar would send it when the user drags
        // it.
        dialog.sendMessage({MessageKind::Scroll, kScaleTrackbar});
        EXPECT_EQ(dialog.text(kScaleEdit), c.text);
    }
    EXPECT_EQ(dialog.pos(kLightTrackbar), 100);  // the scale leaves the light alone
}

TEST_F(MainDialogTest, SetFolderFillsTheTreeAndIsRememberedAtTheNextStart) {
    {
        MainDialog dialog;
        ASSERT_TRUE(dialog.create(kMainDialog));
        // The answer has to be queued before the command, which asks for the folder while it runs.
        prompts.folders.push_back(game.path().toStdString());
        dialog.sendCommand(kCmdSetFolder);
        // Stops the test here if nothing was asked, since the next line reads the first prompt.
        ASSERT_EQ(prompts.folderPrompts.size(), 1u);
        EXPECT_EQ(prompts.folderPrompts[0], "Path to KOR's folder:");
        EXPECT_EQ(topLevelTexts(dialog),
                  (std::vector<std::string>{"models", "readme.txt - 0.00KB"}));
    }
    // Read after the first dialog is gone, so the folder must have been stored and not just held
    // by the window.
    EXPECT_EQ(readGameFolder(), game.path().toStdString());

    MainDialog next;
    ASSERT_TRUE(next.create(kMainDialog));
    EXPECT_EQ(topLevelTexts(next), (std::vector<std::string>{"models", "readme.txt - 0.00KB"}));
    // Three entries lie behind two top-level rows, because both hull files sit under models.
    EXPECT_EQ(next.archives().entries().size(), 3u);
    EXPECT_EQ(prompts.folderPrompts.size(), 1u);  // nothing asked at start
}

// File > Exit hides the window and leaves it for the loop to delete; when no
// loop runs again before the dialog goes (the program's last pass, or a test
// that goes on to another window), the window must go with the dialog: its
// tree view would otherwise lay out, on its next timer, a tree that is gone.
TEST_F(MainDialogTest, AClosedWindowGoesWithItsDialog) {
    // A QPointer turns null when its object is deleted, so it can be asked about the window after
    // the dialog has gone.
    QPointer<QWidget> window;
    {
        MainDialog dialog;
        ASSERT_TRUE(dialog.create(kMainDialog));
        prompts.folders.push_back(game.path().toStdString());
        dialog.sendCommand(kCmdSetFolder);
        dialog.show();
        window = dialog.window();
        static_cast<QTreeView*>(dialog.control(kTree))->expandAll();  // a layout pending
        dialog.sendCommand(kCmdExit);
        // The window must be hidden but still there at this point; otherwise the null check below
        // would prove nothing about the dialog's destructor.
        ASSERT_FALSE(window->isVisible());
    }
    EXPECT_TRUE(window.isNull());
    // Gives a timer that outlived the dialog its chance to fire, so that a leftover layout would
    // fail here and not in a later test.
    QApplication::processEvents();
}

// A settings file that cannot be written (here a folder stands where it
// would be; permissions do not stop the root user the tests may run as):
// the tree shows the chosen folder and the user is told it was not saved.
TEST_F(MainDialogTest, SetFolderSaysWhenTheFolderCannotBeSaved) {
    const QString file =
        QSettings(QSettings::NativeFormat, QSettings::UserScope, "Vestrel", "Vestrel").fileName();
    // A file left by earlier settings would make create_directories fail, so it is removed first.
    // Removing a file that does not exist is no error.
    std::filesystem::remove(file.toStdString());
    std::filesystem::create_directories(file.toStdString());
    MainDialog dialog;
    ASSERT_TRUE(dialog.create(kMainDialog));
    prompts.folders.push_back(game.path().toStdString());
    dialog.sendCommand(kCmdSetFolder);
    // The folder is taken away before the checks, because a failing ASSERT leaves the test at once
    // and later tests need a writable settings file.
    std::filesystem::remove_all(file.toStdString());

    EXPECT_EQ(topLevelTexts(dialog), (std::vector<std::string>{"models", "readme.txt - 0.00KB"}));
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].text,
              "The game folder could not be saved: " + file.toStdString() + " cannot be written");
    EXPECT_EQ(prompts.shown[0].icon, MessageIcon::Warning);
}

TEST_F(MainDialogTest, CancelledSetFolderKeepsFolderAndTree) {
    MainDialog dialog;
    ASSERT_TRUE(dialog.create(kMainDialog));
    prompts.folders.push_back(game.path().toStdString());
    dialog.sendCommand(kCmdSetFolder);
    // An empty optional is the scripted form of pressing Cancel. The first folder is set
    // beforehand so that there is something to keep.
    prompts.folders.push_back(std::nullopt);
    dialog.sendCommand(kCmdSetFolder);

    EXPECT_EQ(readGameFolder(), game.path().toStdString());
    EXPECT_EQ(topLevelTexts(dialog), (std::vector<std::string>{"models", "readme.txt - 0.00KB"}));
    EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(MainDialogTest, AnotherFolderReplacesTheTreeCollapsed) {
    MainDialog dialog;
    ASSERT_TRUE(dialog.create(kMainDialog));
    prompts.folders.push_back(game.path().toStdString());
    dialog.sendCommand(kCmdSetFolder);
    prompts.folders.push_back(other.path().toStdString());
    dialog.sendCommand(kCmdSetFolder);

    EXPECT_EQ(topLevelTexts(dialog), std::vector<std::string>{"x"});
    // One visible row means that x is closed: its subfolder y would add a second. The selection
    // must not carry over either, as its item belonged to the old tree.
    EXPECT_EQ(dialog.treeVisibleRows(kTree), 1);
    EXPECT_EQ(dialog.treeSelection(kTree), kNoItem);
}

TEST_F(MainDialogTest, TreeShowsTheCoreTreesTextsPicturesAndData) {
    MainDialog dialog;
    ASSERT_TRUE(dialog.create(kMainDialog));
    prompts.folders.push_back(game.path().toStdString());
    dialog.sendCommand(kCmdSetFolder);

    auto* view = static_cast<QTreeView*>(dialog.control(kTree));
    QAbstractItemModel* model = view->model();
    QModelIndex models = model->index(0, 0);
    QModelIndex ship = model->index(0, 0, models);
    // The row count is an ASSERT because the lines below index both children.
    ASSERT_EQ(model->rowCount(ship), 2);
    EXPECT_EQ(ship.data().toString(), "ship");
    // The rows are sorted by name, so hull.dds comes first although hull.tri was written first.
    // The row number is thus no guide to the entry number, which has to come from the item's data.
    EXPECT_EQ(model->index(0, 0, ship).data().toString(), "hull.dds - 1.50KB");
    EXPECT_EQ(model->index(1, 0, ship).data().toString(), "hull.tri - 2.00KB");
    EXPECT_EQ(model->index(1, 0, ship).data(Qt::UserRole).toUInt(), 1u);  // entry 0, plus one
    // A folder has no entry and carries 0; this is why entry numbers are stored one higher, or
    // entry 0 would look like a folder.
    EXPECT_EQ(ship.data(Qt::UserRole).toUInt(), 0u);
    EXPECT_FALSE(ship.data(Qt::DecorationRole).isNull());
    EXPECT_EQ(model->parent(model->index(1, 0, ship)), ship);
}

// Archive names are Windows-1250 bytes unless the "Names" setting names
// another code page; the tree shows them decoded, never byte by byte.
TEST_F(MainDialogTest, TreeShowsNamesDecodedInTheChosenCodePage) {
    QTemporaryDir polish;
    const std::string file = "\xb3\xb9ka.txt";  // "łąka.txt" in Windows-1250
    writeArchive(polish.filePath("a.stuff").toStdString(), {{test::kLodzBytes + "\\" + file, "x"}});
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, "Vestrel", "Vestrel");
    // A missing setting and an unknown name both fall back to the default page. The third case
    // reads the same bytes differently: 0xB3 and 0xB9 are letters in Windows-1250 but superscript
    // digits in Windows-1252.
    struct Case {
        const char* setting;  // nullptr: none stored
        CodePage page;
    } cases[] = {
        {nullptr, kDefaultCodePage},
        {"klingon", kDefaultCodePage},
        {"windows-1252", CodePage::Windows1252},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting ? c.setting : "none");
        if (c.setting)
            settings.setValue("Names", c.setting);
        else
            settings.remove("Names");
        // Writes the setting out before the dialog is made. A new dialog is built for each case,
        // so the choice is picked up as at a fresh start.
        settings.sync();
        MainDialog dialog;
        ASSERT_TRUE(dialog.create(kMainDialog));
        prompts.folders.push_back(polish.path().toStdString());
        dialog.sendCommand(kCmdSetFolder);
        QAbstractItemModel* model = static_cast<QTreeView*>(dialog.control(kTree))->model();
        QModelIndex folder = model->index(0, 0);
        EXPECT_EQ(folder.data().toString(),
                  QString::fromStdString(decodeName(test::kLodzBytes, c.page)));
        EXPECT_EQ(model->index(0, 0, folder).data().toString(),
                  QString::fromStdString(decodeName(file, c.page) + " - 0.00KB"));
    }
    // The setting is stored outside the fixture and would change how later tests decode names.
    settings.remove("Names");
}

// A double-click opens and closes a folder; Space on it does nothing.
TEST_F(MainDialogTest, DoubleClickTogglesAFolderAndSpaceDoesNot) {
    MainDialog dialog;
    ASSERT_TRUE(dialog.create(kMainDialog));
    prompts.folders.push_back(game.path().toStdString());
    dialog.sendCommand(kCmdSetFolder);
    // The folder is looked up in lower case, although the archive's first name spells it "Models".
    TreeItem models = dialog.archiveTree().folderItems().at("models");
    dialog.selectTreeItem(kTree, models);

    // The message carries no item, so the dialog acts on the selected one, which is why models is
    // selected first. The result is 1 when the double-click was handled and 0 for Space (0x20),
    // which leaves the folder as it was.
    EXPECT_EQ(dialog.sendMessage({MessageKind::Notify, kTree, NotifyCode::DoubleClick}), 1);
    EXPECT_TRUE(dialog.isTreeItemExpanded(kTree, models));
    EXPECT_EQ(dialog.sendMessage({MessageKind::Notify, kTree, NotifyCode::KeyDown, 0x20}), 0);
    EXPECT_TRUE(dialog.isTreeItemExpanded(kTree, models));
    dialog.sendMessage({MessageKind::Notify, kTree, NotifyCode::DoubleClick});
    EXPECT_FALSE(dialog.isTreeItemExpanded(kTree, models));
    EXPECT_TRUE(prompts.shown.empty());
}

}  // namespace
}  // namespace vestrel
