// "Replace with file..." and "Import model into archive..." in the tree's
// shortcut menu: the question first, the archive rewritten (or left exactly
// as it was), the folder read again with the tree's state kept.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QApplication>
#include <QLineEdit>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

#include "ModelWindowFixture.h"
#include "app/StatusLine.h"
#include "archive/ui/TreeFilter.h"
#include "support/ArchiveBuilder.h"

namespace vestrel {
namespace {

using namespace res;
using namespace vestrel::testing;
namespace fs = std::filesystem;

// Drives the window against data.stuff in the game folder. The helpers look up entries and folders
// by path at each call, because an edit makes the window read its archives again and numbers from
// before may no longer fit.
class ArchiveEditWindowTest : public ModelWindowFixture {
protected:
    std::string archive() { return game.filePath("data.stuff").toStdString(); }
    std::string backup() { return archive() + ".orig"; }
    // Written outside the game folder, so filesInGame counts just the archive and what a command
    // leaves beside it.
    std::string file(const std::string& name, const std::string& contents) {
        const std::string path = sources.filePath(QString::fromStdString(name)).toStdString();
        test::writeFile(path, test::bytesOf(contents));
        return path;
    }
    // The entry's bytes as the window's archives now hold them.
    std::string entryBytes(const std::string& path) {
        // A missing entry gives a text that no expected contents equal, so the check fails
        // readably instead of indexing with a negative number.
        const std::int32_t index = dialog.archives().findEntry(path);
        if (index < 0)
            return "<missing>";
        return asString(ArchiveSet::readEntry(dialog.archives().entries()[std::size_t(index)]));
    }
    // Picks file for the selected item's command and answers the question.
    void run(int command, const std::string& picked, int answer) {
        // All three replies are queued first, since the message below opens the menu and sets off
        // the whole exchange. The item must be selected beforehand, and the command has to get as
        // far as its question, or the answer stays queued.
        prompts.files.push_back(FileDialogResult{picked, fs::path(picked).filename().string(), 1});
        prompts.answers.push_back(answer);
        prompts.menuChoices.push_back(command);
        dialog.sendMessage({MessageKind::Notify, kTree, NotifyCode::ContextMenu});
    }
    TreeItem folder(const std::string& path) { return dialog.archiveTree().folderItem(path); }
    std::string outcome() { return dialog.statusLine()->outcomeText(); }
    std::size_t filesInGame() {
        // Not recursive: 1 means the archive alone, 2 the archive and its backup.
        std::size_t n = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(game.path().toStdString()))
            ++n;
        return n;
    }

    QTemporaryDir sources;
};

TEST_F(ArchiveEditWindowTest, ReplaceRewritesTheEntryAndKeepsTheTreeAsItWas) {
    // Shows a model other than the entry to be replaced, so its vertex count can later prove that
    // the view was left alone.
    ASSERT_TRUE(
        dialog.modelPanel().loadModelFromEntry(dialog.archives().findEntry("models/crate.tri")));
    const std::uint32_t crateVertices = dialog.model().header.vertexCount;
    dialog.setTreeItemExpanded(kTree, folder("models"), true);
    dialog.setTreeItemExpanded(kTree, folder("models/ship"), true);
    // Two items are selected, but the command acts on one, deck_d.dds; both must be selected again
    // afterwards.
    dialog.selectTreeItems(kTree, {itemOf("models/ship/deck_d.dds"), itemOf("readme.txt")});
    const std::string before = *readFile(archive());

    run(kCmdReplaceWithFile, file("deck.dds", "DDS a new deck, longer than before"), kButtonYes);

    ASSERT_FALSE(prompts.shown.empty());
    const MessageBoxRequest& question = prompts.shown.front();
    EXPECT_TRUE(question.yesNo);
    EXPECT_EQ(question.caption, "Replace with file");
    EXPECT_NE(question.text.find("This rewrites the archive " + archive() + "."), std::string::npos)
        << question.text;
    EXPECT_NE(question.text.find("Its original is kept as data.stuff.orig."), std::string::npos);
    EXPECT_EQ(prompts.shown.size(), 1u);  // no box on success

    EXPECT_EQ(entryBytes("models/ship/deck_d.dds"), "DDS a new deck, longer than before");
    EXPECT_EQ(entryBytes("readme.txt"), "hello");
    EXPECT_EQ(readFile(backup()), before);
    EXPECT_TRUE(dialog.isTreeItemExpanded(kTree, folder("models")));
    EXPECT_TRUE(dialog.isTreeItemExpanded(kTree, folder("models/ship")));
    EXPECT_EQ(dialog.treeSelection(kTree), itemOf("models/ship/deck_d.dds"));
    EXPECT_EQ(dialog.treeSelectedItems(kTree).size(), 2u);
    EXPECT_EQ(outcome(),
              "Replaced models/ship/deck_d.dds in data.stuff; the original is kept as "
              "data.stuff.orig");
    EXPECT_EQ(dialog.model().header.vertexCount, crateVertices);  // another entry: not read again

    // A second change says the backup stays; it keeps the first original.
    dialog.selectTreeItem(kTree, itemOf("readme.txt"));
    // By now the archive holds the new deck. A backup made again at this point would contain it
    // and differ from before.
    run(kCmdReplaceWithFile, file("readme.txt", "bye"), kButtonYes);
    EXPECT_NE(prompts.shown.back().text.find(
                  "Its original, kept as data.stuff.orig at its first change, stays as it is."),
              std::string::npos);
    EXPECT_EQ(entryBytes("readme.txt"), "bye");
    EXPECT_EQ(readFile(backup()), before);
}

TEST_F(ArchiveEditWindowTest, ImportConvertsAnObjAndKeepsTheReplacedModelsHeader) {
    ASSERT_TRUE(
        dialog.modelPanel().loadModelFromEntry(dialog.archives().findEntry("models/crate.tri")));
    // The imported quad reaches x = 2, so a crate that already had this bound would make the later
    // checks prove nothing.
    ASSERT_NE(dialog.model().header.boundsMax[0], 2.0f);
    dialog.selectTreeItem(kTree, itemOf("models/crate.tri"));
    // One face with four corners becomes two triangles, and its largest x is 2.
    const std::string obj = file("quad.obj", "v 0 0 0\nv 2 0 0\nv 2 2 0\nv 0 2 0\nf 1 2 3 4\n");

    const std::vector<PopupMenuItem>* menu = nullptr;
    run(kCmdImportIntoArchive, obj, kButtonYes);
    menu = &prompts.menus.back();
    std::vector<std::string> texts;
    // Picks the two edit commands out of the whole menu and marks a greyed one, so one comparison
    // covers text, order and state.
    for (const PopupMenuItem& item : *menu)
        if (item.command == kCmdReplaceWithFile || item.command == kCmdImportIntoArchive)
            texts.push_back(item.text + (item.enabled ? "" : " (off)"));
    EXPECT_EQ(texts,
              (std::vector<std::string>{"Replace with file...", "Import model into archive..."}));

    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].caption, "Import model into archive");
    // Compares up to the first blank line; the text after it is not looked at here.
    EXPECT_EQ(
        prompts.shown[0].text.substr(0, prompts.shown[0].text.find("\n\n")),
        "Import " + obj + " into models/crate.tri?\n1 surface(s), 2 triangle(s); no textures");

    // Read into a model of its own, so the result comes from the archive and not from what the
    // window shows.
    TriModel imported;
    const std::int32_t index = dialog.archives().findEntry("models/crate.tri");
    ASSERT_GE(index, 0);
    ASSERT_TRUE(imported.readEntry(dialog.archives().entries()[std::size_t(index)]));
    EXPECT_EQ(imported.triangleTotal, 2u);
    EXPECT_EQ(imported.header.versionMinor, 0);  // the crate's 1.0, not the default 1.4
    EXPECT_FLOAT_EQ(imported.header.boundsMax[0], 2.0f);
    EXPECT_TRUE(fs::exists(backup()));
    EXPECT_EQ(dialog.treeSelection(kTree), itemOf("models/crate.tri"));
    EXPECT_EQ(outcome(),
              "Imported quad.obj as models/crate.tri in data.stuff; the original is kept as "
              "data.stuff.orig");
    // The crate was shown: the window now shows what the archive holds.
    EXPECT_FLOAT_EQ(dialog.model().header.boundsMax[0], 2.0f);
    EXPECT_EQ(dialog.caption(), "Vestrel - models/crate.tri");

    // On a file that is not a model the command is offered but greyed.
    dialog.selectTreeItem(kTree, itemOf("readme.txt"));
    // nullopt stands for closing the menu without a choice; the menu is still recorded for the
    // loop below.
    prompts.menuChoices.push_back(std::nullopt);
    dialog.sendMessage({MessageKind::Notify, kTree, NotifyCode::ContextMenu});
    for (const PopupMenuItem& item : prompts.menus.back()) {
        if (item.command == kCmdImportIntoArchive || item.command == kCmdReplaceWithFile) {
            EXPECT_EQ(item.enabled, item.command == kCmdReplaceWithFile) << item.text;
        }
    }
}

TEST_F(ArchiveEditWindowTest, NoInTheQuestionOrAnImportThatFailsChangesNothing) {
    const std::string before = *readFile(archive());
    dialog.selectTreeItem(kTree, itemOf("readme.txt"));
    run(kCmdReplaceWithFile, file("new.txt", "new"), kButtonNo);

    dialog.selectTreeItem(kTree, itemOf("models/crate.tri"));
    // Queued by hand and not through run: this import fails before any question, and an unused
    // answer would stay in the queue.
    prompts.files.push_back(
        FileDialogResult{file("bad.obj", "v 0 0 nan\nf 1 1 1\n"), "bad.obj", 1});
    prompts.menuChoices.push_back(kCmdImportIntoArchive);
    dialog.sendMessage({MessageKind::Notify, kTree, NotifyCode::ContextMenu});
    ASSERT_EQ(prompts.shown.size(), 2u);
    EXPECT_EQ(prompts.shown[1].caption, "Error");
    // rfind with position 0 can match only at the start, so this tests how the text begins and
    // leaves the reason after it open.
    EXPECT_EQ(prompts.shown[1].text.rfind("The model was not imported:\n", 0), 0u)
        << prompts.shown[1].text;

    EXPECT_EQ(readFile(archive()), before);
    EXPECT_FALSE(fs::exists(backup()));
    EXPECT_EQ(filesInGame(), 1u);
    EXPECT_EQ(entryBytes("readme.txt"), "hello");
}

// A rewrite that fails part-way leaves the archive byte for byte as it was,
// no temporary file, and says why.
TEST_F(ArchiveEditWindowTest, AFailedRewriteLeavesTheArchiveAsItWas) {
    struct Case {
        const char* what;
        bool missingSource;
        bool fileSizeLimit;
    };
    const Case cases[] = {
        {"the picked file is gone", true, false},
        {"a write fails part-way (file size limit)", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before = *readFile(archive());
        // Written while the limit is still off, or the helper's own write would be stopped at 1024
        // bytes.
        const std::string picked = file("big.tri", hullModel());  // a model, over 1024 bytes
        if (c.missingSource)
            fs::remove(picked);
        dialog.setTreeItemExpanded(kTree, folder("models"), true);
        dialog.selectTreeItem(kTree, itemOf("models/broken.tri"));
        prompts.shown.clear();

        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        // By default SIGXFSZ ends the process when a write passes the limit; ignored, it lets the
        // write fail with an error that the window can report.
        auto previous = std::signal(SIGXFSZ, SIG_IGN);
        if (c.fileSizeLimit) {
            rlimit small = saved;
            // Only the soft limit drops. The hard limit stays, so the process may raise the soft
            // one again afterwards.
            small.rlim_cur = 1024;
            setrlimit(RLIMIT_FSIZE, &small);
        }
        run(kCmdReplaceWithFile, picked, kButtonYes);
        // Limit and signal handling are process-wide, so both are put back before the first
        // ASSERT, which could leave the test early.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);

        ASSERT_EQ(prompts.shown.size(), 2u);
        EXPECT_EQ(prompts.shown[1].caption, "Error");
        EXPECT_EQ(prompts.shown[1].icon, MessageIcon::Error);
        EXPECT_EQ(prompts.shown[1].text.rfind("The archive was not changed:\n", 0), 0u)
            << prompts.shown[1].text;
        EXPECT_EQ(readFile(archive()), before);
        EXPECT_EQ(filesInGame(), 1u);  // no temporary file, no backup
        EXPECT_EQ(outcome(), "Replace with file failed; data.stuff is unchanged");
        EXPECT_EQ(entryBytes("models/broken.tri"), "not a model");
        // The archives were let go for the change and read again: the tree
        // is as it was.
        EXPECT_TRUE(dialog.isTreeItemExpanded(kTree, folder("models")));
        EXPECT_EQ(dialog.treeSelection(kTree), itemOf("models/broken.tri"));
    }
}

// While the tree is filtered, the filtered tree comes back with the same
// selection, and clearing the filter still brings back the folders that
// were open before filtering.
TEST_F(ArchiveEditWindowTest, AFilteredTreeKeepsItsSelectionAndTheFullTreeItsFolders) {
    dialog.show();
    // Opened before filtering: this is the state that has to come back when the filter is cleared.
    dialog.setTreeItemExpanded(kTree, folder("models"), true);
    TreeFilter& filter = *dialog.treeFilter();
    // Runs the event loop until the filter has finished, giving up after 1000 rounds with pauses
    // of 5 ms, about 5 seconds. A failed ASSERT leaves only the lambda.
    auto settle = [&] {
        for (int i = 0; i < 1000 && !filter.settled(); ++i) {
            QApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_TRUE(filter.settled());
    };
    filter.field()->setText("readme");
    settle();
    ASSERT_TRUE(filter.active());
    // The filtered tree numbers its items on its own, so the item is searched for by its data,
    // which is the entry's index plus 1: entry 0 is found as 1. Items also start at 1.
    auto filteredItem = [&](const std::string& path) {
        const ArchiveTree& shown = dialog.shownTree();
        const auto data = std::uint32_t(dialog.archives().findEntry(path) + 1);
        for (TreeItem i = 1; std::size_t(i) < shown.size(); ++i)
            if (shown.node(i).data == data)
                return i;
        return kNoItem;
    };
    dialog.selectTreeItem(kTree, filteredItem("readme.txt"));

    run(kCmdReplaceWithFile, file("readme.txt", "new text"), kButtonYes);
    settle();

    EXPECT_EQ(entryBytes("readme.txt"), "new text");
    ASSERT_TRUE(filter.active());
    // Looked up again, because the item number from before the rewrite may have changed.
    EXPECT_EQ(dialog.treeSelection(kTree), filteredItem("readme.txt"));
    filter.field()->clear();
    // There is no settle after clearing, so the full tree has to be back at once. models/ship was
    // never opened and must stay closed, and the selection made in the filtered tree carries over.
    EXPECT_TRUE(dialog.isTreeItemExpanded(kTree, folder("models")));
    EXPECT_FALSE(dialog.isTreeItemExpanded(kTree, folder("models/ship")));
    EXPECT_EQ(dialog.treeSelection(kTree), itemOf("readme.txt"));
}

}  // namespace
}  // namespace vestrel
