// The preview as a person meets it: its background from the first frame, a
// model of any shape inside it, right- and middle-drag to pan, Ctrl+R to
// bring the view back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QOpenGLWidget>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <chrono>
#include <thread>

#include "ModelWindowFixture.h"

namespace vestrel {
namespace {

using namespace res;
using namespace vestrel::testing;

const QColor kBackground(100, 100, 255);

// A ship 20 long and 1 wide and high, along x.
std::string longModel() {
    test::TriBuilder b;
    for (float x : {-10.0f, 10.0f})
        for (float y : {-0.5f, 0.5f})
            for (float z : {-0.5f, 0.5f}) b.vertices.push_back(test::TriBuilder::at(x, y, z));
    b.surfaces = {test::TriBuilder::list(
        {0, 4, 6, 0, 6, 2, 1, 5, 7, 1, 7, 3, 0, 4, 5, 0, 5, 1, 2, 6, 7, 2, 7, 3})};
    b.boundsMin[0] = -10;
    b.boundsMax[0] = 10;
    return asString(b.build());
}

bool isBackground(QColor c) {
    return std::abs(c.red() - kBackground.red()) < 8 &&
           std::abs(c.green() - kBackground.green()) < 8 &&
           std::abs(c.blue() - kBackground.blue()) < 8;
}

class PreviewInputTest : public ModelWindowFixture {
protected:
    QOpenGLWidget* preview() { return qobject_cast<QOpenGLWidget*>(dialog.control(kPreview)); }
    // Shows the window and runs its loop until the window system has shown it.
    void showWindow() {
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.window()));
        ASSERT_NE(preview(), nullptr) << "no OpenGL preview";
    }
    // The window system's own events for the pointer QTest moved arrive.
    static void settle() {
        for (int i = 0; i < 10; ++i) {
            QApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
};

TEST_F(PreviewInputTest, ALongModelFitsATallNarrowPreview) {
    QTemporaryDir shipGame;
    openGame(shipGame, {{"ship.tri", longModel()}});
    showWindow();
    activate("ship.tri");
    ASSERT_TRUE(dialog.modelLoaded());
    // Side on: the ship across the preview. Set before the size changes, so
    // the frame the new size brings is drawn from this view.
    dialog.renderer().setStillView(0, 0);
    preview()->setFixedSize(120, 400);
    // The new size reaches the projection through the window's events, late
    // on a loaded machine: frames are drawn (as the program's idle passes
    // draw them) and read until it has (a ship that does not fit never
    // passes).
    QImage frame;
    const auto fits = [&] {
        dialog.onIdle();
        frame = preview()->grabFramebuffer();
        const int row = frame.height() / 2;
        return frame.width() == 120 * int(preview()->devicePixelRatioF()) &&
               !isBackground(frame.pixelColor(frame.width() / 2, row)) &&
               isBackground(frame.pixelColor(0, row)) &&
               isBackground(frame.pixelColor(frame.width() - 1, row));
    };
    EXPECT_TRUE(QTest::qWaitFor(fits, 3000))
        << frame.width() << " wide, left edge "
        << frame.pixelColor(0, frame.height() / 2).name().toStdString();
}

TEST_F(PreviewInputTest, RightAndMiddleDragPanAndCtrlRBringsTheViewBack) {
    showWindow();
    activate("models/crate.tri");
    ASSERT_TRUE(dialog.modelLoaded());
    QOpenGLWidget* p = preview();
    const QPoint from(p->width() / 2, p->height() / 2);
    for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
        QTest::mousePress(p, button, {}, from);
        QTest::mouseMove(p, from + QPoint(40, 20));
        QTest::mouseRelease(p, button, {}, from + QPoint(40, 20));
        settle();
        // The model follows the pointer: right and down, twice as far right.
        EXPECT_GT(dialog.renderer().panX(), 0.0f) << button;
        EXPECT_NEAR(dialog.renderer().panY() / dialog.renderer().panX(), 0.5, 0.01) << button;
        EXPECT_TRUE(dialog.renderer().autoRotate());  // panning does not stop the turn

        ASSERT_TRUE(activateWithFocus(dialog.window(), dialog.control(kTree)));
        QTest::keyClick(dialog.control(kTree), Qt::Key_R, Qt::ControlModifier);
        settle();
        EXPECT_EQ(dialog.renderer().panX(), 0.0f);
        EXPECT_EQ(dialog.renderer().panY(), 0.0f);
    }
    // The left button turns (in trackball mode) and never pans.
    QTest::mousePress(p, Qt::LeftButton, {}, from);
    QTest::mouseMove(p, from + QPoint(40, 20));
    QTest::mouseRelease(p, Qt::LeftButton, {}, from + QPoint(40, 20));
    settle();
    EXPECT_EQ(dialog.renderer().panX(), 0.0f);
}

// What the screen shows of the preview once the window is up, before the
// pointer has been anywhere near it: its background, not black. The screen
// is read (not the widget's own buffer, which paints on request).
TEST_F(PreviewInputTest, TheScreenShowsTheBackgroundFromTheFirstFrame) {
    QCursor::setPos(0, 0);  // away from where the window comes up
    settle();
    showWindow();
    QWidget* window = dialog.window();
    const QRect area(preview()->mapTo(window, QPoint(0, 0)), preview()->size());
    ASSERT_FALSE(area.contains(window->mapFromGlobal(QCursor::pos())));
    QColor centre;
    // The window system shows the frame a little after the window comes up.
    const bool shown = QTest::qWaitFor(
        [&] {
            const QImage screen =
                window->screen()
                    ->grabWindow(window->winId(), area.x(), area.y(), area.width(), area.height())
                    .toImage();
            centre = screen.pixelColor(screen.width() / 2, screen.height() / 2);
            return isBackground(centre) && isBackground(screen.pixelColor(2, 2));
        },
        3000);
    EXPECT_TRUE(shown) << centre.name().toStdString();
}

}  // namespace
}  // namespace vestrel
