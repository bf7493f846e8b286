/*
 * Writes a small archive to disk, opens it in a real main dialog, unpacks a tree selection into a
 * temporary folder, and checks the files and the message that result. Folder answers are queued in
 * the scripted prompts before the command that asks for them, and message boxes collect there in
 * the order shown. Expected contents come from the same list the archive was built from. The last
 * test needs no window and checks the wording of the message from a hand-made report.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "WindowTestSupport.h"
#include "app/MainDialog.h"
#include "app/StatusLine.h"
#include "archive/ui/TreePanel.h"
#include "resources/ResourceIds.h"

namespace vestrel {
namespace {

using namespace res;
using namespace vestrel::testing;
namespace fs = std::filesystem;

// The dialog reaches the scripted prompts through a globally set handler, so the handler is set
// before the dialog is created and taken away before the members are destroyed.
class UnstuffTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Done before the dialog exists, so that a folder remembered from an earlier run plays no
        // part in the test.
        forgetStoredFolder();
        setPromptHandler(&prompts);
        // A fatal failure in SetUp makes the test body be skipped, so no test runs on a dialog
        // that was not created.
        ASSERT_TRUE(dialog.create(kMainDialog));
    }
    // The handler is a plain pointer to a member of this fixture and must not outlive it.
    void TearDown() override { setPromptHandler(nullptr); }

    // Writes the archive into the game folder and then chooses that folder as a user would. A
    // cutData above 0 shortens the archive's data, which leaves the last files incomplete.
    void openGame(const ArchiveFiles& files, std::size_t cutData = 0) {
        writeArchive(game.filePath("data.stuff").toStdString(), files, cutData);
        prompts.folders.push_back(game.path().toStdString());
        dialog.sendCommand(kCmdSetFolder);
    }
    // A path that is not in the tree throws from at(), so a mistyped name fails at once.
    TreeItem folder(const std::string& path) { return dialog.archiveTree().folderItems().at(path); }
    TreeItem child(TreeItem parent, std::size_t n) {
        return dialog.archiveTree().node(parent).children.at(n);
    }
    // Selection and folder answer must both be in place before the command, which uses them while
    // it runs.
    void unstuffInto(TreeItem item) {
        dialog.selectTreeItem(kTree, item);
        prompts.folders.push_back(destination.path().toStdString());
        dialog.sendCommand(kCmdUnstuff);
    }
    std::string out(const std::string& relative) {
        return destination.filePath(QString::fromStdString(relative)).toStdString();
    }
    // Needs at least one box shown. The reference points into the list, so it is good only until
    // the list changes.
    const MessageBoxRequest& lastBox() { return prompts.shown.back(); }

    ScriptedPrompts prompts;
    MainDialog dialog;
    QTemporaryDir game, destination;
};

// Tests refer to these by position, so keep the order. The first holds a zero byte at its start,
// hence the explicit length of 7: three odd bytes and " dds". The others cover a larger file, one
// outside a/b, and an empty one.
const ArchiveFiles kNested = {
    {"a/b/c/d.dds", std::string("\x00\x01\xff dds", 7)},
    {"a/b/e.tri", std::string(3000, 'e')},
    {"a/f.txt", "above the selection"},
    {"a/b/empty.txt", ""},
};

TEST_F(UnstuffTest, SingleFileIsWrittenFlat) {
    openGame(kNested);
    // The folder a/b/c has one file, so child 0 is d.dds.
    unstuffInto(child(folder("a/b/c"), 0));

    EXPECT_EQ(prompts.folderPrompts.back(), "Select folder. The files will be unstuffed there:");
    // None of the folders a/b/c is recreated for a single file.
    EXPECT_EQ(readFile(out("d.dds")), kNested[0].second);
    EXPECT_FALSE(fs::exists(out("a")));
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(lastBox().text, "Unstuffed done");
    EXPECT_EQ(lastBox().caption, "Information");
    EXPECT_EQ(lastBox().icon, MessageIcon::Information);
}

TEST_F(UnstuffTest, NestedFolderKeepsItsStructureFromTheSelectionDown) {
    openGame(kNested);
    unstuffInto(folder("a/b"));

    // The selected folder's own name is kept and what lies above it is dropped: a/b/c/d.dds
    // becomes b/c/d.dds.
    EXPECT_EQ(readFile(out("b/c/d.dds")), kNested[0].second);
    EXPECT_EQ(readFile(out("b/e.tri")), kNested[1].second);
    // A missing file would not compare equal to an empty text, so this shows that the empty file
    // was really created.
    EXPECT_EQ(readFile(out("b/empty.txt")), "");
    EXPECT_FALSE(fs::exists(out("f.txt")));
    EXPECT_FALSE(fs::exists(out("a")));
    EXPECT_EQ(lastBox().text, "Unstuffed done");
    EXPECT_EQ(lastBox().icon, MessageIcon::Information);
    EXPECT_FALSE(dialog.isBlocked());  // the progress dialog has gone
}

TEST_F(UnstuffTest, RootFolderBecomesTheFirstFolderOfTheDestination) {
    openGame(kNested);
    unstuffInto(folder("a"));
    // With nothing above the selection to drop, the paths on disk equal those in the archive.
    EXPECT_EQ(readFile(out("a/f.txt")), "above the selection");
    EXPECT_EQ(readFile(out("a/b/c/d.dds")), kNested[0].second);
}

TEST_F(UnstuffTest, DamagedArchiveNamesTheFilesWrittenWithZeros) {
    // The last two files' data lie past the end of the archive: both are
    // written whole, with zeros in place of what is missing.
    openGame({{"m/ok.txt", "fine"}, {"m/short.txt", "cut"}, {"m/gone.txt", "lost"}}, 5);
    unstuffInto(folder("m"));

    EXPECT_EQ(readFile(out("m/ok.txt")), "fine");
    // As long as "lost", so the size in the archive is kept even when none of the data is there.
    EXPECT_EQ(readFile(out("m/gone.txt")), std::string(4, '\0'));
    ASSERT_EQ(prompts.shown.size(), 1u);
    // The names come as gone, short, not in the order the archive was given. Damaged files count
    // as written, so the text does not speak of failures, but the icon is still a warning.
    EXPECT_EQ(lastBox().text,
              "Unstuffed done\n\n2 files are damaged in their archives, written with zeros in "
              "place of the missing bytes: m/gone.txt, m/short.txt.");
    EXPECT_EQ(lastBox().icon, MessageIcon::Warning);
    // The status line counts all 3 files, damaged ones included, and repeats the same explanation
    // after a semicolon.
    EXPECT_EQ(dialog.statusLine()->outcomeText(),
              "Unstuffed 3 files to " + destination.path().toStdString() +
                  "; 2 files are damaged in their archives, written with zeros in place of the "
                  "missing bytes: m/gone.txt, m/short.txt");
}

TEST_F(UnstuffTest, CancelledPromptOrNoSelectionWritesNothing) {
    openGame(kNested);
    // An empty optional is the user cancelling the folder prompt.
    prompts.folders.push_back(std::nullopt);
    dialog.sendCommand(kCmdUnstuff);
    prompts.folders.push_back(destination.path().toStdString());
    dialog.sendCommand(kCmdUnstuff);  // nothing selected

    EXPECT_TRUE(fs::is_empty(destination.path().toStdString()));
    // Both attempts still end with the plain message, one box each, though nothing was written.
    ASSERT_EQ(prompts.shown.size(), 2u);
    for (const MessageBoxRequest& box : prompts.shown) EXPECT_EQ(box.text, "Unstuffed done");
}

TEST_F(UnstuffTest, UnwritableFolderWritesNothingAndNamesEveryFile) {
    openGame(kNested);
    // A plain file where a folder is expected: nothing can be created below it, and it must come
    // through unchanged.
    const std::string plainFile = destination.filePath("plain").toStdString();
    test::writeFile(plainFile, {});
    QTemporaryDir locked;
    fs::permissions(locked.path().toStdString(), fs::perms::owner_read | fs::perms::owner_exec);
    // /proc takes no new files from anyone; a folder without write
    // permission stops everyone but root.
    std::vector<std::string> folders = {plainFile, "/proc"};
    // Root may write regardless of permissions, so for root this folder would not fail as the test
    // expects.
    if (geteuid() != 0)
        folders.push_back(locked.path().toStdString());
    for (const std::string& where : folders) {
        SCOPED_TRACE(where);
        // Cleared on each pass, so the count below covers this destination alone.
        prompts.shown.clear();
        dialog.selectTreeItem(kTree, folder("a/b"));
        prompts.folders.push_back(where);
        dialog.sendCommand(kCmdUnstuff);

        ASSERT_EQ(prompts.shown.size(), 1u);
        const std::string& text = lastBox().text;
        // Searching backwards from position 0 can only match at the start, so this tests the
        // beginning of the text. The 3 files are those under a/b, the empty one included.
        EXPECT_EQ(text.rfind("Unstuffed done\n\n3 of 3 files could not be written:", 0), 0u)
            << text;
        for (const char* name : {"b/c/d.dds", "b/e.tri", "b/empty.txt"})
            EXPECT_NE(text.find(name), std::string::npos) << name << " in " << text;
        EXPECT_EQ(lastBox().icon, MessageIcon::Warning);
        EXPECT_FALSE(dialog.isBlocked());
    }
    // The destination holds only the file the test made itself, and that file is still empty.
    EXPECT_EQ(test::filesBelow(destination.path().toStdString()),
              std::vector<std::string>{"plain"});
    EXPECT_EQ(fs::file_size(plainFile), 0u);
    EXPECT_TRUE(fs::is_empty(locked.path().toStdString()));
    fs::permissions(locked.path().toStdString(), fs::perms::owner_all);
}

TEST_F(UnstuffTest, UnsafeNamesAreRefusedAndNothingLandsOutside) {
    // The destination sits two folders down in a private one, so names that
    // climb out would land where the test can see them.
    openGame({{"m/ok.txt", "fine"},
              {"m/../../escape.txt", "out"},
              {"m/..\\..\\back.txt", "out"},
              {"m/x/../../../../up.txt", "out"}});
    // From one/two/m, the first climbing name would end at one/escape.txt. From one/two/m/x, four
    // steps up would end in the destination itself, as up.txt. Both places are covered by the
    // listing below.
    const std::string inner = destination.filePath("one/two").toStdString();
    fs::create_directories(inner);
    dialog.selectTreeItem(kTree, folder("m"));
    prompts.folders.push_back(inner);
    dialog.sendCommand(kCmdUnstuff);

    // The ordinary file is still written, so a refused name does not stop the rest. The name with
    // backslashes must leave no file either, although Linux takes a backslash as a normal
    // character.
    EXPECT_EQ(test::filesBelow(destination.path().toStdString()),
              std::vector<std::string>{"one/two/m/ok.txt"});
    EXPECT_FALSE(fs::exists(fs::path(destination.path().toStdString()).parent_path() / "up.txt"));
    ASSERT_EQ(prompts.shown.size(), 1u);
    const std::string& text = lastBox().text;
    EXPECT_NE(text.find("could not be written:"), std::string::npos) << text;
    for (const char* name : {"escape.txt", "up.txt"})
        EXPECT_NE(text.find(name), std::string::npos) << name << " in " << text;
    EXPECT_EQ(lastBox().icon, MessageIcon::Warning);
}

// Seven failures, f0 to f6, are more than the message lists. It names the first five, f0 to f4,
// each with its reason, and ends in dots in place of the others.
TEST(UnstuffMessage, ListsHowManyFailedAndTheFirstFew) {
    ExtractionReport report;
    report.files = 20;
    for (int i = 0; i < 7; ++i) report.failures.push_back({"f" + std::to_string(i), "why"});
    std::string text = unstuffMessage(report);
    // The count gives all 7 failures out of 20 files, not just those listed.
    EXPECT_EQ(text.rfind("Unstuffed done\n\n7 of 20 files could not be written:\nf0 (why)", 0), 0u);
    EXPECT_NE(text.find("f4 (why)"), std::string::npos);
    EXPECT_EQ(text.find("f5"), std::string::npos);
    // The last four characters are a line break and three dots.
    EXPECT_EQ(text.substr(text.size() - 4), "\n...");
}

}  // namespace
}  // namespace vestrel
