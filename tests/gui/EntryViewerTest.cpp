// The entry viewer (F3 or View): images with their channels, text with its
// encoding, models with Open, hex for the rest, and damaged entries.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStringDecoder>
#include <QTest>
#include <QWidget>

#include "ModelWindowFixture.h"
#include "archive/ui/EntryViewer.h"
#include "archive/ui/FindBar.h"
#include "archive/ui/HexView.h"
#include "demo/DdsBuilder.h"
#include "model/ui/TextureView.h"

namespace vestrel {
namespace {

using namespace res;
using namespace vestrel::testing;

// 8 x 8 in four quadrants: red, green / blue, white at half alpha.
std::string quadrantDds() {
    // Entries 4 to 255 stay zeroed; the index function below yields 0 to 3, so they are not used.
    demo::Rgba palette[256] = {};
    palette[0] = {255, 0, 0, 255};
    palette[1] = {0, 255, 0, 255};
    palette[2] = {0, 0, 255, 255};
    palette[3] = {255, 255, 255, 128};
    auto bytes = demo::buildPaletteDds(8, 8, palette, [](std::uint32_t x, std::uint32_t y) {
        // Integer division picks the quadrant: x / 4 is 0 on the left and 1 on the right, and the
        // lower half adds 2. Pixel (5, 1) gives 1 + 0 = 1, green; pixel (4, 4) gives 1 + 2 = 3,
        // the half-transparent white.
        return std::uint8_t((x / 4) + 2 * (y / 4));
    });
    return {bytes.begin(), bytes.end()};
}

// Each byte value once, in order, so a byte's offset equals its value and an expected hex row can
// be worked out from its number.
std::string allBytes() {
    std::string s;
    for (int i = 0; i < 256; ++i) s += char(i);
    return s;
}

// The bytes of notes.ini are Windows-1250 text. wide.dat is a UTF-16 little-endian byte order mark
// and two characters; its length of 6 is passed because the zero bytes inside would otherwise end
// the string after "h".
const ArchiveFiles kViewGame = {
    {"tex/quad.dds", quadrantDds()},
    {"m/hull.tri", hullModel()},
    {"docs/readme.txt", "hello\nworld"},
    {"docs/notes.ini", "za\xbf\xf3\xb3\xe6 g\xea\x9cl\xb9"},
    {"docs/wide.dat", std::string("\xff\xfeh\0i\0", 6)},
    {"bin/blob.bin", allBytes()},
};

class EntryViewerTest : public ModelWindowFixture {
protected:
    void SetUp() override {
        ModelWindowFixture::SetUp();
        openGame(viewGame, kViewGame);
    }
    // Selects the entry in the tree and sends the view command, as a user would. Tests call it
    // again for another entry and go on using the first reference, so they rely on the dialog
    // keeping the same viewer object.
    EntryViewer& view(const std::string& path) {
        dialog.selectTreeItem(kTree, itemOf(path));
        dialog.sendCommand(kCmdView);
        EXPECT_NE(dialog.viewer(), nullptr);
        return *dialog.viewer();
    }
    // The colour on screen at pixel (x, y) of the image.
    static QColor onScreen(const TextureView& t, int x, int y) {
        // Adding the image's top left corner lets tests name image pixels instead of canvas
        // pixels. The two match one to one at actual size, so call setActualSize(true) first.
        QImage grabbed = t.canvas()->grab().toImage();
        return grabbed.pixelColor(t.imageRect().topLeft() + QPoint(x, y));
    }
    QTemporaryDir viewGame;
};

TEST_F(EntryViewerTest, ImageAtActualSizeShowsItsPixelsAndChannels) {
    EntryViewer& viewer = view("tex/quad.dds");
    ASSERT_EQ(viewer.shownKind(), ContentKind::Image);
    EXPECT_NE(viewer.infoText().find("8 x 8 pixels"), std::string::npos) << viewer.infoText();
    EXPECT_NE(viewer.infoText().find("8-bit palette"), std::string::npos);
    TextureView& t = viewer.textureView();
    t.setActualSize(true);
    EXPECT_EQ(t.imageRect().size(), QSize(8, 8));

    EXPECT_EQ(onScreen(t, 1, 1), QColor(255, 0, 0));
    EXPECT_EQ(onScreen(t, 5, 1), QColor(0, 255, 0));
    EXPECT_EQ(onScreen(t, 1, 5), QColor(0, 0, 255));
    // Half-transparent white over the checkerboard's grey square.
    QColor blended = onScreen(t, 4, 4);
    // Alpha 128 takes 128 parts of white and 127 parts of the grey 204: (32640 + 25908) / 255 is
    // 229 in integers. The tolerance of 2 allows for rounding in the drawing.
    EXPECT_NEAR(blended.red(), (255 * 128 + 204 * 127) / 255, 2);

    t.setAlphaBlending(false);
    EXPECT_EQ(onScreen(t, 4, 4), QColor(255, 255, 255));
    // A single channel is drawn as grey: the red quadrant has no green and turns black, the green
    // one has 255 and turns white. Alpha works alike, so 128 becomes mid grey.
    t.setChannels(TextureView::Channels::Green);
    EXPECT_EQ(onScreen(t, 1, 1), QColor(0, 0, 0));
    EXPECT_EQ(onScreen(t, 5, 1), QColor(255, 255, 255));
    t.setChannels(TextureView::Channels::Alpha);
    EXPECT_EQ(onScreen(t, 1, 1), QColor(255, 255, 255));
    EXPECT_EQ(onScreen(t, 5, 5), QColor(128, 128, 128));

    // Fitted, the image fills the smaller side of the view.
    t.setActualSize(false);
    QRect fitted = t.imageRect();
    EXPECT_EQ(std::min(fitted.width(), fitted.height()),
              std::min(t.canvas()->width(), t.canvas()->height()));
}

TEST_F(EntryViewerTest, SaveAsPngWritesTheDecodedImage) {
    forgetRecentPlaces();
    EntryViewer& viewer = view("tex/quad.dds");
    QTemporaryDir out;
    const std::string path = out.filePath("quad.png").toStdString();
    // The answer is queued before the click, because the save prompt takes it while the click is
    // being handled.
    prompts.files.push_back(FileDialogResult{path, "quad.png", 1});
    QPushButton* save = nullptr;
    for (auto* button : viewer.textureView().findChildren<QPushButton*>())
        if (button->text() == "Save as PNG...")
            save = button;
    ASSERT_NE(save, nullptr);
    QTest::mouseClick(save, Qt::LeftButton);
    ASSERT_EQ(prompts.fileRequests.back().filters.at(0).pattern, "*.png");
    QImage png(QString::fromStdString(path));
    ASSERT_EQ(png.size(), QSize(8, 8));
    // The alpha of 128 must survive in the file: what is saved is the decoded image, not the blend
    // with the checkerboard seen on screen.
    EXPECT_EQ(png.pixelColor(6, 6), QColor(255, 255, 255, 128));
    EXPECT_EQ(png.pixelColor(0, 7), QColor(0, 0, 255));
    EXPECT_TRUE(prompts.shown.empty());

    // The image that replaces a texture is picked where the last was saved.
    dialog.selectTreeItem(kTree, itemOf("tex/quad.dds"));
    // An empty answer cancels the prompt; the folder it was asked to start in is all that matters
    // here.
    prompts.files.push_back(std::nullopt);
    dialog.sendCommand(kCmdReplaceWithImage);
    EXPECT_EQ(prompts.fileRequests.back().folder, out.path().toStdString());
}

TEST_F(EntryViewerTest, TextIsShownWithItsEncodingNamed) {
    EntryViewer& viewer = view("docs/readme.txt");
    EXPECT_EQ(viewer.shownKind(), ContentKind::Text);
    EXPECT_EQ(viewer.shownText(), "hello\nworld");
    // rfind with position 0 matches at the very start or not at all, so this checks a prefix and
    // leaves the rest of the line free.
    EXPECT_EQ(viewer.infoText().rfind("Text, ASCII, 11 bytes", 0), 0u) << viewer.infoText();

    view("docs/notes.ini");
    EXPECT_EQ(viewer.infoText().rfind("Text, Windows-1250", 0), 0u) << viewer.infoText();
    EXPECT_EQ(viewer.shownText(), "zażółć gęślą");

    view("docs/wide.dat");  // no text extension: told by its bytes
    EXPECT_EQ(viewer.shownKind(), ContentKind::Text);
    EXPECT_EQ(viewer.shownText(), "hi");
    EXPECT_EQ(viewer.infoText().rfind("Text, UTF-16 LE", 0), 0u);
}

TEST_F(EntryViewerTest, ModelShowsItsFiguresAndOpens) {
    EntryViewer& viewer = view("m/hull.tri");
    EXPECT_EQ(viewer.shownKind(), ContentKind::Model);
    // Viewing a model leaves the main window as it was; the caption and the vertex count change
    // once Open is pressed.
    EXPECT_EQ(dialog.caption(), "Vestrel");
    viewer.pressOpen();
    EXPECT_EQ(dialog.caption(), "Vestrel - m/hull.tri");
    EXPECT_EQ(dialog.text(kVertexCountLabel), "96");
}

TEST_F(EntryViewerTest, OtherFilesAsHexRows) {
    EntryViewer& viewer = view("bin/blob.bin");
    ASSERT_EQ(viewer.shownKind(), ContentKind::Binary);
    HexView& hex = viewer.hexView();
    EXPECT_EQ(hex.rowCount(), 16u);
    // Row 2 starts at offset 2 * 16 = 0x20. The 33 characters are 8 offset digits, 2 spaces and 8
    // bytes of two digits with 7 spaces between them.
    EXPECT_EQ(hex.rowText(2).substr(0, 33), "00000020  20 21 22 23 24 25 26 27");
    // The last 18 characters are the two bars and 16 dots, one for each byte from f0 to ff.
    EXPECT_EQ(hex.rowText(15).substr(hex.rowText(15).size() - 18), "|................|");
    EXPECT_TRUE(viewer.noticeText().empty());
}

TEST_F(EntryViewerTest, DamagedEntryShowsWhatTheArchiveHolds) {
    QTemporaryDir damaged;
    // The last argument cuts that many bytes off the end of the archive: all of cut.dds and 40
    // more, which leaves cut.bin 60 of its 100 bytes and ok.bin whole.
    writeArchive(damaged.filePath("d.stuff").toStdString(),
                 {{"ok.bin", std::string(10, 'a')},
                  {"cut.bin", std::string(100, '\0')},
                  {"cut.dds", quadrantDds()}},
                 quadrantDds().size() + 40);
    prompts.folders.push_back(damaged.path().toStdString());
    dialog.sendCommand(kCmdSetFolder);

    EntryViewer& viewer = view("cut.bin");
    EXPECT_NE(viewer.noticeText().find("holds only 60 of this file's 100 bytes"), std::string::npos)
        << viewer.noticeText();
    EXPECT_EQ(viewer.hexView().rowCount(), 4u);  // 60 bytes
    // A texture with nothing left: its bytes (none) instead of an image.
    view("cut.dds");
    EXPECT_EQ(viewer.shownKind(), ContentKind::Binary);
    EXPECT_FALSE(viewer.noticeText().empty());
    // Going on to an intact entry must clear the notice left by the damaged one.
    view("ok.bin");
    EXPECT_TRUE(viewer.noticeText().empty());
}

TEST_F(EntryViewerTest, F3ViewsAndAFolderChangeLetsGoOfTheBytes) {
    bool f3 = false;
    for (QShortcut* s : dialog.window()->findChildren<QShortcut*>())
        f3 = f3 || (s->key() == QKeySequence(Qt::Key_F3));
    EXPECT_TRUE(f3);
    EntryViewer& viewer = view("bin/blob.bin");
    EXPECT_TRUE(viewer.isVisible());
    // Opening another folder closes the archives the shown bytes came from, so the viewer has to
    // hide and its hex view has to be empty.
    openGame(game, kModelGame);
    EXPECT_FALSE(viewer.isVisible());
    EXPECT_EQ(viewer.hexView().rowCount(), 0u);
    // A folder item views nothing.
    dialog.selectTreeItem(kTree, dialog.archiveTree().folderItem("models"));
    dialog.sendCommand(kCmdView);
    EXPECT_FALSE(viewer.isVisible());
}

}  // namespace
}  // namespace vestrel
