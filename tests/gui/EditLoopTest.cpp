// "Edit in image editor..." and "Edit in text editor...": chosen by a
// right-click on the row, the work file written, and every save another
// process makes (a write in place, a new file renamed over it) put back into
// the archive, the first after one question.
#include <gtest/gtest.h>

#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "ModelWindowFixture.h"
#include "TreeRows.h"
#include "app/Settings.h"
#include "app/StatusLine.h"
#include "archive/ui/ExternalEdits.h"
#include "archive/ui/TreePanel.h"
#include "image/DdsWriter.h"
#include "image/ImageFile.h"
#include "image/PngEncoder.h"
#include "image/TextureImport.h"

namespace vestrel {
namespace {

using namespace res;
using namespace vestrel::testing;

RgbaImage filled(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    RgbaImage image{8, 8, {}};
    for (int i = 0; i < 64; ++i) image.pixels.insert(image.pixels.end(), {r, g, b, 255});
    return image;
}

std::string ddsOf(const RgbaImage& image) {
    std::vector<std::uint8_t> dds;
    EXPECT_TRUE(encodeDds(image, {DdsLayout::kA8R8G8B8, 1, BlockQuality::kFast}, dds));
    return {dds.begin(), dds.end()};
}

class EditLoopTest : public ModelWindowFixture {
protected:
    void SetUp() override {
        // The work folder lies in the test's own cache, and "true" stands in
        // for the desktop's editor.
        qputenv("XDG_CACHE_HOME", cache.path().toUtf8());
        openSettings()->setValue("Edit/imageEditor", "true");
        openSettings()->setValue("Edit/textEditor", "true");
        ModelWindowFixture::SetUp();
        openGame(textures, {{"textures/crate_d.dds", ddsOf(filled(200, 0, 0))},
                            {"docs/readme.txt", "hello\n"}});
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.window()));
        for (const char* folder : {"textures", "docs"})
            dialog.setTreeItemExpanded(kTree, dialog.archiveTree().folderItem(folder), true);
    }
    void TearDown() override {
        openSettings()->remove("Edit");
        ModelWindowFixture::TearDown();
    }
    // A right-click on the row through the window, the command picked.
    void rightClick(const std::string& path, int command) {
        prompts.menuChoices.push_back(command);
        QTest::mouseClick(dialog.window()->windowHandle(), Qt::LeftButton, {},
                          rowInWindow(dialog, itemOf(path)));
        QTest::mouseClick(dialog.window()->windowHandle(), Qt::RightButton, {},
                          rowInWindow(dialog, itemOf(path)));
        QTest::qWait(50);
    }
    std::string entryBytes(const std::string& path) {
        const std::int32_t entry = dialog.archives().findEntry(path);
        return entry < 0 ? std::string()
                         : asString(ArchiveSet::readEntry(
                               dialog.archives().entries()[std::size_t(entry)]));
    }
    // The red of the texture's first texel as the archive holds it now.
    int red() {
        RgbaImage pixels;
        const std::string dds = entryBytes("textures/crate_d.dds");
        const std::vector<std::uint8_t> bytes(dds.begin(), dds.end());
        return decodeDdsImage(ByteSpan(bytes), pixels) ? pixels.pixels[0] : -1;
    }
    std::string workFile(const std::string& path) {
        for (const auto& [edited, file] : dialog.treePanel().externalEdits()->edited())
            if (edited == path)
                return file;
        return {};
    }
    // Another process writes the file: in place, or a new file renamed over it.
    void otherProgramWrites(const std::string& file, const std::vector<std::uint8_t>& bytes,
                            bool byRename) {
        QTemporaryDir scratch;
        const QString source = scratch.filePath("new");
        test::writeFile(source.toStdString(), bytes);
        const QString target = QString::fromStdString(file);
        if (byRename) {
            ASSERT_EQ(QProcess::execute("cp", {source, target + ".tmp"}), 0);
            ASSERT_EQ(QProcess::execute("mv", {target + ".tmp", target}), 0);
        } else {
            ASSERT_EQ(QProcess::execute("cp", {source, target}), 0);
        }
    }
    std::vector<std::uint8_t> png(const RgbaImage& image) {
        std::vector<std::uint8_t> bytes;
        EXPECT_TRUE(encodePng(image.width, image.height, ByteSpan(image.pixels), bytes));
        return bytes;
    }

    QTemporaryDir cache, textures;
};

TEST_F(EditLoopTest, EverySaveOfTheImageGoesBackAfterOneQuestion) {
    rightClick("textures/crate_d.dds", kCmdEditInImageEditor);
    const std::string file = workFile("textures/crate_d.dds");
    ASSERT_FALSE(file.empty());
    EXPECT_TRUE(file.starts_with(cache.path().toStdString() + "/vestrel/edits/"));
    EXPECT_TRUE(file.ends_with("/textures/crate_d.png"));
    RgbaImage written;
    const std::vector<std::uint8_t> saved = test::readFile(file);
    ASSERT_TRUE(decodeImage(ByteSpan(saved), written));
    EXPECT_EQ(written.pixels[0], 200);
    EXPECT_EQ(dialog.statusLine()->outcomeText(), "Editing textures/crate_d.dds as " + file +
                                                      ": every save goes back into the archive");

    // The first save: asked, Yes, in.
    prompts.answers.push_back(kButtonYes);
    otherProgramWrites(file, png(filled(10, 0, 0)), false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return red() == 10; }, 5000));
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(
        prompts.shown[0].text.rfind("Put every save of crate_d.png into textures/crate_d.dds?", 0),
        0u)
        << prompts.shown[0].text;
    EXPECT_EQ(dialog.statusLine()->outcomeText().rfind(
                  "Put save 1 of crate_d.png into textures/crate_d.dds (A8R8G8B8, 8 x 8", 0),
              0u)
        << dialog.statusLine()->outcomeText();

    // The next, written as a new file renamed over it: no question.
    otherProgramWrites(file, png(filled(90, 0, 0)), true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return red() == 90; }, 5000));
    EXPECT_EQ(prompts.shown.size(), 1u);

    // Stopped: a save stays on disk.
    rightClick("textures/crate_d.dds", kCmdStopEditing);
    EXPECT_FALSE(dialog.treePanel().externalEdits()->editing());
    otherProgramWrites(file, png(filled(150, 0, 0)), false);
    QTest::qWait(800);
    EXPECT_EQ(red(), 90);
}

TEST_F(EditLoopTest, ATextGoesBackByteForByteAndNoKeepsItOut) {
    rightClick("docs/readme.txt", kCmdEditInTextEditor);
    const std::string file = workFile("docs/readme.txt");
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(asString(test::readFile(file)), "hello\n");

    prompts.answers.push_back(kButtonNo);
    otherProgramWrites(file, test::bytesOf("not this\n"), false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return prompts.shown.size() == 1; }, 5000));
    QTest::qWait(100);
    EXPECT_EQ(entryBytes("docs/readme.txt"), "hello\n");

    prompts.answers.push_back(kButtonYes);
    otherProgramWrites(file, test::bytesOf("h\xc3\xa9llo\r\nagain\n"), false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return entryBytes("docs/readme.txt") != "hello\n"; }, 5000));
    EXPECT_EQ(entryBytes("docs/readme.txt"), "h\xc3\xa9llo\r\nagain\n");

    // Another folder ends the editing.
    QTemporaryDir other;
    openGame(other, {{"a.txt", "a"}});
    EXPECT_FALSE(dialog.treePanel().externalEdits()->editing());
}

}  // namespace
}  // namespace vestrel
