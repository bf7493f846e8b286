/*
 * Checks how the main window shares out its space when it is resized, when its splitter moves, and
 * when it is closed and made again. The tests measure controls before and after a change and
 * compare the differences, so they hold whatever sizes the template gives. Layout work passes
 * through the event queue, so a measurement taken after a change has to wait for settle(). The
 * geometry is stored between dialogs, which is why the fixture clears it on both sides of a test.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QSplitter>
#include <QWidget>

#include "WindowTestSupport.h"
#include "app/MainDialog.h"
#include "resources/ResourceIds.h"

namespace vestrel {
namespace {

using namespace res;
using namespace vestrel::testing;

// Handling one event can post another, such as a resize that asks for a new layout, so the queue
// is worked through five times instead of once.
void settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

// A widget's own position is relative to its parent, so controls under different parents are
// mapped to the window before they are compared. The id must name an existing control.
QRect inWindow(MainDialog& dialog, int id) {
    QWidget* w = dialog.control(id);
    return QRect(w->mapTo(dialog.window(), QPoint(0, 0)), w->size());
}

class GrowingWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        forgetStoredFolder();
        forgetWindowGeometry();
    }
    void TearDown() override { forgetWindowGeometry(); }
};

TEST_F(GrowingWindowTest, ExtraSizeGoesToPreviewAndTreeAndTheyGiveUpHeightFirst) {
    MainDialog dialog;
    ASSERT_TRUE(dialog.create(kMainDialog));
    dialog.show();
    settle();
    QWidget* window = dialog.window();
    const QSize start = window->size();
    const QRect tree = inWindow(dialog, kTree), preview = inWindow(dialog, kPreview);
    const QRect add = inWindow(dialog, kAddButton), light = inWindow(dialog, kLightTrackbar);
    // The template's places: the preview right of the tree, the buttons below it.
    EXPECT_LT(tree.right(), preview.left());
    EXPECT_GT(add.top(), tree.bottom());

    window->resize(start.width() + 200, start.height() + 150);
    settle();
    EXPECT_EQ(dialog.control(kPreview)->size(), preview.size() + QSize(200, 150));
    EXPECT_EQ(inWindow(dialog, kPreview).topLeft(), preview.topLeft());
    EXPECT_EQ(dialog.control(kTree)->size(), tree.size() + QSize(0, 150));
    EXPECT_EQ(inWindow(dialog, kAddButton), add.translated(0, 150));
    EXPECT_EQ(inWindow(dialog, kLightTrackbar), light.translated(0, 150));
    // The renderer draws for the control's own shape.
    EXPECT_FLOAT_EQ(dialog.renderer().aspect(),
                    float(preview.width() + 200) / float(preview.height() + 150));

    // Smaller than the template: the tree and the preview give up height,
    // the panels under the tree keep their size.
    window->resize(100, 100);
    // The window may stop at its minimum size, so the checks below ask for less height than at the
    // start, not for 100.
    settle();
    EXPECT_LT(window->height(), start.height());
    EXPECT_LT(dialog.control(kTree)->height(), tree.height());
    EXPECT_EQ(dialog.control(kAddButton)->size(), add.size());
    EXPECT_EQ(dialog.control(kTree)->width(), tree.width());
}

TEST_F(GrowingWindowTest, SplitterGivesTheLeftColumnWidthFromThePreview) {
    MainDialog dialog;
    ASSERT_TRUE(dialog.create(kMainDialog));
    dialog.show();
    dialog.window()->resize(dialog.window()->size() + QSize(300, 0));
    settle();
    auto* splitter = dialog.window()->findChild<QSplitter*>();
    ASSERT_NE(splitter, nullptr);
    const int treeWidth = dialog.control(kTree)->width();
    const int previewWidth = dialog.control(kPreview)->width();
    // What one side gains the other loses, 120 here, so the sum still fits the splitter and Qt has
    // no reason to rescale the two sizes.
    splitter->setSizes({splitter->sizes()[0] + 120, splitter->sizes()[1] - 120});
    settle();
    EXPECT_EQ(dialog.control(kTree)->width(), treeWidth + 120);
    EXPECT_EQ(dialog.control(kPreview)->width(), previewWidth - 120);
}

TEST_F(GrowingWindowTest, SizePlaceAndMaximisedStateAreRememberedAtTheNextStart) {
    QRect closedAt;
    {
        MainDialog dialog;
        ASSERT_TRUE(dialog.create(kMainDialog));
        dialog.show();
        dialog.window()->setGeometry(
            QRect(QPoint(40, 50), dialog.window()->size() + QSize(90, 70)));
        settle();
        // Read back after settling instead of reusing the requested rectangle, since the window
        // system may have adjusted it.
        closedAt = dialog.window()->geometry();
        dialog.sendCommand(kCmdExit);
    }
    {
        MainDialog dialog;
        ASSERT_TRUE(dialog.create(kMainDialog));
        dialog.show();
        settle();
        EXPECT_EQ(dialog.window()->geometry(), closedAt);
        dialog.window()->setWindowState(Qt::WindowMaximized);
        settle();
        dialog.sendCommand(kCancel);
    }
    MainDialog dialog;
    ASSERT_TRUE(dialog.create(kMainDialog));
    // This dialog is not shown: create alone must have brought the maximised state back.
    EXPECT_TRUE(dialog.window()->windowState() & Qt::WindowMaximized);
}

}  // namespace
}  // namespace vestrel
