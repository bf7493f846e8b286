#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTreeView>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "ModelWindowFixture.h"
#include "app/GameFolder.h"
#include "archive/ui/ArchiveTreeModel.h"
#include "archive/ui/TreeFilter.h"

namespace vestrel {
namespace {

using namespace res;
using namespace vestrel::testing;

// Lets the filter's worker finish and its result arrive.
void waitFor(TreeFilter& filter) {
    for (int i = 0; i < 1000 && !filter.settled(); ++i) {
        QApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

class TreeFilterTest : public ModelWindowFixture {
protected:
    void SetUp() override {
        ModelWindowFixture::SetUp();
        dialog.show();
        QApplication::processEvents();
    }
    TreeFilter& filter() { return *dialog.treeFilter(); }
    // Types into the field and waits for the filtered tree.
    void type(const QString& text) {
        filter().field()->setText(text);
        waitFor(filter());
        ASSERT_TRUE(filter().settled());
    }
    // Every row the view shows, as "text" indented by depth, in order.
    std::vector<std::string> visibleRows() {
        auto* view = static_cast<QTreeView*>(dialog.control(kTree));
        std::vector<std::string> rows;
        for (QModelIndex i = view->model()->index(0, 0); i.isValid(); i = view->indexBelow(i)) {
            int depth = 0;
            for (QModelIndex p = i.parent(); p.isValid(); p = p.parent()) ++depth;
            rows.push_back(std::string(2 * depth, ' ') + i.data().toString().toStdString());
        }
        return rows;
    }
    std::string countLine() {
        auto* label = filter().field()->parentWidget()->findChild<QLabel*>();
        return label && label->isVisible() ? label->text().toStdString() : "";
    }
    void pressEscapeInField() {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        dialog.preTranslateMessage({filter().field(), &press});
    }
};

TEST_F(TreeFilterTest, ShowsMatchingFilesWithTheirFoldersExpanded) {
    struct Case {
        const char* text;
        std::vector<std::string> rows;
        const char* count;
    };
    const Case cases[] = {
        {"HULL",
         {"models", "  ship", "    hull.tri - 0.00KB", "    hull_d.dds - 0.14KB"},
         "2 of 6 files"},
        {"*.dds",
         {"models", "  ship", "    deck_d.dds - 0.02KB", "    hull_d.dds - 0.14KB"},
         "2 of 6 files"},
        {"read?e*", {"readme.txt - 0.00KB"}, "1 of 6 files"},
        {"nothing like it", {}, "0 of 6 files"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        type(c.text);
        EXPECT_TRUE(filter().active());
        std::vector<std::string> rows = visibleRows();
        // The sizes are the model's own; compare the names only where they vary.
        ASSERT_EQ(rows.size(), c.rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i)
            EXPECT_EQ(rows[i].substr(0, rows[i].find(" - ")),
                      c.rows[i].substr(0, c.rows[i].find(" - ")));
        EXPECT_EQ(countLine(), c.count);
    }
}

TEST_F(TreeFilterTest, EmptyingBringsBackTheTreeAsItWas) {
    const TreeItem models = dialog.archiveTree.folderItem("models");
    auto* view = static_cast<QTreeView*>(dialog.control(kTree));
    view->expand(static_cast<ArchiveTreeModel&>(*view->model()).indexOf(models));
    const std::vector<std::string> before = visibleRows();

    type("crate");
    dialog.selectTreeItem(kTree, dialog.shownTree().firstChild(
                                     dialog.shownTree().firstChild(kTreeRoot)));  // crate.tri
    type("");
    EXPECT_FALSE(filter().active());
    EXPECT_EQ(visibleRows(), before);
    EXPECT_EQ(countLine(), "");
    EXPECT_EQ(dialog.treeSelection(kTree), itemOf("models/crate.tri"));
}

// At its smallest the window must not grow when the count line shows: that
// would resize the preview, a slow redraw on the first key typed.
TEST_F(TreeFilterTest, TheCountTakesItsLineFromTheTreeNotTheWindow) {
    QWidget* window = dialog.window();
    window->resize(100, 100);
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    const QSize windowSize = window->size();
    const QSize previewSize = dialog.control(kPreview)->size();
    const QSize treeSize = dialog.control(kTree)->size();

    type("hull");
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    EXPECT_EQ(countLine(), "2 of 6 files");
    EXPECT_EQ(window->size(), windowSize);
    EXPECT_EQ(dialog.control(kPreview)->size(), previewSize);
    EXPECT_LT(dialog.control(kTree)->height(), treeSize.height());

    type("");
    window->resize(100, 100);
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    EXPECT_EQ(window->size(), windowSize);
    EXPECT_EQ(dialog.control(kTree)->size(), treeSize);
}

// Typing on while every file still matches leaves the view as the user has
// it: a folder closed after the first key stays closed.
TEST_F(TreeFilterTest, AKeyThatStillMatchesEveryFileKeepsTheView) {
    type("*");
    EXPECT_EQ(countLine(), "6 of 6 files");
    auto* view = static_cast<QTreeView*>(dialog.control(kTree));
    const QModelIndex models = view->model()->index(0, 0);
    ASSERT_EQ(models.data().toString(), "models");
    ASSERT_TRUE(view->isExpanded(models));
    view->collapse(models);

    type("**");
    EXPECT_EQ(countLine(), "6 of 6 files");
    EXPECT_EQ(view->model()->index(0, 0), models);
    EXPECT_FALSE(view->isExpanded(models));

    type("ship");  // fewer files: a tree of their own, opened
    EXPECT_TRUE(view->isExpanded(view->model()->index(0, 0)));

    // Too many files to open them all: the first key leaves the folders the
    // user opened before filtering as they are.
    type("");
    QTemporaryDir big;
    ArchiveFiles files{{"b/x.txt", "x"}};
    for (int i = 0; i < 5001; ++i) files.push_back({"a/f" + std::to_string(i) + ".txt", "x"});
    openGame(big, files);
    const TreeItem b = dialog.archiveTree.folderItem("b");
    dialog.setTreeItemExpanded(kTree, b, true);
    type("*");
    EXPECT_EQ(countLine(), "5002 of 5002 files");
    EXPECT_TRUE(dialog.isTreeItemExpanded(kTree, b));
}

TEST_F(TreeFilterTest, EscapeClearsAFilledFieldAndOtherwiseCloses) {
    type("ship");
    pressEscapeInField();
    EXPECT_EQ(filter().field()->text(), "");
    EXPECT_TRUE(dialog.isWindow());
    pressEscapeInField();  // an empty field: Escape as everywhere, command 2
    EXPECT_FALSE(dialog.isWindow());
}

TEST_F(TreeFilterTest, CommandsWorkOnTheFilteredTree) {
    type("crate");
    dialog.selectTreeItem(kTree,
                          dialog.shownTree().firstChild(dialog.shownTree().firstChild(kTreeRoot)));
    dialog.sendMessage({MessageKind::Notify, kTree, NotifyCode::DoubleClick});
    EXPECT_TRUE(dialog.modelLoaded);
    EXPECT_EQ(dialog.caption(), "Vestrel - models/crate.tri");

    // Unstuff of a folder writes the files the filter shows.
    type("ship/");
    QTemporaryDir out;
    prompts.folders.push_back(out.path().toStdString());
    dialog.selectTreeItem(kTree, dialog.shownTree().firstChild(kTreeRoot));  // models
    dialog.sendCommand(kCmdUnstuff);
    ASSERT_EQ(prompts.shown.size(), 1u);
    namespace fs = std::filesystem;
    std::vector<std::string> written;
    for (auto& e : fs::recursive_directory_iterator(out.path().toStdString()))
        if (e.is_regular_file())
            written.push_back(fs::relative(e.path(), out.path().toStdString()).generic_string());
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, (std::vector<std::string>{"models/ship/deck_d.dds", "models/ship/hull.tri",
                                                 "models/ship/hull_d.dds"}));
}

TEST_F(TreeFilterTest, ANewFolderIsFilteredByTheSameText) {
    type("*.tri");
    QTemporaryDir other;
    openGame(other, {{"a/b.tri", crateModel()}, {"a/c.txt", "x"}, {"d.tri", crateModel()}});
    waitFor(filter());
    EXPECT_EQ(countLine(), "2 of 3 files");
    EXPECT_EQ(visibleRows().size(), 3u);  // a, a/b.tri, d.tri
}

}  // namespace
}  // namespace vestrel

namespace vestrel {
namespace {

// Not a check: with VESTREL_SCREENSHOT_DIR set, saves the README's picture of
// the filtered tree (the demo folder, "*.dds", an enlarged window).
TEST(TreeFilterScreenshot, FilteredDemoFolder) {
    const QByteArray dir = qgetenv("VESTREL_SCREENSHOT_DIR"), demo = qgetenv("VESTREL_DEMO_DIR");
    if (dir.isEmpty() || demo.isEmpty())
        GTEST_SKIP() << "VESTREL_SCREENSHOT_DIR or VESTREL_DEMO_DIR is not set";
    forgetWindowGeometry();
    storeGameFolder(demo.toStdString());
    MainDialog dialog;
    ASSERT_TRUE(dialog.create(res::kMainDialog));
    dialog.show();
    dialog.window()->resize(dialog.window()->size() + QSize(260, 120));
    dialog.loadModelFromEntry(dialog.archives.findEntry("models/ship/hull.tri"));
    dialog.treeFilter()->field()->setText("*.dds");
    waitFor(*dialog.treeFilter());
    for (int i = 0; i < 50; ++i) {
        QApplication::processEvents();
        dialog.onIdle();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(
        dialog.window()->grab().save(QString::fromLocal8Bit(dir) + "/screenshot-filter.png"));
    dialog.sendCommand(res::kCancel);
    forgetWindowGeometry();
    forgetStoredFolder();
}

}  // namespace
}  // namespace vestrel
