// File > Recent models and Recent game folders across a restart, file
// dialogs that open where their kind of file was last taken from, and the
// program itself started with a model.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QProcess>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "ModelWindowFixture.h"
#include "app/GameFolder.h"
#include "app/RecentMenus.h"
#include "app/RecentPlaces.h"

namespace vestrel {
namespace {

using namespace res;
using namespace vestrel::testing;
namespace fs = std::filesystem;

std::vector<std::string> texts(QMenu* menu) {
    std::vector<std::string> lines;
    for (QAction* action : menu->actions())
        lines.push_back(action->text().toStdString() + (action->isEnabled() ? "" : " (off)"));
    return lines;
}

class RecentPlacesTest : public ModelWindowFixture {
protected:
    void SetUp() override {
        forgetRecentPlaces();
        ModelWindowFixture::SetUp();
        crate = disk.filePath("crate.tri").toStdString();
        std::ofstream(crate, std::ios::binary) << crateModel();
    }
    void openFromDisk(const std::string& path) {
        prompts.files.push_back(FileDialogResult{path, fs::path(path).filename().string(), 1});
        dialog.sendCommand(kCmdOpenModel);
    }
    QTemporaryDir disk, other;
    std::string crate;
};

TEST_F(RecentPlacesTest, RecentModelsAndFoldersSurviveARestartAndReopen) {
    activate("models/ship/hull.tri");
    openFromDisk(crate);
    writeArchive(other.filePath("more.stuff").toStdString(), {{"x.txt", "x"}});
    prompts.folders.push_back(other.path().toStdString());
    dialog.sendCommand(kCmdSetFolder);
    dialog.sendCommand(kCmdExit);  // the first run ends

    MainDialog second;
    ASSERT_TRUE(second.create(kMainDialog));
    RecentMenus& menus = *second.recentMenus();
    menus.models()->popup({0, 0});  // filled as it opens
    menus.models()->hide();
    EXPECT_EQ(texts(menus.models()),
              (std::vector<std::string>{"&1 " + crate, "&2 models/ship/hull.tri"}));
    EXPECT_EQ(texts(menus.folders()),
              (std::vector<std::string>{"&1 " + other.path().toStdString(),
                                        "&2 " + game.path().toStdString()}));

    // The older folder is set again, as "Set folder..." does; then a model
    // of its archives reopens.
    menus.folders()->actions()[1]->trigger();
    EXPECT_EQ(second.archives().entries().size(), kModelGame.size());
    EXPECT_EQ(readGameFolder(), game.path().toStdString());
    menus.refresh();
    EXPECT_EQ(texts(menus.folders())[0], "&1 " + game.path().toStdString());
    menus.models()->actions()[1]->trigger();
    EXPECT_EQ(second.caption(), "Vestrel - models/ship/hull.tri");
    menus.refresh();
    menus.models()->actions()[1]->trigger();
    EXPECT_EQ(second.caption(), "Vestrel - " + crate);
}

TEST_F(RecentPlacesTest, ListsKeepEightNewestFirstWithoutRepeats) {
    for (int i = 0; i < 10; ++i) rememberModel({false, "/m/" + std::to_string(i) + ".tri"});
    rememberModel({true, "a/b.tri"});
    rememberModel({false, "/m/5.tri"});
    std::vector<RecentModel> expected = {{false, "/m/5.tri"}, {true, "a/b.tri"}};
    for (int i : {9, 8, 7, 6, 4, 3})
        expected.push_back({false, "/m/" + std::to_string(i) + ".tri"});
    EXPECT_EQ(recentModels(), expected);

    // A model of the archives that the folder shown does not hold.
    dialog.recentMenus()->refresh();
    dialog.recentMenus()->models()->actions()[1]->trigger();
    ASSERT_FALSE(prompts.shown.empty());
    EXPECT_EQ(prompts.shown.back().text,
              "Model not loaded\na/b.tri\nnot in the game folder's archives");
    EXPECT_EQ(dialog.caption(), "Vestrel");
}

TEST_F(RecentPlacesTest, EachKindOfDialogStartsWhereItsLastOneEnded) {
    // Set folder... in the fixture: the next one starts in that folder.
    EXPECT_EQ(prompts.folderStarts, (std::vector<std::string>{""}));
    openFromDisk(crate);
    openFromDisk(crate);
    ASSERT_EQ(prompts.fileRequests.size(), 2u);
    EXPECT_EQ(prompts.fileRequests[0].folder, "");
    EXPECT_EQ(prompts.fileRequests[1].folder, disk.path().toStdString());

    // Export has a folder of its own.
    QTemporaryDir exports;
    prompts.files.push_back(
        FileDialogResult{exports.filePath("crate.x").toStdString(), "crate.x", 1});
    dialog.sendCommand(kCmdExportModel);
    prompts.files.push_back(std::nullopt);
    dialog.sendCommand(kCmdExportModel);
    prompts.files.push_back(std::nullopt);
    dialog.sendCommand(kCmdOpenModel);
    ASSERT_EQ(prompts.fileRequests.size(), 5u);
    EXPECT_EQ(prompts.fileRequests[3].folder, exports.path().toStdString());
    EXPECT_EQ(prompts.fileRequests[4].folder, disk.path().toStdString());

    // Unstuff and the game folder keep theirs, stored for the next run.
    dialog.selectTreeItem(kTree, itemOf("readme.txt"));
    prompts.folders = {exports.path().toStdString(), std::nullopt, std::nullopt};
    dialog.sendCommand(kCmdUnstuff);
    dialog.sendCommand(kCmdUnstuff);
    dialog.sendCommand(kCmdSetFolder);
    EXPECT_EQ(prompts.folderStarts, (std::vector<std::string>{"", "", exports.path().toStdString(),
                                                              game.path().toStdString()}));
    EXPECT_EQ(lastFolder(PlaceKind::Extraction), exports.path().toStdString());
}

// The window program itself, started as "vestrel MODEL.tri" on the test's
// display: its top-level window gets the model's caption. The window is
// found by name in the display's window tree (xwininfo).
TEST(ProgramWindow, StartedWithAModelShowsItsCaption) {
    const QByteArray program = qgetenv("VESTREL_PROGRAM");
    if (program.isEmpty() || qgetenv("DISPLAY").isEmpty())
        GTEST_SKIP() << "VESTREL_PROGRAM or DISPLAY is not set";
    QTemporaryDir folder, config;
    const std::string model = folder.filePath("hull.tri").toStdString();
    std::ofstream(model, std::ios::binary) << hullModel();
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", config.path());  // no stored folder, nothing of the user's
    run.setProcessEnvironment(env);
    run.start(QString::fromLocal8Bit(program), {QString::fromStdString(model)});
    ASSERT_TRUE(run.waitForStarted(10000));
    const std::string wanted = "\"Vestrel - " + model + "\"";
    bool found = false;
    for (int i = 0; i < 200 && !found && run.state() == QProcess::Running; ++i) {
        QProcess list;
        list.start("xwininfo", {"-root", "-tree"});
        list.waitForFinished(10000);
        found = list.readAllStandardOutput().toStdString().find(wanted) != std::string::npos;
        if (!found)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    run.kill();
    run.waitForFinished(10000);
    EXPECT_TRUE(found) << "no window named " << wanted;
}

}  // namespace
}  // namespace vestrel
