// The entry viewer driven as a person drives it: keys and clicks on its own
// widgets (Escape, Ctrl+W, Ctrl+F, Ctrl+G, Home and End, the wheel) and the
// tree's arrows and clicks while it is open.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <cmath>

#include "ModelWindowFixture.h"
#include "TreeRows.h"
#include "archive/ui/EntryViewer.h"
#include "archive/ui/FindBar.h"
#include "archive/ui/HexView.h"
#include "archive/ui/TextLinesView.h"
#include "model/ui/TextureView.h"

namespace vestrel {
namespace {

using namespace res;
using namespace vestrel::testing;

std::string allBytes() {
    std::string s;
    for (int i = 0; i < 256; ++i) s += char(i);
    return s;
}

std::string manyLines() {
    std::string s;
    for (int i = 0; i < 500; ++i) s += "line " + std::to_string(i) + "\tvalue\n";
    return s + "last line";
}

// A 4 x 4 luminance .dds with its 2 x 2 and 1 x 1 levels: 16 bytes of 10,
// 4 of 20, 1 of 30.
std::string mipmappedDds() {
    std::string bytes = luminanceDds();
    bytes[28] = 3;  // three levels
    bytes.resize(128);
    bytes += std::string(16, char(10)) + std::string(4, char(20)) + std::string(1, char(30));
    return bytes;
}

const ArchiveFiles kFiles = {
    {"a/first.txt", "alpha beta\nGamma alpha\n"},
    {"a/second.txt", "second file"},
    {"a/third.bin", allBytes()},
    {"b/lines.txt", manyLines()},
    {"b/levels.dds", mipmappedDds()},
};

class ViewerInputTest : public ModelWindowFixture {
protected:
    void SetUp() override {
        ModelWindowFixture::SetUp();
        openGame(files, kFiles);
        dialog.show();
        tree = static_cast<QTreeView*>(dialog.control(kTree));
    }
    // F3 on the tree item, as a person presses it.
    EntryViewer& view(const std::string& path) {
        dialog.selectTreeItem(kTree, itemOf(path));
        EXPECT_TRUE(activateWithFocus(dialog.window(), tree));
        QTest::keyClick(tree, Qt::Key_F3);
        EntryViewer* viewer = dialog.viewer();
        EXPECT_NE(viewer, nullptr);
        EXPECT_TRUE(viewer && activateWithFocus(
                                  viewer, viewer->focusWidget() ? viewer->focusWidget() : viewer));
        return *viewer;
    }
    void typeIn(QLineEdit* field, const QString& text) {
        field->clear();
        QTest::keyClicks(field, text);
    }
    QTemporaryDir files;
    QTreeView* tree = nullptr;
};

TEST_F(ViewerInputTest, EscapeAndCtrlWCloseTheViewerNotTheProgram) {
    for (auto [key, modifiers] :
         {std::pair{Qt::Key_Escape, Qt::NoModifier}, std::pair{Qt::Key_W, Qt::ControlModifier}}) {
        EntryViewer& viewer = view("a/first.txt");
        ASSERT_TRUE(viewer.isVisible());
        const bool wire = dialog.renderer().wireframe();
        QTest::keyClick(&viewer.textView(), key, modifiers);
        EXPECT_FALSE(viewer.isVisible()) << key;
        EXPECT_TRUE(dialog.isWindow());
        EXPECT_EQ(dialog.renderer().wireframe(), wire);  // Ctrl+W here is not the main window's
    }
}

TEST_F(ViewerInputTest, ArrowsAndClicksInTheTreeShowEachFileWhileTheViewerIsOpen) {
    EntryViewer& viewer = view("a/first.txt");
    ASSERT_TRUE(activateWithFocus(dialog.window(), tree));
    QTest::keyClick(tree, Qt::Key_Down);
    EXPECT_EQ(viewer.shownText(), "second file");
    EXPECT_TRUE(dialog.window()->isActiveWindow());  // the keyboard stays in the tree
    QTest::keyClick(tree, Qt::Key_Down);
    EXPECT_EQ(viewer.shownKind(), ContentKind::Binary);
    QTest::keyClick(tree, Qt::Key_Up);
    EXPECT_EQ(viewer.shownText(), "second file");
    // A click on a row shows it as well.
    QTest::mouseClick(dialog.window()->windowHandle(), Qt::LeftButton, {},
                      rowInWindow(dialog, itemOf("a/first.txt")));
    EXPECT_EQ(viewer.shownText(), "alpha beta\nGamma alpha\n");
    QTest::mouseClick(dialog.window()->windowHandle(), Qt::LeftButton, {},
                      rowInWindow(dialog, itemOf("a/second.txt")));

    // Closed, it stays closed while the tree moves.
    ASSERT_TRUE(activateWithFocus(&viewer, &viewer.textView()));
    QTest::keyClick(&viewer.textView(), Qt::Key_Escape);
    ASSERT_TRUE(activateWithFocus(dialog.window(), tree));
    QTest::keyClick(tree, Qt::Key_Up);
    EXPECT_FALSE(viewer.isVisible());
    EXPECT_EQ(viewer.shownText(), "second file");
}

TEST_F(ViewerInputTest, TextFindGoesToNextAndPreviousIgnoringCase) {
    EntryViewer& viewer = view("a/first.txt");
    TextLinesView& text = viewer.textView();
    QTest::keyClick(&text, Qt::Key_F, Qt::ControlModifier);
    FindBar& bar = viewer.findBar();
    ASSERT_TRUE(bar.isVisible());
    EXPECT_EQ(QApplication::focusWidget(), bar.field());
    typeIn(bar.field(), "ALPHA");
    QTest::keyClick(bar.field(), Qt::Key_Return);
    EXPECT_EQ(text.markStart(), 0);
    EXPECT_EQ(text.markedText(), "alpha");
    QTest::keyClick(bar.field(), Qt::Key_Return);
    EXPECT_EQ(text.markStart(), 17);  // "Gamma alpha" on the second line
    QTest::keyClick(bar.field(), Qt::Key_Return);
    EXPECT_EQ(text.markStart(), 0);  // round again
    QTest::keyClick(bar.field(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(text.markStart(), 17);
    QTest::keyClick(bar.field(), Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(text.markStart(), 0);
    EXPECT_EQ(bar.stateText(), "");

    typeIn(bar.field(), "delta");
    QTest::keyClick(bar.field(), Qt::Key_Return);
    EXPECT_EQ(bar.stateText(), "Not found");
    // Escape in the bar closes the bar; the next one closes the viewer.
    QTest::keyClick(bar.field(), Qt::Key_Escape);
    EXPECT_FALSE(bar.isVisible());
    EXPECT_TRUE(viewer.isVisible());
    QTest::keyClick(&text, Qt::Key_Escape);
    EXPECT_FALSE(viewer.isVisible());
}

TEST_F(ViewerInputTest, HexFindsBytesOrTextAndGoesToAnOffset) {
    EntryViewer& viewer = view("a/third.bin");
    HexView& hex = viewer.hexView();
    QTest::keyClick(&hex, Qt::Key_F, Qt::ControlModifier);
    FindBar& bar = viewer.findBar();
    ASSERT_TRUE(bar.isVisible());
    typeIn(bar.field(), "ABC");  // as text: the bytes 41 42 43
    QTest::keyClick(bar.field(), Qt::Key_Return);
    EXPECT_EQ(hex.markOffset(), 0x41u);
    EXPECT_EQ(hex.markLength(), 3u);

    auto* hexKind = bar.findChild<QPushButton*>("hexKind");
    ASSERT_NE(hexKind, nullptr);
    QTest::mouseClick(hexKind, Qt::LeftButton);
    typeIn(bar.field(), "f0 F1 0xf2");
    QTest::keyClick(bar.field(), Qt::Key_Return);
    EXPECT_EQ(hex.markOffset(), 0xf0u);
    EXPECT_EQ(hex.markLength(), 3u);
    typeIn(bar.field(), "f0 f");
    QTest::keyClick(bar.field(), Qt::Key_Return);
    EXPECT_EQ(bar.stateText(), "Not valid hex bytes");
    typeIn(bar.field(), "f1 f0");
    QTest::keyClick(bar.field(), Qt::Key_Return);
    EXPECT_EQ(bar.stateText(), "Not found");

    QTest::keyClick(bar.field(), Qt::Key_G, Qt::ControlModifier);
    GoToBar& go = viewer.goToBar();
    ASSERT_TRUE(go.isVisible());
    EXPECT_FALSE(bar.isVisible());
    for (auto [typed, offset] : {std::pair{"0x80", 0x80u}, {"200", 200u}, {"ffh", 0xffu}}) {
        typeIn(go.field(), typed);
        QTest::keyClick(go.field(), Qt::Key_Return);
        EXPECT_EQ(hex.markOffset(), offset) << typed;
        EXPECT_EQ(go.stateText(), "") << typed;
    }
    typeIn(go.field(), "256");
    QTest::keyClick(go.field(), Qt::Key_Return);
    EXPECT_EQ(go.stateText(), "Past the end");
    typeIn(go.field(), "x");
    QTest::keyClick(go.field(), Qt::Key_Return);
    EXPECT_EQ(go.stateText(), "Not an offset");
}

TEST_F(ViewerInputTest, HomeAndEndGoToTheStartAndTheEnd) {
    EntryViewer& viewer = view("b/lines.txt");
    TextLinesView& text = viewer.textView();
    ASSERT_EQ(text.lineCount(), 501u);
    QTest::keyClick(&text, Qt::Key_End, Qt::ControlModifier);
    EXPECT_GT(text.topLine(), 400u);
    EXPECT_EQ(text.lineText(text.lineCount() - 1), "last line");
    QTest::keyClick(&text, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(text.topLine(), 0u);

    // A file of many rows in the hex view.
    view("a/third.bin");
    HexView& hex = viewer.hexView();
    viewer.resize(viewer.width(), 200);  // fewer rows on screen than the file has
    QApplication::processEvents();
    ASSERT_GT(hex.rowCount(), 4u);
    for (auto modifiers : {Qt::NoModifier, Qt::ControlModifier}) {
        QTest::keyClick(&hex, Qt::Key_End, modifiers);
        EXPECT_GT(hex.topRow(), 0u);
        QTest::keyClick(&hex, Qt::Key_Home, modifiers);
        EXPECT_EQ(hex.topRow(), 0u);
    }
}

TEST_F(ViewerInputTest, TheWheelZoomsATextureAroundThePointerAndEachLevelShows) {
    EntryViewer& viewer = view("b/levels.dds");
    TextureView& t = viewer.textureView();
    viewer.resize(500, 400);
    QApplication::processEvents();
    ASSERT_EQ(t.levelCount(), 3);
    const QRect before = t.imageRect();
    const double fitted = t.zoom();
    // The pointer over the image's pixel (1, 2).
    const QPoint at = before.topLeft() + QPoint(int(1.8 * fitted), int(2.3 * fitted));
    QWidget* port = t.canvas()->parentWidget();  // the scroll area's viewport
    const QPoint pointer = t.canvas()->mapTo(port, at);
    // Eight notches: the image outgrows the view both ways (while it is
    // narrower than the view it stays in the middle, and it never scrolls
    // past its edges).
    turnWheel(t.canvas(), at, 8);
    QApplication::processEvents();  // the scroll bars laid out
    EXPECT_NEAR(t.zoom(), std::min(256.0, fitted * std::pow(1.25, 8)), 0.01);  // 256 at most
    // The same image point under the pointer, now at the new zoom.
    const QPoint under = t.canvas()->mapFrom(port, pointer);
    const QPointF imagePoint = QPointF(under - t.imageRect().topLeft()) / t.zoom();
    EXPECT_NEAR(imagePoint.x(), 1.8, 0.1);
    EXPECT_NEAR(imagePoint.y(), 2.3, 0.1);

    // Level 1 (2 x 2, grey 20), chosen with the keyboard.
    auto* levels = t.findChild<QComboBox*>();
    ASSERT_NE(levels, nullptr);
    ASSERT_TRUE(levels->isVisible());
    levels->setFocus();
    QTest::keyClick(levels, Qt::Key_Down);
    EXPECT_EQ(t.shownLevel(), 1);
    EXPECT_EQ(t.shownImage().size(), QSize(2, 2));
    EXPECT_EQ(t.shownImage().pixelColor(1, 1), QColor(20, 20, 20));
    QTest::keyClick(levels, Qt::Key_Down);
    EXPECT_EQ(t.shownImage().size(), QSize(1, 1));
    EXPECT_EQ(t.shownImage().pixelColor(0, 0), QColor(30, 30, 30));
}

// A text of many slices (1.5 MB, every character two bytes in UTF-8, so
// slices end inside characters): its first lines show at once, Page Down
// works meanwhile, and Find reaches the last line at once; the text shown is
// the entry's, character for character.
TEST_F(ViewerInputTest, ALongTextComesInWholeWhileItIsUsed) {
    std::string line;
    for (int i = 0; i < 63; ++i) line += "\xc5\x82";  // l with stroke
    line += "\r\n";
    std::string long_ = "xyz";
    for (int i = 0; i < 12000; ++i) long_ += line;
    long_ += "the end";
    QTemporaryDir big;
    openGame(big, {{"big/long.txt", long_}});
    EntryViewer& viewer = view("big/long.txt");
    TextLinesView& text = viewer.textView();
    EXPECT_EQ(text.lineText(0), "xyz" + QString(63, QChar(0x142)));
    QTest::keyClick(&text, Qt::Key_PageDown);
    EXPECT_GT(text.topLine(), 0u);
    QTest::keyClick(&text, Qt::Key_F, Qt::ControlModifier);
    FindBar& bar = viewer.findBar();
    typeIn(bar.field(), "THE END");
    QTest::keyClick(bar.field(), Qt::Key_Return);
    EXPECT_EQ(text.markedText(), "the end");
    EXPECT_GT(text.topLine(), 11000u);
    EXPECT_TRUE(viewer.textWhole());
    EXPECT_EQ(text.lineCount(), 12001u);
    EXPECT_TRUE(viewer.shownText() == long_);  // (1.5 MB: not printed when it differs)
}

}  // namespace
}  // namespace vestrel
