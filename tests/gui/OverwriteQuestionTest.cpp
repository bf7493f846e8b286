// Unstuff and Extract to... never write over a file unasked: each file that
// is there already gets the question, answered here by clicking its buttons
// (or Escape); the closing box and the status bar count what was replaced,
// skipped and written. Also the counts after Cancel and for a damaged entry.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QThread>
#include <deque>
#include <filesystem>

#include "ModalSteps.h"
#include "ModelWindowFixture.h"
#include "app/StatusLine.h"
#include "archive/ui/ProgressDialog.h"

namespace vestrel {
namespace {

using namespace res;
using namespace vestrel::testing;
namespace fs = std::filesystem;

class OverwriteTest : public ModelWindowFixture {
protected:
    void SetUp() override {
        ModelWindowFixture::SetUp();
        dialog.show();
        ASSERT_TRUE(activateWithFocus(dialog.window(), dialog.control(kTree)));
        dest = destination.path().toStdString();
    }
    std::string out(const std::string& relative) { return dest + "/" + relative; }
    void there(const std::string& relative) {
        fs::create_directories(fs::path(out(relative)).parent_path());
        test::writeFile(out(relative), test::bytesOf("old"));
    }
    // Selects the items and presses Ctrl+U, the folder picker answered with
    // the destination; the questions are answered in order.
    // "Escape" presses the key, anything else clicks the button of that text.
    std::vector<std::string> unstuff(const std::vector<TreeItem>& items,
                                     const std::vector<QString>& answers) {
        dialog.selectTreeItems(kTree, items);
        prompts.folders.push_back(dest);
        std::vector<std::string> asked;
        auto record = [&](QMessageBox* box) {
            asked.push_back(box->text().toStdString());
            EXPECT_EQ(box->windowTitle(), "Unstuff");
        };
        std::deque<ModalSteps::Step> steps;
        for (const QString& answer : answers) {
            if (answer != "Escape") {
                steps.push_back(ModalSteps::press(answer, record));
                continue;
            }
            steps.push_back([record](QWidget* w) {
                auto* box = qobject_cast<QMessageBox*>(w);
                ASSERT_NE(box, nullptr);
                record(box);
                QTest::keyClick(w, Qt::Key_Escape);
            });
        }
        EXPECT_TRUE(activateWithFocus(dialog.window(), dialog.control(kTree)));
        ModalSteps questions(std::move(steps));
        QTest::keyClick(dialog.window()->windowHandle(), Qt::Key_U, Qt::ControlModifier);
        return asked;
    }
    std::string box() { return prompts.shown.empty() ? "" : prompts.shown.back().text; }
    std::string status() { return dialog.statusLine()->outcomeText(); }
    TreeItem ship() { return dialog.archiveTree().folderItem("models/ship"); }

    QTemporaryDir destination;
    std::string dest;
};

const std::string kHull = kModelGame[0].second, kHullD = kModelGame[1].second,
                  kDeckD = kModelGame[2].second;

// One file, written on the spot: each single answer.
TEST_F(OverwriteTest, AFileThatIsThereIsReplacedOnlyWhenTheUserSaysSo) {
    there("readme.txt");
    auto asked = unstuff({itemOf("readme.txt")}, {"&Skip"});
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(prompts.dialogs, std::vector<std::string>{"Unstuff"});  // asked through the prompts
    EXPECT_EQ(asked[0], "This file is there already:\n" + out("readme.txt") +
                            "\n\nReplace it with the one from the archive?");
    EXPECT_EQ(readFile(out("readme.txt")), "old");
    EXPECT_EQ(box(), "Unstuffed done\n\n0 of 1 file written to " + dest +
                         ".\n1 skipped: it was there already.");
    EXPECT_EQ(status(), "Unstuffed 0 of 1 file to " + dest + "; 1 skipped, already there");

    unstuff({itemOf("readme.txt")}, {"Escape"});
    EXPECT_EQ(readFile(out("readme.txt")), "old");
    EXPECT_EQ(box(), "Unstuffed done\n\n0 of 1 file written to " + dest +
                         ".\nCancelled: 1 file not written.");
    EXPECT_EQ(status(), "Unstuffed 0 of 1 file to " + dest + "; cancelled, 1 not written");

    unstuff({itemOf("readme.txt")}, {"&Replace"});
    EXPECT_EQ(readFile(out("readme.txt")), "hello");
    EXPECT_EQ(box(), "Unstuffed done\n\n1 of 1 file written to " + dest +
                         ".\n1 of them replaced a file that was there.");
    EXPECT_EQ(status(), "Unstuffed 1 file to " + dest + " (1 replaced)");

    // A file that is not there is written without a question, as always.
    fs::remove(out("readme.txt"));
    EXPECT_TRUE(unstuff({itemOf("readme.txt")}, {}).empty());
    EXPECT_EQ(readFile(out("readme.txt")), "hello");
    EXPECT_EQ(box(), "Unstuffed done");
}

// A folder, written by the worker behind the progress box: the "all"
// answers ask once, and Cancel stops at the file asked about. Display order
// of the ship folder: deck_d.dds, hull.tri, hull_d.dds.
TEST_F(OverwriteTest, AFolderAsksPerFileUntilAnAllAnswer) {
    for (const char* name : {"ship/deck_d.dds", "ship/hull.tri", "ship/hull_d.dds"}) there(name);
    auto asked = unstuff({ship()}, {"&Replace", "&Skip", "Cancel"});
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_NE(asked[0].find(out("ship/deck_d.dds")), std::string::npos) << asked[0];
    EXPECT_NE(asked[2].find(out("ship/hull_d.dds")), std::string::npos) << asked[2];
    EXPECT_EQ(readFile(out("ship/deck_d.dds")), kDeckD);
    EXPECT_EQ(readFile(out("ship/hull.tri")), "old");
    EXPECT_EQ(readFile(out("ship/hull_d.dds")), "old");
    EXPECT_EQ(box(), "Unstuffed done\n\n1 of 3 files written to " + dest +
                         ".\n1 of them replaced a file that was there.\n1 skipped: it was "
                         "there already.\nCancelled: 1 file not written.");
    EXPECT_EQ(status(), "Unstuffed 1 of 3 files to " + dest +
                            " (1 replaced); 1 skipped, already there; cancelled, 1 not written");
    EXPECT_FALSE(dialog.isBlocked());

    EXPECT_EQ(unstuff({ship()}, {"S&kip all"}).size(), 1u);
    EXPECT_EQ(readFile(out("ship/hull.tri")), "old");
    EXPECT_EQ(status(), "Unstuffed 0 of 3 files to " + dest + "; 3 skipped, already there");

    // Replace all, with a file that is not there written without asking.
    fs::remove(out("ship/deck_d.dds"));
    EXPECT_EQ(unstuff({ship(), itemOf("readme.txt")}, {"Replace &all"}).size(), 1u);
    EXPECT_EQ(readFile(out("ship/hull.tri")), kHull);
    EXPECT_EQ(readFile(out("ship/hull_d.dds")), kHullD);
    EXPECT_EQ(readFile(out("ship/deck_d.dds")), kDeckD);
    EXPECT_EQ(readFile(out("readme.txt")), "hello");
    EXPECT_EQ(box(), "Unstuffed done\n\n4 of 4 files written to " + dest +
                         ".\n2 of them replaced files that were there.");
    EXPECT_EQ(status(), "Unstuffed 4 files to " + dest + " (2 replaced)");
}

// A handler of the prompts answers the question as it answers the others,
// with no box coming up; an "all" answer still holds for the rest of the run.
TEST_F(OverwriteTest, TheQuestionIsAnsweredThroughThePrompts) {
    for (const char* name : {"ship/deck_d.dds", "ship/hull.tri", "ship/hull_d.dds"}) there(name);
    prompts.dialogButtons = {"&Skip", "Replace &all"};
    EXPECT_TRUE(unstuff({ship()}, {}).empty());
    EXPECT_EQ(prompts.dialogs, (std::vector<std::string>{"Unstuff", "Unstuff"}));
    EXPECT_EQ(readFile(out("ship/deck_d.dds")), "old");
    EXPECT_EQ(readFile(out("ship/hull.tri")), kHull);
    EXPECT_EQ(readFile(out("ship/hull_d.dds")), kHullD);
}

// Two entries of one path in one run: the second is written over the first
// without a question (the last one stays, as always).
TEST_F(OverwriteTest, TheRunDoesNotAskAboutFilesItWroteItself) {
    QTemporaryDir twice;
    openGame(twice, {{"d/same.txt", "first"}, {"d/same.txt", "second"}});
    EXPECT_TRUE(unstuff({dialog.archiveTree().folderItem("d")}, {}).empty());
    EXPECT_EQ(readFile(out("d/same.txt")), "second");
}

// Cancel clicked while the second of five files is written: that one is
// finished, the rest are not started, and both the box and the status bar
// say how many were written and how many not.
TEST_F(OverwriteTest, AfterCancelTheCountsSayWhatWasWrittenAndWhatNot) {
    std::string countWhenCancelled;
    ProgressDialog::beforeFile = [&](ProgressDialog& progress, std::size_t index) {
        if (index != 1)
            return;
        QMetaObject::invokeMethod(
            progress.window(),
            [&] {
                countWhenCancelled = progress.text(kProgressCount);
                QTest::mouseClick(progress.control(kProgressCancel), Qt::LeftButton);
            },
            Qt::QueuedConnection);
        while (!progress.cancelRequested()) QThread::msleep(1);
    };
    unstuff({dialog.archiveTree().folderItem("models")}, {});
    ProgressDialog::beforeFile = nullptr;
    EXPECT_EQ(countWhenCancelled, "2 of 5");
    // Display order: broken.tri, crate.tri, then the ship folder.
    EXPECT_TRUE(fs::exists(out("models/broken.tri")));
    EXPECT_TRUE(fs::exists(out("models/crate.tri")));
    EXPECT_FALSE(fs::exists(out("models/ship")));
    EXPECT_EQ(box(), "Unstuffed done\n\n2 of 5 files written to " + dest +
                         ".\nCancelled: 3 files not written.");
    EXPECT_EQ(prompts.shown.back().icon, MessageIcon::Warning);
    EXPECT_EQ(status(), "Unstuffed 2 of 5 files to " + dest + "; cancelled, 3 not written");
}

// Entries whose data the archive has only in part are written whole, with
// zeros for the rest: written, and named once, the same in box and bar.
TEST_F(OverwriteTest, ADamagedEntryIsReportedOnceWithItsName) {
    QTemporaryDir damaged;
    writeArchive(damaged.filePath("data.stuff").toStdString(),
                 {{"m/ok.txt", "fine"}, {"m/short.txt", "cut"}}, 2);
    prompts.folders.push_back(damaged.path().toStdString());
    dialog.sendCommand(kCmdSetFolder);
    unstuff({itemOf("m/short.txt")}, {});
    EXPECT_EQ(readFile(out("short.txt")), std::string("c\0\0", 3));
    const std::string note =
        "m/short.txt is damaged in its archive: written with zeros in "
        "place of 2 missing of its 3 bytes";
    EXPECT_EQ(box(), "Unstuffed done\n\n" + note + ".");
    EXPECT_EQ(prompts.shown.back().icon, MessageIcon::Warning);
    EXPECT_EQ(status(), "Unstuffed 1 file to " + dest + "; " + note);

    unstuff({dialog.archiveTree().folderItem("m")}, {});
    EXPECT_EQ(readFile(out("m/ok.txt")), "fine");
    EXPECT_EQ(box(), "Unstuffed done\n\n" + note + ".");
    EXPECT_EQ(status(), "Unstuffed 2 files to " + dest + "; " + note);
}

}  // namespace
}  // namespace vestrel
