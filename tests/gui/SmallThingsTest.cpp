// The window's small things, each through the input a person uses: the
// least size, the splitter's place kept, the text picture of settings files,
// the dialogs' second filters, the game folder in the status bar, and Copy
// path and Save as PNG saying what they did, Unstuff with nothing selected
// saying so, and the extraction folder dialog making a new folder.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QFont>
#include <QListView>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QSlider>
#include <QSplitter>
#include <QSplitterHandle>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <QTreeView>

#include "ModalSteps.h"
#include "ModelWindowFixture.h"
#include "TreeRows.h"
#include "app/RecentMenus.h"
#include "app/StatusLine.h"
#include "archive/ui/EntryViewer.h"
#include "model/ui/TextureView.h"

namespace vestrel {
namespace {

using namespace res;
using namespace vestrel::testing;

class SmallThingsTest : public ModelWindowFixture {
protected:
    void SetUp() override {
        forgetWindowGeometry();
        ModelWindowFixture::SetUp();
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.window()));
    }
    void TearDown() override {
        forgetWindowGeometry();
        ModelWindowFixture::TearDown();
    }
    QTreeView* tree() { return static_cast<QTreeView*>(dialog.control(kTree)); }
    // The tree's shortcut menu on the selected item, from the keyboard's
    // menu key, answered with command.
    void menuCommand(int command) {
        prompts.menuChoices.push_back(command);
        ASSERT_TRUE(activateWithFocus(dialog.window(), tree()));
        const QRect row = tree()->visualRect(tree()->currentIndex());
        QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, row.center(),
                                  tree()->viewport()->mapToGlobal(row.center()));
        QApplication::sendEvent(tree()->viewport(), &menuKey);
    }
};

TEST_F(SmallThingsTest, TheLeastWindowFitsA1366x768ScreenWithAPanel) {
    QWidget* window = dialog.window();
    window->resize(1, 1);  // as far as a drag of its corner goes
    QApplication::processEvents();
    // A panel of 40 pixels and a title bar of 30 leave 698.
    EXPECT_LE(window->height(), 698);
    EXPECT_LE(window->width(), 1366);
    // Every panel under the tree still shows whole, "Information" too.
    QWidget* info = dialog.control(kVersionLabel);
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->isVisible());
    EXPECT_LE(info->mapTo(window, QPoint(0, info->height())).y(), window->height());
}

TEST_F(SmallThingsTest, TheSplittersPlaceComesBackAtTheNextStart) {
    auto* splitter = dialog.window()->findChild<QSplitter*>();
    ASSERT_NE(splitter, nullptr);
    QSplitterHandle* handle = splitter->handle(1);
    const int before = splitter->sizes().at(0);
    const QPoint middle(handle->width() / 2, handle->height() / 2);
    QTest::mousePress(handle, Qt::LeftButton, {}, middle);
    QTest::mouseMove(handle, middle + QPoint(60, 0));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, middle + QPoint(60, 0));
    const int dragged = splitter->sizes().at(0);
    EXPECT_GT(dragged, before);
    dialog.sendCommand(kCmdExit);

    MainDialog next;
    ASSERT_TRUE(next.create(kMainDialog));
    next.show();
    QApplication::processEvents();
    EXPECT_EQ(next.window()->findChild<QSplitter*>()->sizes().at(0), dragged);
}

TEST_F(SmallThingsTest, SettingsAndScriptsGetTheTextPicture) {
    QTemporaryDir texts;
    openGame(texts, {{"a.txt", "t"},
                     {"b.ini", "i"},
                     {"c.cfg", "c"},
                     {"d.lua", "l"},
                     {"e.json", "{}"},
                     {"f.xml", "<x/>"},
                     {"g.bin", "b"}});
    QAbstractItemModel* model = tree()->model();
    ASSERT_EQ(model->rowCount(), 7);
    auto picture = [&](int row) {
        return qvariant_cast<QPixmap>(model->data(model->index(row, 0), Qt::DecorationRole))
            .toImage();
    };
    ASSERT_FALSE(picture(0).isNull());
    for (int row = 1; row < 6; ++row) EXPECT_EQ(picture(row), picture(0)) << row;
    EXPECT_NE(picture(6), picture(0));
}

TEST_F(SmallThingsTest, OpenAndTextureDialogsOfferTheirKindSecond) {
    ASSERT_TRUE(activateWithFocus(dialog.window(), tree()));
    prompts.files.push_back(std::nullopt);
    QTest::keyClick(tree(), Qt::Key_O, Qt::ControlModifier);
    QApplication::processEvents();  // the menu's command is queued
    ASSERT_EQ(prompts.fileRequests.size(), 1u);
    ASSERT_EQ(prompts.fileRequests[0].filters.size(), 2u);
    EXPECT_EQ(prompts.fileRequests[0].filters[0].description, "All files (*.tri)");
    EXPECT_EQ(prompts.fileRequests[0].filters[1].description, "Tri models (*.tri)");

    activate("models/crate.tri");
    prompts.files.push_back(std::nullopt);
    QTest::mouseClick(dialog.control(kBrowseButton), Qt::LeftButton);
    ASSERT_EQ(prompts.fileRequests.size(), 2u);
    ASSERT_EQ(prompts.fileRequests[1].filters.size(), 2u);
    EXPECT_EQ(prompts.fileRequests[1].filters[0].description, "All files (*.*)");
    EXPECT_EQ(prompts.fileRequests[1].filters[1].description, "Textures (*.dds)");
    EXPECT_EQ(prompts.fileRequests[1].filters[1].pattern, "*.dds");
}

TEST_F(SmallThingsTest, TheStatusBarNamesTheFolderAndWhatCopyAndSaveDid) {
    StatusLine& status = *dialog.statusLine();
    EXPECT_EQ(status.pathText(), game.path().toStdString());
    QTemporaryDir deep;
    const QString long_ = deep.filePath(QString(60, u'k'));
    QDir().mkpath(long_);
    writeArchive((long_ + "/data.stuff").toStdString(), kModelGame);
    prompts.folders.push_back(long_.toStdString());
    dialog.sendCommand(kCmdSetFolder);
    EXPECT_EQ(QString::fromStdString(status.pathText()), u'\u2026' + long_.right(47));

    dialog.selectTreeItem(kTree, itemOf("models/crate.tri"));
    menuCommand(kCmdCopyPath);
    EXPECT_EQ(status.outcomeText(), "Copied models/crate.tri");
    dialog.selectTreeItems(kTree, {itemOf("models/crate.tri"), itemOf("readme.txt")});
    menuCommand(kCmdCopyPath);
    EXPECT_EQ(status.outcomeText(), "Copied 2 paths");

    dialog.selectTreeItem(kTree, itemOf("models/ship/hull_d.dds"));
    ASSERT_TRUE(activateWithFocus(dialog.window(), tree()));
    QTest::keyClick(tree(), Qt::Key_F3);
    ASSERT_NE(dialog.viewer(), nullptr);
    QTemporaryDir out;
    const std::string png = out.filePath("hull.png").toStdString();
    prompts.files.push_back(FileDialogResult{png, "hull.png", 1});
    QPushButton* save = nullptr;
    for (auto* b : dialog.viewer()->textureView().findChildren<QPushButton*>())
        if (b->text() == "Save as PNG...")
            save = b;
    ASSERT_NE(save, nullptr);
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_EQ(status.outcomeText(), "Saved " + png);
    EXPECT_TRUE(readFile(png).has_value());
}

// Two archives hold same.tri: each row names its archive and says which one
// the window opens by path, in the tip over the row and in the status bar
// once the row is clicked; that row is bold. A double-click opens the row's
// own copy.
TEST_F(SmallThingsTest, DuplicatePathsNameTheirArchiveAndMarkTheOneOpenedByPath) {
    QTemporaryDir twice;
    writeArchive(twice.filePath("a.stuff").toStdString(),
                 {{"same.tri", crateModel()}, {"only.txt", "o"}});
    writeArchive(twice.filePath("b.stuff").toStdString(), {{"same.tri", hullModel()}});
    prompts.folders.push_back(twice.path().toStdString());
    dialog.sendCommand(kCmdSetFolder);
    QAbstractItemModel* model = tree()->model();
    ASSERT_EQ(model->rowCount(), 3);
    const std::int32_t opened = dialog.archives().findEntry("same.tri");
    int checked = 0;
    for (int row = 0; row < 3; ++row) {
        const QModelIndex index = model->index(row, 0);
        const std::uint32_t data = model->data(index, Qt::UserRole).toUInt();
        const ArchiveEntry& entry = dialog.archives().entries()[data - 1];
        const bool bold = qvariant_cast<QFont>(model->data(index, Qt::FontRole)).bold();
        if (entry.path != "same.tri") {
            EXPECT_FALSE(bold) << entry.path;
            continue;
        }
        const bool first = std::int32_t(data - 1) == opened;
        const std::string archive = first ? "a.stuff" : "b.stuff";
        const std::string note = first ? "the window opens this one by path; also in b.stuff"
                                       : "by path the window opens the one in a.stuff";
        const QPoint at = tree()->visualRect(index).center();
        QHelpEvent hover(QEvent::ToolTip, at, tree()->viewport()->mapToGlobal(at));
        QApplication::sendEvent(tree()->viewport(), &hover);
        EXPECT_NE(QToolTip::text().toStdString().find("In " + archive + " (" + note + ")"),
                  std::string::npos)
            << QToolTip::text().toStdString();
        const QPoint inWindow = tree()->viewport()->mapTo(dialog.window(), at);
        QTest::mouseClick(dialog.window()->windowHandle(), Qt::LeftButton, {}, inWindow);
        EXPECT_EQ(dialog.statusLine()->selectionText(),
                  archive + ": same.tri, " + groupDigits(entry.size) + " bytes (" + note + ")");
        EXPECT_EQ(bold, first);
        QTest::mouseDClick(dialog.window()->windowHandle(), Qt::LeftButton, {}, inWindow);
        EXPECT_EQ(dialog.model().surfaceCount(), first ? 2u : 3u) << archive;
        ++checked;
    }
    EXPECT_EQ(checked, 2);
    EXPECT_TRUE(prompts.shown.empty());
    QToolTip::hideText();
}

TEST_F(SmallThingsTest, RecentModelsComeBackWithTheirTexturesAndScale) {
    forgetRecentPlaces();
    activate("models/crate.tri");
    activate("models/ship/hull_d.dds");  // on the crate's first surface
    auto* scale = static_cast<QSlider*>(dialog.control(kScaleTrackbar));
    ASSERT_TRUE(activateWithFocus(dialog.window(), scale));
    QTest::keyClick(scale, Qt::Key_Home);
    ASSERT_EQ(dialog.text(kScaleEdit), "0.05");
    activate("models/ship/hull.tri");  // another model takes the window
    EXPECT_EQ(listed(), std::vector<std::string>{});
    EXPECT_EQ(dialog.text(kScaleEdit), "1.0");

    // File > Recent models: the hull first, then the crate.
    QMenu* models = dialog.recentMenus()->models();
    dialog.recentMenus()->refresh();
    models->popup(dialog.window()->mapToGlobal(QPoint(20, 20)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(models));
    QTest::keyClick(models, Qt::Key_Down);
    QTest::keyClick(models, Qt::Key_Down);
    QTest::keyClick(models, Qt::Key_Return);
    EXPECT_EQ(dialog.caption(), "Vestrel - models/crate.tri");
    EXPECT_EQ(listed(), std::vector<std::string>{"hull_d.dds"});
    EXPECT_EQ(dialog.pos(kScaleTrackbar), 0);
    EXPECT_EQ(dialog.text(kScaleEdit), "0.05");
    EXPECT_TRUE(dialog.renderer().hasTexture(0));
    forgetRecentPlaces();
}

// Ctrl+U with no item selected: the folder is asked and "Unstuffed done"
// shown as always, and the status bar says why nothing was written.
TEST_F(SmallThingsTest, UnstuffWithNothingSelectedSaysSo) {
    ASSERT_EQ(dialog.treeSelection(kTree), kNoItem);
    ASSERT_TRUE(activateWithFocus(dialog.window(), tree()));
    QTemporaryDir out;
    prompts.folders.push_back(out.path().toStdString());
    // Through the window, as the window system delivers keys.
    QTest::keyClick(dialog.window()->windowHandle(), Qt::Key_U, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !prompts.shown.empty(); }, 5000));
    EXPECT_EQ(prompts.shown.back().text, "Unstuffed done");
    EXPECT_EQ(dialog.statusLine()->outcomeText(), "Not unstuffed: nothing is selected in the tree");
    EXPECT_TRUE(QDir(out.path()).isEmpty());
}

// Extract to... from the tree's shortcut menu, in the program's own folder
// dialog: its Create New Folder button makes a folder, named by typing,
// and the file lands in it.
TEST_F(SmallThingsTest, TheExtractFolderDialogMakesANewFolder) {
    showWithShipOpen(dialog);
    QTemporaryDir out;
    const QPoint row = rowInWindow(dialog, itemOf("models/crate.tri"));
    QTest::mouseClick(dialog.window()->windowHandle(), Qt::LeftButton, {}, row);
    // The dialog's own steps; a failed one closes it with Escape.
    auto makeFolderIn = [&](QFileDialog* folders) {
        folders->setDirectory(out.path());  // where the user has gone
        auto* make = folders->findChild<QToolButton*>("newFolderButton");
        ASSERT_NE(make, nullptr);
        ASSERT_TRUE(make->isVisible());
        ASSERT_TRUE(make->isEnabled());
        QTest::mouseClick(make, Qt::LeftButton);
        // The new folder's name is being edited in the list of folders.
        QLineEdit* editor = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                for (auto* e : folders->findChildren<QLineEdit*>())
                    if (e->isVisible() && e->objectName() != "fileNameEdit")
                        editor = e;
                return editor != nullptr;
            },
            5000));
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, "mod files");
        QTest::keyClick(editor, Qt::Key_Return);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return QDir(out.filePath("mod files")).exists(); }, 5000));
    };
    auto makeFolder = [&](QWidget* w) {
        auto* folders = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(folders, nullptr) << "not a file dialog";
        makeFolderIn(folders);
        QTest::keyClick(folders, ::testing::Test::HasFailure() ? Qt::Key_Escape : Qt::Key_Return);
    };
    setPromptHandler(nullptr);
    {
        ModalSteps taken(
            {ModalSteps::choose("Extract to..."), makeFolder, ModalSteps::press("OK")});
        QTest::mouseClick(dialog.window()->windowHandle(), Qt::RightButton, {}, row);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return QFile::exists(out.filePath("mod files/crate.tri")); }, 5000));
        QTest::qWait(100);  // the closing box
    }
    setPromptHandler(&prompts);
}

}  // namespace
}  // namespace vestrel
