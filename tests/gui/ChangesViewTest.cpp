// View > "Changes against the original" and the tree's "Revert to original",
// driven as a person does: the menu bar clicked, a right-click on the row,
// the menu and the question box's buttons.
#include <gtest/gtest.h>

#include <QMenuBar>
#include <QTest>
#include <QTreeView>
#include <algorithm>
#include <filesystem>

#include "ModalSteps.h"
#include "ModelWindowFixture.h"
#include "TreeRows.h"
#include "app/Controls.h"
#include "app/StatusLine.h"
#include "app/TreeModel.h"
#include "archive/ui/ChangeMarks.h"
#include "archive/ui/TreeViewState.h"

namespace vestrel {
namespace {

using namespace res;
using namespace vestrel::testing;

// The game as shipped, and as a mod left it: deck_d.dds replaced (longer),
// new_d.dds added.
ArchiveFiles moddedGame() {
    ArchiveFiles files = kModelGame;
    for (auto& [path, bytes] : files)
        if (path == "models/ship/deck_d.dds")
            bytes = "DDS a modded deck, longer than the shipped one";
    files.insert(files.begin() + 3, {"models/ship/new_d.dds", "DDS a texture the mod adds"});
    return files;
}

class ChangesViewTest : public ModelWindowFixture {
protected:
    void SetUp() override {
        ModelWindowFixture::SetUp();
        // The shipped archive becomes the original; the modded one is put in
        // its place by a rename, as the window still maps the old file.
        std::filesystem::copy_file(archive(), original());
        writeArchive(archive() + ".new", moddedGame());
        std::filesystem::rename(archive() + ".new", archive());
        prompts.folders.push_back(game.path().toStdString());
        dialog.sendCommand(kCmdSetFolder);
        showWithShipOpen(dialog);
    }
    std::string archive() { return game.filePath("data.stuff").toStdString(); }
    std::string original() { return archive() + ".orig"; }
    TreeControl* tree() { return static_cast<TreeControl*>(dialog.control(kTree)); }

    // View > "Changes against the original", clicked on the menu bar, and
    // the comparison waited for.
    void toggleChangesView() {
        const auto [bar, view] = menuBarMenu(dialog.window(), "&View");
        ASSERT_NE(view, nullptr);
        const bool wasShown = dialog.changeMarks()->shown();
        setPromptHandler(nullptr);
        {
            ModalSteps taken({ModalSteps::choose("&Changes against the original")});
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(view).center());
            QTest::qWait(50);
        }
        setPromptHandler(&prompts);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return dialog.changeMarks()->shown() != wasShown && dialog.changeMarks()->settled();
            },
            5000));
    }
    // A left-click, then a right-click on the entry's row through the
    // window, then the steps.
    void rightClick(const std::string& path, std::deque<ModalSteps::Step> steps) {
        QTest::mouseClick(dialog.window()->windowHandle(), Qt::LeftButton, {},
                          rowInWindow(dialog, itemOf(path)));
        setPromptHandler(nullptr);
        {
            ModalSteps taken(std::move(steps));
            QTest::mouseClick(dialog.window()->windowHandle(), Qt::RightButton, {},
                              rowInWindow(dialog, itemOf(path)));
            QTest::qWait(50);
        }
        setPromptHandler(&prompts);
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.changeMarks()->settled(); }, 5000));
    }

    // Every item the tree marks, files by path, folders with a '/' after.
    std::vector<std::string> marked() {
        std::vector<std::string> found;
        const TreeModel& model = tree()->treeModel();
        for (TreeItem item = 1; std::size_t(item) < dialog.archiveTree().size(); ++item) {
            const QModelIndex index = model.indexOf(item);
            if (!model.data(index, Qt::ForegroundRole).isValid())
                continue;
            const std::uint32_t data = dialog.archiveTree().node(item).data;
            const QString tip = model.data(index, Qt::ToolTipRole).toString();
            if (data == 0) {
                found.push_back(folderPathOf(dialog.archiveTree(), item) + "/");
            } else {
                found.push_back(dialog.archives().entries()[data - 1].path +
                                (tip.endsWith("added against the original")     ? " added"
                                 : tip.endsWith("changed against the original") ? " changed"
                                                                                : " ?"));
            }
        }
        std::sort(found.begin(), found.end());
        return found;
    }
    std::string count() { return dialog.changeMarks()->countText(); }
};

TEST_F(ChangesViewTest, TheMenuMarksExactlyTheAddedAndChangedEntriesAndCountsThem) {
    EXPECT_TRUE(marked().empty());
    toggleChangesView();
    EXPECT_EQ(marked(),
              (std::vector<std::string>{"models/", "models/ship/", "models/ship/deck_d.dds changed",
                                        "models/ship/new_d.dds added"}));
    EXPECT_EQ(count(), "1 file changed, 1 added against the originals");
    EXPECT_TRUE(dialog.isMenuItemChecked(kCmdChangesView));
    // The changed entry's picture carries the mark: not the plain one.
    const QModelIndex deck = tree()->treeModel().indexOf(itemOf("models/ship/deck_d.dds"));
    EXPECT_NE(tree()->treeModel().data(deck, Qt::DecorationRole).value<QPixmap>().toImage(),
              dialog.treeImages()->images[kImageDds].toImage());

    toggleChangesView();
    EXPECT_TRUE(marked().empty());
    EXPECT_EQ(count(), "");
    EXPECT_FALSE(dialog.isMenuItemChecked(kCmdChangesView));
}

TEST_F(ChangesViewTest, RevertAsksThenPutsTheEntryBackKeepingTheTreesState) {
    const std::string shipped = *readFile(original());
    const std::string modded = *readFile(archive());
    toggleChangesView();

    // No: nothing changes.
    rightClick("models/ship/deck_d.dds",
               {ModalSteps::choose("Revert to original"), ModalSteps::press("&No")});
    EXPECT_EQ(readFile(archive()), modded);
    EXPECT_EQ(marked().size(), 4u);

    // Yes on the changed entry: the question names the archive and says the
    // original stays; the tree keeps its open folders and selection.
    rightClick(
        "models/ship/deck_d.dds",
        {ModalSteps::choose("Revert to original"), ModalSteps::press("&Yes", [&](QMessageBox* box) {
             const std::string text = box->text().toStdString();
             EXPECT_NE(text.find("This rewrites the archive " + archive() + "."), std::string::npos)
                 << text;
             EXPECT_NE(text.find("The original data.stuff.orig stays as it is."), std::string::npos)
                 << text;
         })});
    EXPECT_EQ(readFile(original()), shipped);
    EXPECT_EQ(asString(ArchiveSet::readEntry(dialog.archives().entries()[std::size_t(
                  dialog.archives().findEntry("models/ship/deck_d.dds"))])),
              "DDS deck texture");
    EXPECT_TRUE(dialog.isTreeItemExpanded(kTree, dialog.archiveTree().folderItem("models")));
    EXPECT_TRUE(dialog.isTreeItemExpanded(kTree, dialog.archiveTree().folderItem("models/ship")));
    EXPECT_EQ(dialog.treeSelection(kTree), itemOf("models/ship/deck_d.dds"));
    EXPECT_EQ(marked(),
              (std::vector<std::string>{"models/", "models/ship/", "models/ship/new_d.dds added"}));
    EXPECT_EQ(count(), "0 files changed, 1 added against the originals");
    EXPECT_EQ(dialog.statusLine()->outcomeText(),
              "Reverted models/ship/deck_d.dds in data.stuff as data.stuff.orig holds it");

    // Yes on the added entry, the last change: the archive is the original's
    // bytes again, and nothing is marked.
    rightClick("models/ship/new_d.dds",
               {ModalSteps::choose("Revert to original"), ModalSteps::press("&Yes")});
    EXPECT_EQ(readFile(archive()), shipped);
    EXPECT_EQ(readFile(original()), shipped);
    EXPECT_TRUE(marked().empty());
    EXPECT_EQ(count(), "0 files changed, 0 added against the originals");
    EXPECT_TRUE(dialog.isTreeItemExpanded(kTree, dialog.archiveTree().folderItem("models/ship")));
}

// A changed or added entry offers the command whether the view is on or
// not; an unchanged one offers it greyed.
TEST_F(ChangesViewTest, RevertIsOfferedOnChangedEntriesWithTheViewOnOrOff) {
    auto offered = [](bool enabled) {
        return [enabled](QWidget* w) {
            auto* menu = qobject_cast<QMenu*>(w);
            ASSERT_NE(menu, nullptr);
            bool found = false;
            for (QAction* action : menu->actions()) {
                if (action->text() == "Revert to original") {
                    found = true;
                    EXPECT_EQ(action->isEnabled(), enabled);
                }
            }
            EXPECT_TRUE(found);
            QTest::keyClick(menu, Qt::Key_Escape);
        };
    };
    rightClick("readme.txt", {offered(false)});
    rightClick("models/ship/new_d.dds", {offered(true)});
    rightClick("models/ship/deck_d.dds",
               {ModalSteps::choose("Revert to original"), ModalSteps::press("&Yes")});
    EXPECT_EQ(asString(ArchiveSet::readEntry(dialog.archives().entries()[std::size_t(
                  dialog.archives().findEntry("models/ship/deck_d.dds"))])),
              "DDS deck texture");
    rightClick("models/ship/deck_d.dds", {offered(false)});
    toggleChangesView();
    rightClick("readme.txt", {offered(false)});
    rightClick("models/ship/new_d.dds", {offered(true)});
}

// Long status texts (the comparison's count, a revert's outcome, the
// selected entry) are cut to fit, the whole in their tip: only the user
// sizes the window.
TEST_F(ChangesViewTest, StatusTextsNeverWidenTheWindow) {
    QWidget* window = dialog.window();
    const int width = window->width();
    // With room enough, each text shows whole.
    for (auto* label : window->findChildren<ElidedLabel*>())
        EXPECT_EQ(label->QLabel::text(), label->text()) << label->text().toStdString();
    toggleChangesView();
    rightClick("models/ship/deck_d.dds",
               {ModalSteps::choose("Revert to original"), ModalSteps::press("&Yes")});
    QTest::qWait(50);
    EXPECT_EQ(window->width(), width);
    const std::string outcome =
        "Reverted models/ship/deck_d.dds in data.stuff as data.stuff.orig holds it";
    EXPECT_EQ(dialog.statusLine()->outcomeText(), outcome);

    // As narrow as the tree and the preview allow.
    const int narrow = window->minimumSizeHint().width();
    EXPECT_LT(narrow, width);
    window->resize(narrow, window->height());
    QTest::qWait(50);
    EXPECT_EQ(window->width(), narrow);
    bool cut = false;
    for (auto* label : window->findChildren<ElidedLabel*>()) {
        if (label->text() != QString::fromStdString(outcome))
            continue;
        cut = true;
        EXPECT_TRUE(label->QLabel::text().endsWith(QChar(0x2026)))
            << label->QLabel::text().toStdString();
        EXPECT_EQ(label->toolTip().toStdString(), outcome);
    }
    EXPECT_TRUE(cut);
}

}  // namespace
}  // namespace vestrel
