// Items dragged out of the tree into another program: a real drag, the
// pointer moved by X events (xdotool), dropped on a window of another
// process that copies what it is given the way a file manager does.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTreeView>
#include <cstdlib>
#include <filesystem>

#include "ModelWindowFixture.h"
#include "app/Controls.h"
#include "app/TreeModel.h"
#include "archive/ui/ProgressDialog.h"

namespace vestrel {
namespace {

using namespace res;
using namespace vestrel::testing;

constexpr int kSinkX = 1200, kSinkY = 300;  // right of the window, on the 1600 x 1200 screen

class DragOutTest : public ModelWindowFixture {
protected:
    void SetUp() override {
        ModelWindowFixture::SetUp();
        if (QStandardPaths::findExecutable("xdotool").isEmpty())
            GTEST_FAIL() << "xdotool is missing (scripts/install-deps installs it)";
        dialog.show();
        dialog.window()->move(10, 10);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.window()));
    }

    // Where the item's row is on the screen.
    QPoint onScreen(TreeItem item) {
        auto* tree = static_cast<TreeControl*>(dialog.control(kTree));
        const QModelIndex index = tree->treeModel().indexOf(item);
        tree->scrollTo(index);
        return tree->viewport()->mapToGlobal(tree->visualRect(index).center());
    }

    // Presses on from, moves in steps to the sink and lets go there; gives
    // what the sink printed, once it has taken the drop and exited.
    std::string dragToSink(QPoint from, const std::string& out) {
        QProcess sink;
        sink.start(QString::fromLocal8Bit(std::getenv("VESTREL_DROP_SINK")),
                   {QString::fromStdString(out), QString::number(kSinkX), QString::number(kSinkY)});
        std::string printed;
        while (printed.find("ready") == std::string::npos && sink.waitForReadyRead(10000))
            printed += sink.readAllStandardOutput().toStdString();
        if (printed.find("ready") == std::string::npos) {
            ADD_FAILURE() << "the sink window did not come up";
            return {};
        }
        const QPoint to(kSinkX + 120, kSinkY + 120);
        auto at = [](QPoint p) { return QString::number(p.x()) + " " + QString::number(p.y()); };
        const QString script =
            "xdotool mousemove " + at(from) + " sleep 0.3 mousedown 1" + " sleep 0.3 mousemove " +
            at(from + QPoint(8, 4)) + " sleep 0.2 mousemove " + at(from + QPoint(40, 10)) +
            " sleep 0.5 mousemove " + at((from + to) / 2) + " sleep 0.3 mousemove " + at(to) +
            " sleep 0.3 mousemove " + at(to + QPoint(5, 5)) + " sleep 0.5 mouseup 1";
        QProcess pointer;
        pointer.start("sh", {"-c", script});
        QElapsedTimer clock;
        clock.start();
        while (sink.state() != QProcess::NotRunning && clock.elapsed() < 20000) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            sink.waitForFinished(10);
        }
        pointer.waitForFinished(5000);
        printed += sink.readAllStandardOutput().toStdString();
        EXPECT_EQ(sink.exitCode(), 0) << printed;
        return printed;
    }
};

TEST_F(DragOutTest, FilesAndFoldersArriveInTheProgramTheyAreDroppedOn) {
    const TreeItem readme = itemOf("readme.txt"),
                   ship = dialog.archiveTree().folderItem("models/ship");
    dialog.setTreeItemExpanded(kTree, dialog.archiveTree().folderItem("models"), true);
    dialog.selectTreeItems(kTree, {ship, readme});
    QTemporaryDir out;
    const std::string printed = dragToSink(onScreen(readme), out.path().toStdString());
    EXPECT_NE(printed.find("dropped"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("not copied"), std::string::npos) << printed;
    EXPECT_EQ(readFile(out.filePath("readme.txt").toStdString()), "hello");
    EXPECT_EQ(readFile(out.filePath("ship/hull.tri").toStdString()), kModelGame[0].second);
    EXPECT_EQ(readFile(out.filePath("ship/hull_d.dds").toStdString()), kModelGame[1].second);
    EXPECT_EQ(readFile(out.filePath("ship/deck_d.dds").toStdString()), kModelGame[2].second);
    EXPECT_FALSE(std::filesystem::exists(out.filePath("crate.tri").toStdString()));
}

// Past 64 files the drag's files are written behind the progress box while
// the button is held; the drag goes on once they are all there.
TEST_F(DragOutTest, ALargeFolderIsWrittenBehindTheProgressBoxThenHandedOver) {
    ArchiveFiles many;
    for (int i = 0; i < 100; ++i) many.push_back({"many/f" + std::to_string(i) + ".bin", "x"});
    QTemporaryDir big;
    openGame(big, many);
    std::size_t shown = 0;
    ProgressDialog::beforeFile = [&](ProgressDialog&, std::size_t) { ++shown; };
    QTemporaryDir out;
    const std::string printed =
        dragToSink(onScreen(dialog.archiveTree().folderItem("many")), out.path().toStdString());
    ProgressDialog::beforeFile = nullptr;
    EXPECT_EQ(shown, 100u);
    EXPECT_NE(printed.find("dropped"), std::string::npos) << printed;
    EXPECT_EQ(readFile(out.filePath("many/f99.bin").toStdString()), "x");
}

}  // namespace
}  // namespace vestrel
