/*
 * Checks how command-line arguments decide what the program does first, at three depths. The
 * parser is called directly on a table of argument lists, the built program is run as a child
 * process, and a main dialog is started on a path and then questioned. The dialog tests share a
 * fixture that puts one game archive and one model into separate temporary folders and answers
 * message boxes through scripted prompts. The stored game folder outlives a dialog, so the fixture
 * forgets it before each test.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <fstream>

#include "ModelWindowFixture.h"
#include "app/CommandLine.h"
#include "app/GameFolder.h"

namespace vestrel {
namespace {

using namespace res;
using namespace vestrel::testing;
using Kind = StartPath::Kind;

TEST(CommandLine, OptionsAndPaths) {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    std::ofstream(folder + "/Data.STUFF") << "x";
    std::ofstream(folder + "/ship.tri") << "x";
    std::ofstream(folder + "/notes.txt") << "x";
    struct Case {
        std::vector<std::string> arguments;
        std::optional<int> exitStatus;
        // Compared as a prefix only, so the usage text can grow without touching the table; an
        // empty string matches whatever was output.
        std::string outputStart;
        Kind kind;
        std::string path;
    };
    // An archive path yields its folder, not itself: Data.STUFF, in mixed case, gives the same
    // result as the folder alone.
    const Case cases[] = {
        {{}, std::nullopt, "", Kind::None, ""},
        {{"--help"}, 0, "usage: vestrel [PATH]", Kind::None, ""},
        {{folder, "--version"}, 0, "Vestrel 1.2.3.4\n", Kind::None, ""},
        {{"--bogus"}, 2, "vestrel: unknown option --bogus", Kind::None, ""},
        {{folder, folder}, 2, "vestrel: one PATH at most", Kind::None, ""},
        {{folder}, std::nullopt, "", Kind::GameFolder, folder},
        {{folder + "/Data.STUFF"}, std::nullopt, "", Kind::GameFolder, folder},
        {{"--", folder + "/ship.tri"}, std::nullopt, "", Kind::Model, folder + "/ship.tri"},
        {{folder + "/notes.txt"}, std::nullopt, "", Kind::Unusable, folder + "/notes.txt"},
        {{folder + "/gone.tri"}, std::nullopt, "", Kind::Unusable, folder + "/gone.tri"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.empty() ? "" : c.arguments.back());
        CommandLine line = parseCommandLine(c.arguments, "1.2.3.4");
        EXPECT_EQ(line.exitStatus, c.exitStatus);
        EXPECT_EQ(line.output.substr(0, c.outputStart.size()), c.outputStart);
        EXPECT_EQ(line.start.kind, c.kind);
        EXPECT_EQ(line.start.path, c.path);
    }
}

// The program itself: --version and --help end at once with 0, a bad
// option with 2.
TEST(CommandLine, ProgramAnswersHelpAndVersion) {
    const QByteArray program = qgetenv("VESTREL_PROGRAM");
    if (program.isEmpty())
        GTEST_SKIP() << "VESTREL_PROGRAM is not set";
    // The first element is spelled std::tuple so that the braced ones after it convert to the same
    // type. The version here is the built program's own and has to follow it.
    for (auto [option, status, start] : {std::tuple{"--version", 0, "Vestrel 0.4.0.0"},
                                         {"--help", 0, "usage: vestrel [PATH]"},
                                         {"--bogus", 2, ""}}) {
        QProcess run;
        run.start(QString::fromLocal8Bit(program), {option});
        ASSERT_TRUE(run.waitForFinished(60000)) << option;
        EXPECT_EQ(run.exitCode(), status) << option;
        EXPECT_TRUE(run.readAllStandardOutput().startsWith(start)) << option;
    }
}

class StartPathTest : public ::testing::Test {
protected:
    void SetUp() override {
        forgetStoredFolder();
        setPromptHandler(&prompts);
        writeArchive(game.filePath("data.stuff").toStdString(), kModelGame);
        modelPath = models.filePath("crate.tri").toStdString();
        std::ofstream(modelPath, std::ios::binary) << crateModel();
    }
    // The handler points at a member of the fixture, so it is cleared before that member is
    // destroyed.
    void TearDown() override { setPromptHandler(nullptr); }
    // Sets the path before create and calls finishStart only after show; false means the window
    // could not be created.
    bool start(MainDialog& dialog, const std::string& path) {
        dialog.setStartPath(classifyStartPath(path));
        if (!dialog.create(kMainDialog))
            return false;
        dialog.show();
        dialog.finishStart();
        return true;
    }

    ScriptedPrompts prompts;
    QTemporaryDir game, models;
    std::string modelPath;
};

TEST_F(StartPathTest, ModelFromDiskShowsItsCaption) {
    MainDialog dialog;
    ASSERT_TRUE(start(dialog, modelPath));
    EXPECT_TRUE(dialog.modelLoaded());
    EXPECT_EQ(dialog.caption(), "Vestrel - " + modelPath);
    EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(StartPathTest, ArchiveOpensItsFolderForThisRunOnly) {
    // This folder holds no archive, so the entries counted below can only come from the path
    // given.
    storeGameFolder(models.path().toStdString());
    MainDialog dialog;
    ASSERT_TRUE(start(dialog, game.filePath("data.stuff").toStdString()));
    EXPECT_EQ(dialog.archives().entries().size(), kModelGame.size());
    EXPECT_EQ(readGameFolder(), models.path().toStdString());  // the stored one is kept
}

TEST_F(StartPathTest, MissingPathGetsAMessageAndTheWindowStartsAsUsual) {
    storeGameFolder(game.path().toStdString());
    MainDialog dialog;
    ASSERT_TRUE(start(dialog, models.filePath("gone.tri").toStdString()));
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_NE(prompts.shown[0].text.find("gone.tri: no such file or folder"), std::string::npos);
    EXPECT_EQ(dialog.caption(), "Vestrel");
    EXPECT_EQ(dialog.archives().entries().size(), kModelGame.size());
}

}  // namespace
}  // namespace vestrel
