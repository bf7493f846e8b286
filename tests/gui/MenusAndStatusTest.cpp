/*
 * Checks the menus, the help pages and the status bar of the main window, using a fixture that
 * supplies the dialog, its scripted prompts and a small game folder. Some tests send commands
 * directly and read the result at once. Others click the real menu bar, where the command arrives
 * later through the event queue, so they wait for its effect before checking it. One test builds
 * the files of an interrupted archive change by hand and lets Set folder repair them.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <algorithm>
#include <filesystem>

#include "ModalSteps.h"
#include "ModelWindowFixture.h"
#include "app/HelpPages.h"
#include "app/StatusLine.h"

namespace vestrel {
namespace {

using namespace res;
using namespace vestrel::testing;

class MenusAndStatusTest : public ModelWindowFixture {
protected:
    // The status line is dereferenced without a check, so the dialog must have been created before
    // this is called.
    StatusLine& status() { return *dialog.statusLine(); }
};

TEST_F(MenusAndStatusTest, MenuItemsShowTheirKeysAndKeepTheirTexts) {
    const std::pair<int, const char*> keys[] = {
        {kCmdOpenModel, "Ctrl+O"}, {kCmdExportModel, "Ctrl+E"}, {kCmdUnstuff, "Ctrl+U"},
        {kCmdWireframe, "Ctrl+W"}, {kCmdAbout, "F1"},           {kCmdExit, "Ctrl+Q"},
    };
    for (auto [id, key] : keys) {
        // Checked before the shortcut is read, so that a missing item is reported by its id
        // instead of crashing the test.
        ASSERT_NE(dialog.menuAction(id), nullptr) << id;
        EXPECT_EQ(dialog.menuAction(id)->shortcut().toString().toStdString(), key) << id;
    }
    EXPECT_EQ(dialog.menuItemText(kCmdExit), "E&xit");

    // Text and shortcut are joined with a space, so an item without a shortcut ends in that space,
    // as the last expected entry does.
    std::vector<std::string> view;
    for (QMenu* menu : dialog.window()->findChild<QMenuBar*>()->findChildren<QMenu*>())
        if (menu->title() == "&View")
            for (QAction* a : menu->actions())
                view.push_back(a->text().toStdString() + " " +
                               a->shortcut().toString().toStdString());
    EXPECT_EQ(view, (std::vector<std::string>{"&Filter tree Ctrl+F", "&Reset view Ctrl+R",
                                              "&Changes against the original "}));
}

// The items made in code answer to their commands as the template's do,
// in the menus the user sees: greyed and checked there, found by command.
TEST_F(MenusAndStatusTest, ItemsMadeInCodeAnswerToTheirCommandsLikeTheTemplatesItems) {
    QMenuBar* bar = dialog.menuBar();
    ASSERT_NE(bar, nullptr);
    std::vector<std::string> popups;
    for (QAction* a : bar->actions()) popups.push_back(a->text().toStdString());
    EXPECT_EQ(popups, (std::vector<std::string>{"&File", "&Edit", "&View", "&Help"}));
    std::vector<std::string> file;
    // The popup is found through a command known to be in it, and separators are written as "-" so
    // that the grouping is compared along with the order.
    for (QAction* a : dialog.menuPopupOf(kCmdExit)->actions())
        file.push_back(a->isSeparator() ? "-" : a->text().toStdString());
    EXPECT_EQ(file,
              (std::vector<std::string>{"Set folder...", "&Open tri-model...", "&Export model...",
                                        "&Unstuff...", "&Wire On/Off", "-", "Recent &models",
                                        "Recent game &folders", "-", "E&xit"}));

    const struct {
        int command;
        const char* popup;
        const char* text;
    } items[] = {
        {kCmdFindInFiles, "&Edit", "Find in files..."},
        {kCmdFilter, "&View", "&Filter tree"},
        {kCmdChangesView, "&View", "&Changes against the original"},
        {kCmdUnstuff, "&File", "&Unstuff..."},
    };
    for (const auto& item : items) {
        SCOPED_TRACE(item.text);
        QMenu* popup = dialog.menuPopupOf(item.command);
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->title().toStdString(), item.popup);
        EXPECT_EQ(dialog.menuItemText(item.command), item.text);
        // The item is looked up by its visible text and must be the same object that the command
        // gives. Greying it by command then has to show on the very item the user sees, which a
        // second, hidden action would not reveal.
        QAction* shown = nullptr;
        for (QAction* a : popup->actions())
            if (a->text() == item.text)
                shown = a;
        ASSERT_EQ(shown, dialog.menuAction(item.command));
        dialog.enableMenuItem(item.command, false);
        EXPECT_FALSE(shown->isEnabled());
        EXPECT_FALSE(dialog.isMenuItemEnabled(item.command));
        // Enabled again so that the next round and the checks after the loop start from the usual
        // state.
        dialog.enableMenuItem(item.command, true);
    }
    dialog.checkMenuItem(kCmdChangesView, true);
    EXPECT_TRUE(dialog.menuAction(kCmdChangesView)->isChecked());
}

// Catches what the program asks the desktop to open.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    std::vector<QUrl> urls;
public slots:
    // QDesktopServices calls this by its name, "open", so it has to stay a slot with a single QUrl
    // argument.
    void open(const QUrl& url) { urls.push_back(url); }
};

// Help's two pages, chosen on the menu bar: the keys in a box, the user
// guide handed to the desktop as the manual's file.
TEST_F(MenusAndStatusTest, HelpShowsTheKeysAndOpensTheUserGuide) {
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.window()));
    const auto [bar, help] = menuBarMenu(dialog.window(), "&Help");
    ASSERT_NE(help, nullptr);
    // A lambda cannot portably capture the names of a structured binding in C++17, so bar and help
    // are copied into captures of their own.
    auto clickHelp = [&, bar = bar, help = help](const QString& item) {
        // The choice is set up before the click, so it is waiting when the menu opens, and it
        // stays in scope during the wait that follows.
        ModalSteps taken({ModalSteps::choose(item)});
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(help).center());
        QTest::qWait(50);
    };
    // The box the program builds comes through the prompts: its title kept,
    // its Close pressed.
    prompts.dialogButtons.push_back("Close");
    clickHelp("&Keyboard shortcuts");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !prompts.dialogs.empty(); }, 2000));
    EXPECT_EQ(prompts.dialogs.back(), "Keyboard shortcuts");
    // The keys are read from the list itself, not from the box, of which only the title is checked
    // above.
    std::vector<std::string> keys;
    for (const auto& [key, what] : keyboardShortcuts()) keys.push_back(key);
    EXPECT_NE(std::find(keys.begin(), keys.end(), "Ctrl+Shift+F"), keys.end());
    EXPECT_NE(std::find(keys.begin(), keys.end(), "Ctrl+Q"), keys.end());

    OpenedUrls opened;
    // From here on file URLs go to opened instead of starting a program on the desktop. The
    // handler is taken back once the URL has arrived.
    QDesktopServices::setUrlHandler("file", &opened, "open");
    clickHelp("&User guide");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.urls.empty(); }, 2000));
    QDesktopServices::unsetUrlHandler("file");
    const QString guide = opened.urls.front().toLocalFile();
    EXPECT_TRUE(guide.endsWith("/user-guide.md")) << guide.toStdString();
    EXPECT_TRUE(QFileInfo(guide).isFile());
}

TEST_F(MenusAndStatusTest, ExitKeyClosesWithTheExitCommand) {
    dialog.menuAction(kCmdExit)->trigger();  // what Ctrl+Q does
    // Lets anything the trigger put in the event queue run before the window is checked.
    QApplication::processEvents();
    EXPECT_FALSE(dialog.isWindow());
}

TEST_F(MenusAndStatusTest, ResetViewKeepsTheModel) {
    activate("models/crate.tri");
    // The wheel and the double-click come first so that the reset has a changed view to put back;
    // on a fresh one the checks would pass without it.
    dialog.renderer().wheel(120);
    dialog.renderer().doubleClick();
    dialog.sendCommand(kCmdResetView);
    EXPECT_EQ(dialog.renderer().zoom(), 1.0f);
    EXPECT_TRUE(dialog.renderer().autoRotate());
    EXPECT_TRUE(dialog.modelLoaded());
}

TEST_F(MenusAndStatusTest, StatusBarShowsFolderSelectionAndLastOutcome) {
    EXPECT_EQ(status().folderText(), "1 archive, 6 entries");
    EXPECT_FALSE(status().hintShown());
    // Selecting is enough to fill the middle text; nothing is opened or unpacked for it.
    dialog.selectTreeItem(kTree, itemOf("readme.txt"));
    EXPECT_EQ(status().selectionText(), "data.stuff: readme.txt, 5 bytes");

    QTemporaryDir out;
    prompts.folders.push_back(out.path().toStdString());
    // Unstuff works on the selection made above, hence one file, and takes the queued folder as
    // its target.
    dialog.sendCommand(kCmdUnstuff);
    EXPECT_EQ(status().outcomeText(), "Unstuffed 1 file to " + out.path().toStdString());
    activate("models/crate.tri");
    EXPECT_EQ(status().outcomeText(), "Opened models/crate.tri");

    QTemporaryDir empty;
    prompts.folders.push_back(empty.path().toStdString());
    dialog.sendCommand(kCmdSetFolder);
    EXPECT_EQ(status().folderText(), "0 archives, 0 entries");
    EXPECT_TRUE(status().hintShown());
    // The empty tree says why it is empty.
    const std::string said = "No .stuff archives in " + empty.path().toStdString() +
                             ".\nChoose the folder that holds\nthe game's .stuff archives.";
    EXPECT_EQ(status().hintText(), said);
    bool shown = false;
    // isVisibleTo asks whether the label would show if the window did, so the check does not need
    // the window on screen. The text is compared too, since the tree may have other labels.
    for (auto* label : dialog.control(kTree)->findChildren<QLabel*>())
        shown |= label->isVisibleTo(dialog.window()) && label->text().toStdString() == said;
    EXPECT_TRUE(shown);
}

// A change of two archives killed after its first rename left its journal:
// File > Set folder... on that folder puts the archive back before the tree
// shows it, and the status bar says so.
TEST_F(MenusAndStatusTest, SettingAFolderUndoesAChangeAKillLeftHalfDone) {
    QTemporaryDir other;
    const std::string folder = other.path().toStdString();
    writeArchive(folder + "/a.stuff", {{"a.txt", "old a"}});
    writeArchive(folder + "/b.stuff", {{"b.txt", "old b"}});
    std::string journal = "{\"vestrel-change\": 1, \"archives\": [";
    for (const char* name : {"a.stuff", "b.stuff"}) {
        const std::string archive = folder + "/" + name;
        // The hard link gives the old content a second name. A rename over the archive then
        // replaces just that name, and the old bytes stay reachable as .vestrel-undo.
        std::filesystem::create_hard_link(archive, archive + ".vestrel-undo");
        writeArchive(archive + ".vestrel-tmp-abcdef", {{"new.txt", "new"}});
        // Builds one JSON object per archive with its target, its new file and its undo file. The
        // comma goes before every archive but a.stuff, which comes first.
        journal += std::string(name[0] == 'a' ? "" : ",") + "{\"archive\": \"" + archive +
                   "\", \"target\": \"" + archive + "\", \"new\": \"" + archive +
                   ".vestrel-tmp-abcdef\", \"undo\": \"" + archive + ".vestrel-undo\"}";
    }
    // Only the first of the two renames is done: a.stuff now holds the new content, while b.stuff
    // is still old and its new file lies beside it.
    std::filesystem::rename(folder + "/a.stuff.vestrel-tmp-abcdef", folder + "/a.stuff");
    test::writeFile(folder + "/vestrel-change.journal-x1y2z3", test::bytesOf(journal + "]}"));

    dialog.window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.window()));
    prompts.folders.push_back(folder);
    const auto [bar, file] = menuBarMenu(dialog.window(), "&File");
    ASSERT_NE(file, nullptr);
    {
        ModalSteps taken({ModalSteps::choose("Set folder...")});
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(file).center());
        QTest::qWait(50);
    }
    // The command arrives through the window's queue: on a loaded machine
    // later than the click.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return status().folderText() != "1 archive, 6 entries"; }, 5000));
    // The temporary and undo files must not be counted as archives, and each restored archive has
    // one entry again.
    EXPECT_EQ(status().folderText(), "2 archives, 2 entries");
    EXPECT_EQ(status().outcomeText(),
              "undid the interrupted change of a.stuff, b.stuff (vestrel-change.journal-x1y2z3): "
              "the archives are as they were before it");
    EXPECT_FALSE(std::filesystem::exists(folder + "/vestrel-change.journal-x1y2z3"));
    // The whole file is compared byte by byte, so a.stuff must be the old archive itself and not
    // one rebuilt with similar entries.
    EXPECT_EQ(test::readFile(folder + "/a.stuff"),
              test::stuffBytes({{"a.txt", test::bytesOf("old a")}}));
}

// Covers both sides of the first comma, 999 and 1,240, and a number that needs two. Groups are
// counted from the right, so 1234567 starts with a single digit.
TEST(GroupDigits, ThousandsSeparated) {
    EXPECT_EQ(groupDigits(0), "0");
    EXPECT_EQ(groupDigits(999), "999");
    EXPECT_EQ(groupDigits(1240), "1,240");
    EXPECT_EQ(groupDigits(1234567), "1,234,567");
}

}  // namespace
}  // namespace vestrel

#include "MenusAndStatusTest.moc"
