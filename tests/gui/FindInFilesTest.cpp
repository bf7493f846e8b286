// Edit > "Find in files...": the shortcut and the menu open it, typing and
// Enter search the files the tree shows, and a match activated by keyboard
// or double-click opens in the viewer, marked; Cancel and Escape stop a
// search that is running.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <functional>

#include "ModalSteps.h"
#include "ModelWindowFixture.h"
#include "archive/ui/EntryViewer.h"
#include "archive/ui/FindInFilesDialog.h"
#include "archive/ui/HexView.h"
#include "archive/ui/TextLinesView.h"
#include "archive/ui/TreeFilter.h"
#include "util/TextFormat.h"

namespace vestrel {
namespace {

using namespace res;
using namespace vestrel::testing;

const ArchiveFiles kFindGame = {
    {"docs/readme.txt", "first line\nthe second needle\n"},
    {"bin/blob.bin", std::string("\0\x01needle\0", 9)},
    {"other/pl.txt", "\xbf\xf3\xb3w NEEDLE"},  // Windows-1250
};

class FindInFilesTest : public ModelWindowFixture {
protected:
    void SetUp() override {
        ModelWindowFixture::SetUp();
        openGame(files, kFindGame);
        dialog.show();
        tree = static_cast<QTreeView*>(dialog.control(kTree));
    }
    // Ctrl+Shift+F in the tree, as a person presses it.
    FindInFilesDialog& openByKey() {
        EXPECT_TRUE(activateWithFocus(dialog.window(), tree));
        QTest::keyClick(tree, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        // The menu's command is posted: it arrives with the next events.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return dialog.findInFiles() && dialog.findInFiles()->isVisible(); }, 2000));
        FindInFilesDialog* find = dialog.findInFiles();
        if (!find)
            std::abort();  // nothing left to test
        EXPECT_TRUE(activateWithFocus(find, find->field()));
        return *find;
    }
    // Types the pattern over the field, presses Enter and waits for the end.
    void search(FindInFilesDialog& find, const QString& pattern) {
        find.field()->selectAll();
        QTest::keyClicks(find.field(), pattern);
        QTest::keyClick(find.field(), Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !find.running(); }, 5000));
    }
    std::vector<std::string> rows(const FindInFilesDialog& find) {
        std::vector<std::string> texts;
        for (int i = 0; i < find.list()->count(); ++i)
            texts.push_back(find.list()->item(i)->text().toStdString());
        return texts;
    }
    QTemporaryDir files;
    QTreeView* tree = nullptr;
};

TEST_F(FindInFilesTest, MatchesListedAndOpenedInTheViewerByKeyAndDoubleClick) {
    FindInFilesDialog& find = openByKey();
    QTest::keyClick(find.ignoreCaseBox(), Qt::Key_Space);
    search(find, "needle");
    EXPECT_EQ(find.countText(), "3 matches in 3 files");
    // Archive order: the entries as the archive holds them.
    EXPECT_EQ(rows(find),
              (std::vector<std::string>{"docs/readme.txt:2:the second needle",
                                        "bin/blob.bin:0x2:6e 65 65 64 6c 65",
                                        "other/pl.txt:1:\xc5\xbc\xc3\xb3\xc5\x82w NEEDLE"}));

    // A double-click on the first row: line 2 of the readme, marked.
    // (A double-click is a click, then a second press the system reports as
    // a double-click.)
    QListWidget* list = find.list();
    const QPoint first = list->visualItemRect(list->item(0)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, first);
    ASSERT_NE(dialog.viewer(), nullptr);
    EntryViewer& viewer = *dialog.viewer();
    EXPECT_TRUE(viewer.isVisible());
    EXPECT_EQ(viewer.shownIndex(), dialog.archives().findEntry("docs/readme.txt"));
    EXPECT_EQ(viewer.textView().markStart(), 11 + 11);
    EXPECT_EQ(viewer.textView().markedText().toStdString(), "needle");

    // Down, Enter: the binary match, its bytes marked in the hex view.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(viewer.shownKind(), ContentKind::Binary);
    EXPECT_EQ(viewer.hexView().markOffset(), 2u);
    EXPECT_EQ(viewer.hexView().markLength(), 6u);

    // The Polish line: the column counted in characters.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(viewer.shownIndex(), dialog.archives().findEntry("other/pl.txt"));
    EXPECT_EQ(viewer.textView().markedText().toStdString(), "NEEDLE");
}

TEST_F(FindInFilesTest, TheMenuOpensItAndTheFilterNarrowsTheSearchAndSaysSo) {
    dialog.treeFilter()->field()->setText("other");
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.treeFilter()->settled(); }, 5000));

    const auto [bar, edit] = menuBarMenu(dialog.window(), "&Edit");
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(activateWithFocus(dialog.window(), tree));
    setPromptHandler(nullptr);
    {
        ModalSteps taken({ModalSteps::choose("Find in files...")});
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(edit).center());
        QTest::qWait(50);
    }
    setPromptHandler(&prompts);
    // The menu's command is posted: it arrives with the next events.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.findInFiles() != nullptr; }, 2000));
    FindInFilesDialog& find = *dialog.findInFiles();
    ASSERT_TRUE(QTest::qWaitFor([&] { return find.isVisible(); }, 2000));
    ASSERT_TRUE(activateWithFocus(&find, find.field()));
    search(find, "NEEDLE");
    EXPECT_EQ(rows(find),
              (std::vector<std::string>{"other/pl.txt:1:\xc5\xbc\xc3\xb3\xc5\x82w NEEDLE"}));
    EXPECT_EQ(find.countText(),
              "1 match in 1 file (searched 1 of 3 files: the tree's filter 'other')");
    // Text only files the filter hides hold: it says what it searched, and
    // one click searches every file.
    search(find, "needle");
    EXPECT_EQ(find.countText(),
              "0 matches in 0 files (searched 1 of 3 files: the tree's filter 'other')");
    ASSERT_TRUE(find.everyFileButton()->isVisible());
    QTest::mouseClick(find.everyFileButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !find.running(); }, 5000));
    EXPECT_EQ(find.countText(), "2 matches in 2 files");
    EXPECT_FALSE(find.everyFileButton()->isVisible());

    // Down in the field goes to the matches, the first one current and in view.
    ASSERT_TRUE(activateWithFocus(&find, find.field()));
    QTest::keyClick(find.windowHandle(), Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), find.list());
    EXPECT_EQ(find.list()->currentRow(), 0);
}

TEST_F(FindInFilesTest, ABadRegularExpressionIsNamedAndSearchesNothing) {
    FindInFilesDialog& find = openByKey();
    QTest::keyClick(find.regexBox(), Qt::Key_Space);
    search(find, "need(le");
    EXPECT_EQ(find.list()->count(), 0);
    EXPECT_EQ(find.countText().rfind("Bad regular expression: missing closing parenthesis", 0), 0u)
        << find.countText();
    // Reading the folder again empties the list: its matches point into the
    // archives that were closed.
    search(find, "ne+dle");
    EXPECT_EQ(find.list()->count(), 2);
    dialog.setGameFolder(files.path().toStdString());
    EXPECT_EQ(find.list()->count(), 0);
}

// Each file a match on its first line, then a line the regular expression
// backtracks over until it gives up: milliseconds a file, seconds for them
// all, so the search is still running long after its first match is listed.
ArchiveFiles slowGame(int count) {
    ArchiveFiles files;
    for (int i = 0; i < count; ++i)
        files.push_back({formatC("many/f%04d.txt", i), "needle\n" + std::string(30, 'a') + "!\n"});
    return files;
}

TEST_F(FindInFilesTest, CancelAndEscapeStopARunningSearchAndFindRunsAgain) {
    constexpr int kFiles = 2000;
    QTemporaryDir slow;
    openGame(slow, slowGame(kFiles));
    FindInFilesDialog& find = openByKey();
    QTest::keyClick(find.regexBox(), Qt::Key_Space);
    QPushButton* findButton = nullptr;
    for (QPushButton* b : find.findChildren<QPushButton*>())
        if (b->text() == "&Find")
            findButton = b;
    ASSERT_NE(findButton, nullptr);

    const struct {
        const char* name;
        std::function<void()> stop;
    } ways[] = {
        {"a click on Cancel", [&] { QTest::mouseClick(find.cancelButton(), Qt::LeftButton); }},
        {"Escape", [&] { QTest::keyClick(find.field(), Qt::Key_Escape); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        ASSERT_TRUE(activateWithFocus(&find, find.field()));
        find.field()->selectAll();
        QTest::keyClicks(find.field(), "needle|(a+)+$");
        QTest::keyClick(find.field(), Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return find.list()->count() > 0; }, 5000));
        ASSERT_TRUE(find.running());
        ASSERT_TRUE(find.cancelButton()->isEnabled());

        way.stop();
        // The search has stopped, and all it found is listed; what the
        // worker posted before it stopped still arrives and must add nothing.
        EXPECT_FALSE(find.running());
        const int n = find.list()->count();
        QTest::qWait(200);
        EXPECT_EQ(find.list()->count(), n);
        EXPECT_FALSE(find.cancelButton()->isEnabled());
        const std::string tally =
            n == 1 ? std::string("1 match in 1 file") : formatC("%d matches in %d files", n, n);
        EXPECT_EQ(
            find.countText().rfind(
                formatC("Cancelled: %s (%d of %d files searched)", tally.c_str(), n, kFiles), 0),
            0u)
            << find.countText();
        EXPECT_LT(n, kFiles);

        // Find again, a pattern that is quick: it runs to the end.
        find.field()->selectAll();
        QTest::keyClicks(find.field(), "needle");
        QTest::mouseClick(findButton, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !find.running(); }, 10000));
        EXPECT_EQ(find.countText(), formatC("%d matches in %d files", kFiles, kFiles));
        EXPECT_EQ(find.list()->count(), kFiles);
    }
}

}  // namespace
}  // namespace vestrel
