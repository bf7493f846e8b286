#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

#include "ModelWindowFixture.h"
#include "app/TreeModel.h"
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
    // Keys as the user presses them, into the field once it has the focus.
    // Pressing runs no events: a result on its way arrives after the key.
    void focusField() { ASSERT_TRUE(activateWithFocus(dialog.window(), filter().field())); }
    void press(Qt::Key key) { QTest::keyClick(filter().field(), key); }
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

// Two folders open, and the file picked in the filtered tree lies in only one
// of them: selecting it reopens its own folder anyway, so the other shows
// that the folders are brought back.
TEST_F(TreeFilterTest, EmptyingBringsBackTheTreeAsItWas) {
    auto* view = static_cast<QTreeView*>(dialog.control(kTree));
    for (const char* folder : {"models", "models/ship"})
        view->expand(static_cast<TreeModel&>(*view->model())
                         .indexOf(dialog.archiveTree().folderItem(folder)));
    const std::vector<std::string> before = visibleRows();
    ASSERT_EQ(before.size(), 8u);  // models, ship, its three files, crate, broken, readme

    focusField();
    for (Qt::Key key : {Qt::Key_C, Qt::Key_R, Qt::Key_A, Qt::Key_T, Qt::Key_E}) press(key);
    waitFor(filter());
    ASSERT_EQ(filter().field()->text(), "crate");
    ASSERT_EQ(countLine(), "1 of 6 files");
    dialog.selectTreeItem(kTree, dialog.shownTree().firstChild(
                                     dialog.shownTree().firstChild(kTreeRoot)));  // crate.tri
    for (int i = 0; i < 5; ++i) press(Qt::Key_Backspace);
    waitFor(filter());
    EXPECT_EQ(filter().field()->text(), "");
    EXPECT_FALSE(filter().active());
    EXPECT_EQ(visibleRows(), before);
    EXPECT_EQ(countLine(), "");
    EXPECT_EQ(dialog.treeSelection(kTree), itemOf("models/crate.tri"));
}

// Holds the filter's worker once a search's result is on its way to the
// window, until let go.
class HeldWorker {
public:
    explicit HeldWorker(TreeFilter& filter) : filter_(filter), gate_(std::make_shared<Gate>()) {
        filter_.setAfterSearch([gate = gate_] {
            std::unique_lock<std::mutex> hold(gate->lock);
            gate->held = true;
            gate->changed.notify_all();
            gate->changed.wait(hold, [&] { return gate->released; });
        });
    }
    ~HeldWorker() {
        filter_.setAfterSearch(nullptr);
        letGo();
    }
    bool waitUntilHeld() {
        std::unique_lock<std::mutex> hold(gate_->lock);
        return gate_->changed.wait_for(hold, std::chrono::seconds(10), [&] { return gate_->held; });
    }
    void letGo() {
        std::lock_guard<std::mutex> hold(gate_->lock);
        gate_->released = true;
        gate_->changed.notify_all();
    }

private:
    struct Gate {
        std::mutex lock;
        std::condition_variable changed;
        bool held = false, released = false;
    };
    TreeFilter& filter_;
    std::shared_ptr<Gate> gate_;  // shared with the worker's hook
};

// A fast Backspace: the search for the first key is over and its result on
// its way when the key empties the field. That result is for a text no
// longer there: the whole tree stays, with no count under the field.
TEST_F(TreeFilterTest, EmptyingTheFieldRetiresTheSearchUnderWay) {
    const std::vector<std::string> before = visibleRows();
    focusField();
    {
        HeldWorker worker(filter());
        press(Qt::Key_C);
        ASSERT_TRUE(worker.waitUntilHeld());
        press(Qt::Key_Backspace);
        EXPECT_EQ(filter().field()->text(), "");
        worker.letGo();
    }
    for (int i = 0; i < 5; ++i) QApplication::processEvents();  // the result arrives
    waitFor(filter());
    EXPECT_FALSE(filter().active());
    EXPECT_EQ(visibleRows(), before);
    EXPECT_EQ(countLine(), "");

    // The same key without the Backspace filters, so the key did reach it.
    press(Qt::Key_C);
    waitFor(filter());
    EXPECT_EQ(countLine(), "2 of 6 files");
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
    const TreeItem b = dialog.archiveTree().folderItem("b");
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

// Ctrl+F delivered as the window system delivers keys, through the
// window's shortcuts, not as a command sent by the test.
TEST_F(TreeFilterTest, CtrlFKeyPutsTheFocusInTheFilter) {
    ASSERT_TRUE(activateWithFocus(dialog.window(), dialog.control(kTree)));
    QLineEdit* field = filter().field();
    ASSERT_NE(QApplication::focusWidget(), field);
    QTest::keyClick(dialog.window()->windowHandle(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == field; }, 2000));
}

// Down in the field goes on into the tree's rows; the next Down moves there.
TEST_F(TreeFilterTest, DownInTheFieldGoesIntoTheTree) {
    focusField();
    type("hull");
    auto* view = static_cast<QTreeView*>(dialog.control(kTree));
    QTest::keyClick(dialog.window()->windowHandle(), Qt::Key_Down);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == view; }, 2000));
    ASSERT_TRUE(view->currentIndex().isValid());
    EXPECT_EQ(view->currentIndex().data().toString().toStdString(), "models");
    QTest::keyClick(dialog.window()->windowHandle(), Qt::Key_Down);
    EXPECT_EQ(view->currentIndex().data().toString().toStdString(), "ship");
    EXPECT_EQ(filter().field()->text(), "hull");
}

TEST_F(TreeFilterTest, CommandsWorkOnTheFilteredTree) {
    type("crate");
    dialog.selectTreeItem(kTree,
                          dialog.shownTree().firstChild(dialog.shownTree().firstChild(kTreeRoot)));
    dialog.sendMessage({MessageKind::Notify, kTree, NotifyCode::DoubleClick});
    EXPECT_TRUE(dialog.modelLoaded());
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
