#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>

#include "ModelWindowFixture.h"
#include "app/StatusLine.h"

namespace vestrel {
namespace {

using namespace res;
using namespace vestrel::testing;

class MenusAndStatusTest : public ModelWindowFixture {
protected:
    StatusLine& status() { return *dialog.statusLine(); }
};

TEST_F(MenusAndStatusTest, MenuItemsShowTheirKeysAndKeepTheirTexts) {
    const std::pair<int, const char*> keys[] = {
        {kCmdOpenModel, "Ctrl+O"}, {kCmdExportModel, "Ctrl+E"}, {kCmdUnstuff, "Ctrl+U"},
        {kCmdWireframe, "Ctrl+W"}, {kCmdAbout, "F1"},           {kCmdExit, "Ctrl+Q"},
    };
    for (auto [id, key] : keys) {
        ASSERT_NE(dialog.menuAction(id), nullptr) << id;
        EXPECT_EQ(dialog.menuAction(id)->shortcut().toString().toStdString(), key) << id;
    }
    EXPECT_EQ(dialog.menuItemText(kCmdExit), "E&xit");

    std::vector<std::string> view;
    for (QMenu* menu : dialog.window()->findChild<QMenuBar*>()->findChildren<QMenu*>())
        if (menu->title() == "&View")
            for (QAction* a : menu->actions())
                view.push_back(a->text().toStdString() + " " +
                               a->shortcut().toString().toStdString());
    EXPECT_EQ(view, (std::vector<std::string>{"&Filter tree Ctrl+F", "&Reset view Ctrl+R",
                                              "&Changes against the original "}));
}

TEST_F(MenusAndStatusTest, ExitKeyClosesWithTheExitCommand) {
    dialog.menuAction(kCmdExit)->trigger();  // what Ctrl+Q does
    QApplication::processEvents();
    EXPECT_FALSE(dialog.isWindow());
}

TEST_F(MenusAndStatusTest, ResetViewKeepsTheModel) {
    activate("models/crate.tri");
    dialog.renderer.wheel(120);
    dialog.renderer.doubleClick();
    dialog.sendCommand(kCmdResetView);
    EXPECT_EQ(dialog.renderer.zoom(), 1.0f);
    EXPECT_TRUE(dialog.renderer.autoRotate());
    EXPECT_TRUE(dialog.modelLoaded);
}

TEST_F(MenusAndStatusTest, StatusBarShowsFolderSelectionAndLastOutcome) {
    EXPECT_EQ(status().folderText(), "1 archive, 6 entries");
    EXPECT_FALSE(status().hintShown());
    dialog.selectTreeItem(kTree, itemOf("readme.txt"));
    EXPECT_EQ(status().selectionText(), "data.stuff: readme.txt, 5 bytes");

    QTemporaryDir out;
    prompts.folders.push_back(out.path().toStdString());
    dialog.sendCommand(kCmdUnstuff);
    EXPECT_EQ(status().outcomeText(), "Unstuffed 1 file to " + out.path().toStdString());
    activate("models/crate.tri");
    EXPECT_EQ(status().outcomeText(), "Opened models/crate.tri");

    QTemporaryDir empty;
    prompts.folders.push_back(empty.path().toStdString());
    dialog.sendCommand(kCmdSetFolder);
    EXPECT_EQ(status().folderText(), "0 archives, 0 entries");
    EXPECT_TRUE(status().hintShown());
}

TEST(GroupDigits, ThousandsSeparated) {
    EXPECT_EQ(groupDigits(0), "0");
    EXPECT_EQ(groupDigits(999), "999");
    EXPECT_EQ(groupDigits(1240), "1,240");
    EXPECT_EQ(groupDigits(1234567), "1,234,567");
}

}  // namespace
}  // namespace vestrel
