// The archive tree's shortcut menu, several selected items, Unstuff of a
// selection, and folders opening on Enter (Cancel: OverwriteQuestionTest).
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QWidget>
#include <filesystem>

#include "ModelWindowFixture.h"

namespace vestrel {
namespace {

using namespace res;
using namespace vestrel::testing;
namespace fs = std::filesystem;

// Every test selects rows first and right-clicks afterwards, because the menu works on whatever
// the tree has selected at that moment. The prompts member stands in for the user: answers are
// queued in it, and the menus and messages shown are read back from it.
class TreeMenuTest : public ModelWindowFixture {
protected:
    // Paths are given without a closing slash here, although Copy path writes a folder with one.
    TreeItem folder(const std::string& path) { return dialog.archiveTree().folderItem(path); }
    // Right-click on the current selection and pick command (or nothing).
    std::vector<PopupMenuItem> rightClick(std::optional<int> command) {
        // The answer has to be queued before the message is sent, because the menu opens and is
        // answered inside sendMessage. An empty optional closes the menu without a choice.
        prompts.menuChoices.push_back(command);
        dialog.sendMessage({MessageKind::Notify, kTree, NotifyCode::ContextMenu});
        // The newest menu is the last one recorded. If none came up, an empty list goes back, so a
        // comparison fails plainly instead of reading the back of an empty vector.
        return prompts.menus.empty() ? std::vector<PopupMenuItem>{} : prompts.menus.back();
    }
    // Takes a path relative to the destination, with folders if needed, such as "ship/hull_d.dds".
    std::string out(const std::string& relative) {
        return destination.filePath(QString::fromStdString(relative)).toStdString();
    }
    // Each test runs on a fresh fixture, so this folder starts empty and is deleted when the test
    // ends.
    QTemporaryDir destination;
};

// Reduces a menu to what the tests compare: text and enabled state, in menu order. Entries with
// command 0 are dropped, so positions in the result count the real commands only.
std::vector<std::pair<std::string, bool>> shape(const std::vector<PopupMenuItem>& menu) {
    std::vector<std::pair<std::string, bool>> lines;
    for (const PopupMenuItem& item : menu)
        if (item.command != 0)
            lines.push_back({item.text, item.enabled});
    return lines;
}

TEST_F(TreeMenuTest, MenuFollowsTheSelectionAndOpenLoadsTheModel) {
    // The model is only selected here, not loaded, so the window's caption stays bare until Open
    // is picked.
    dialog.selectTreeItem(kTree, itemOf("models/ship/hull.tri"));
    auto menu = rightClick(std::nullopt);
    using Lines = std::vector<std::pair<std::string, bool>>;
    EXPECT_EQ(shape(menu), (Lines{{"Open", true},
                                  {"View\tF3", true},
                                  {"Add as texture", false},
                                  {"Extract to...", true},
                                  {"Export model as...", true},
                                  {"Replace with file...", true},
                                  {"Replace with image...", false},
                                  {"Import model into archive...", true},
                                  {"Revert to original", false},
                                  {"Edit in image editor...", false},
                                  {"Edit in text editor...", false},
                                  {"Stop editing", false},
                                  {"Copy path", true}}));
    EXPECT_EQ(dialog.caption(), "Vestrel");  // a menu closed without a choice does nothing

    // The selection from above still holds, so Open acts on hull.tri. It also leaves a model
    // loaded, which the texture check at the end depends on.
    rightClick(kCmdTreeOpen);
    EXPECT_EQ(dialog.caption(), "Vestrel - models/ship/hull.tri");

    // A folder: nothing to open, view or export; a texture once a model is loaded.
    dialog.selectTreeItem(kTree, folder("models"));
    // Only extracting and copying the path make sense for a folder, so the other eleven commands
    // are grey.
    EXPECT_EQ(shape(rightClick(std::nullopt)), (Lines{{"Open", false},
                                                      {"View\tF3", false},
                                                      {"Add as texture", false},
                                                      {"Extract to...", true},
                                                      {"Export model as...", false},
                                                      {"Replace with file...", false},
                                                      {"Replace with image...", false},
                                                      {"Import model into archive...", false},
                                                      {"Revert to original", false},
                                                      {"Edit in image editor...", false},
                                                      {"Edit in text editor...", false},
                                                      {"Stop editing", false},
                                                      {"Copy path", true}}));
    dialog.selectTreeItem(kTree, itemOf("models/ship/deck_d.dds"));
    // Position 2 is "Add as texture", counted from 0 without the dropped entries. The same command
    // was grey for the two selections before.
    EXPECT_TRUE(shape(rightClick(std::nullopt))[2].second);
}

TEST_F(TreeMenuTest, AddAsTextureAndCopyPathTakeEverySelectedItem) {
    // Loads the model first, since textures are added to the one that is open.
    activate("models/ship/hull.tri");
    // The items are passed out of tree order and with a folder between them, to show that neither
    // the order of selecting nor the folder disturbs the result.
    dialog.selectTreeItems(kTree, {itemOf("models/ship/hull_d.dds"), folder("models/ship"),
                                   itemOf("models/ship/deck_d.dds")});
    rightClick(kCmdAddAsTexture);
    // In the tree's order: deck_d.dds stands before hull_d.dds.
    EXPECT_EQ(listed(), (std::vector<std::string>{"deck_d.dds", "hull_d.dds"}));

    // The selection survives the first command. Here the folder does count: it comes first, with
    // its slash, and the lines are joined by newlines with none after the last.
    rightClick(kCmdCopyPath);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(),
              "models/ship/\nmodels/ship/deck_d.dds\nmodels/ship/hull_d.dds");
}

TEST_F(TreeMenuTest, ExportModelAsWritesTheSelectedModelAndKeepsTheOneShown) {
    // One model is shown and another is selected, so an export that took the loaded model would
    // write the wrong shape.
    activate("models/ship/hull.tri");
    dialog.selectTreeItem(kTree, itemOf("models/crate.tri"));
    QTemporaryDir target;
    std::string path = target.filePath("crate.obj").toStdString();
    // Queued ahead of the command, which asks for the file name while it runs.
    prompts.files.push_back(FileDialogResult{path, "crate.obj", 2});
    rightClick(kCmdExportEntry);

    // The result is an optional. The assertion after it ends the test if no file was written,
    // before the text is dereferenced.
    auto obj = readFile(path);
    ASSERT_TRUE(obj.has_value());
    EXPECT_NE(obj->find("v 1 1 0"), std::string::npos) << *obj;  // the crate's square
    EXPECT_EQ(prompts.shown.back().text, "Export to obj file complited!");
    // Exporting must not load the crate in place of the hull.
    EXPECT_EQ(dialog.caption(), "Vestrel - models/ship/hull.tri");
}

TEST_F(TreeMenuTest, UnstuffWritesEverySelectedItemInOneRun) {
    // A single file and a folder together, to cover both ways of placing files in one run.
    dialog.selectTreeItems(kTree, {itemOf("readme.txt"), folder("models/ship")});
    prompts.folders.push_back(destination.path().toStdString());
    rightClick(kCmdExtractTo);

    // The single file lands directly in the destination, while the folder keeps its own name but
    // loses "models/" above it. Positions 1 and 2 of kModelGame must stay the two textures.
    EXPECT_EQ(readFile(out("readme.txt")), "hello");
    EXPECT_EQ(readFile(out("ship/hull_d.dds")), kModelGame[1].second);
    EXPECT_EQ(readFile(out("ship/deck_d.dds")), kModelGame[2].second);
    // The crate lies in models, beside the ship folder and not in it, so it was not selected.
    EXPECT_FALSE(fs::exists(out("crate.tri")));
    // One readme and three files of the ship (the hull and two textures) make 4, reported in a
    // single message for the whole selection.
    EXPECT_EQ(prompts.shown.back().text, "Unstuffed done\n\n4 of 4 files written to " +
                                             destination.path().toStdString() + ".");
    EXPECT_EQ(prompts.shown.back().icon, MessageIcon::Information);
}

TEST_F(TreeMenuTest, EnterOpensAndClosesAFolderAndDoesNothingOnAFile) {
    dialog.show();
    QWidget* tree = dialog.control(kTree);
    // The window must be active and the tree focused, or the key would not be handled as one
    // pressed in the tree.
    ASSERT_TRUE(activateWithFocus(dialog.window(), tree));
    ASSERT_EQ(dialog.focusedControl(), kTree);
    // Sends Return through the dialog's own key handling, not straight to the tree. The key must
    // be reported as handled each time, even on a file where nothing visible follows.
    auto enter = [&] {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        EXPECT_TRUE(dialog.isDialogMessage({tree, &key}));
    };
    TreeItem models = folder("models");
    dialog.selectTreeItem(kTree, models);
    enter();
    EXPECT_TRUE(dialog.isTreeItemExpanded(kTree, models));
    enter();
    EXPECT_FALSE(dialog.isTreeItemExpanded(kTree, models));
    dialog.selectTreeItem(kTree, itemOf("models/crate.tri"));
    enter();
    // The bare caption shows that no model was loaded, and the empty list that no message came up.
    EXPECT_EQ(dialog.caption(), "Vestrel");
    EXPECT_TRUE(prompts.shown.empty());

    // Ctrl+A selects every row the tree shows.
    QKeyEvent all(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
    // This key goes straight to the tree widget, as selecting all is the tree's own doing.
    QApplication::sendEvent(tree, &all);
    // Compared with the visible row count and not a fixed number, because the rows depend on which
    // folders are open.
    EXPECT_EQ(dialog.treeSelectedItems(kTree).size(), std::size_t(dialog.treeVisibleRows(kTree)));

    // The program selecting an item selects it alone, again and again, even
    // right after a Ctrl key (once it toggled the item off).
    for (int twice = 0; twice < 2; ++twice) {
        // The first pass starts with every row selected and must drop the others. The second
        // selects an item that is already selected, which must stay on.
        dialog.selectTreeItem(kTree, itemOf("models/crate.tri"));
        EXPECT_EQ(dialog.treeSelectedItems(kTree),
                  std::vector<TreeItem>{itemOf("models/crate.tri")});
    }
}

}  // namespace
}  // namespace vestrel
