/*
 * Runs the real message loop against the main dialog and checks what ends it, with which result,
 * and when idle handlers get a pass. A test first queues a key, a close event, a command or an
 * idle handler, then calls run(), which blocks until the dialog closes. Checks made while the
 * window is open therefore sit inside timers or idle callbacks, and those after run() see the
 * final state.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>

#include "ModalBox.h"
#include "WindowTestSupport.h"
#include "app/AppModule.h"
#include "app/MainDialog.h"
#include "resources/ResourceIds.h"

namespace vestrel {
namespace {

using namespace res;
using namespace vestrel::testing;

// An idle handler that counts its passes and acts on them.
struct CountingIdle : IdleHandler {
    explicit CountingIdle(std::function<void(int)> act) : act(std::move(act)) {}
    // The count goes up before act is called, so act sees 1 on the first pass. Returning false
    // asks for no further pass on this handler's account.
    bool onIdle() override {
        act(++passes);
        return false;
    }
    std::function<void(int)> act;
    int passes = 0;
};

// Runs the main window as the program does, with a script of what happens
// once the loop runs; gives run's result.
class LoopTest : public ::testing::Test {
protected:
    // The loop is registered before the dialog is created and prompts are scripted before anything
    // could ask, so no real box can block the test.
    void SetUp() override {
        forgetStoredFolder();
        setPromptHandler(&prompts);
        appModule().addMessageLoop(&loop);
        ASSERT_TRUE(dialog.create(kMainDialog));
        dialog.show();
    }
    void TearDown() override {
        appModule().removeMessageLoop();
        setPromptHandler(nullptr);
    }
    // Qt takes ownership of a posted event and deletes it after delivery, hence the bare new.
    // Nothing reaches the target until the loop runs.
    void pressKey(QWidget* target, int key) {
        QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
    }
    long long passes() const { return loop.idlePasses(); }

    ScriptedPrompts prompts;
    MessageLoop loop;
    MainDialog dialog;
};

TEST_F(LoopTest, EscapeEndsWithTwo) {
    pressKey(dialog.control(kTree), Qt::Key_Escape);
    EXPECT_EQ(loop.run(), kCancel);
    EXPECT_FALSE(dialog.isWindow());
}

TEST_F(LoopTest, CloseBoxEndsWithTwo) {
    QCoreApplication::postEvent(dialog.window(), new QCloseEvent);
    EXPECT_EQ(loop.run(), kCancel);
}

TEST_F(LoopTest, ExitEndsWithItsIdentifier) {
    dialog.postCommand(kCmdExit);
    EXPECT_EQ(loop.run(), 32775);
}

TEST_F(LoopTest, EnterOutsideAPushButtonDoesNothing) {
    pressKey(dialog.control(kTree), Qt::Key_Return);
    // The check runs from a timer inside the loop, because once run() returns the dialog is closed
    // either way.
    QTimer::singleShot(0, [&] {
        EXPECT_TRUE(dialog.isWindow());
        dialog.sendCommand(kCmdExit);
    });
    EXPECT_EQ(loop.run(), 32775);
}

TEST_F(LoopTest, IdlePassesRunWhileIdleAndNeverAfterClose) {
    CountingIdle idle([&](int pass) {
        if (pass == 3)
            dialog.sendCommand(kCmdExit);
    });
    loop.addIdleHandler(&idle);
    EXPECT_EQ(loop.run(), 32775);
    EXPECT_EQ(idle.passes, 3);
    EXPECT_EQ(passes(), 3);
}

TEST_F(LoopTest, NoIdlePassWhileAModalDialogIsOpen) {
    // -1 is no possible count, so a callback that was not reached shows up in the final checks.
    int atOpen = -1, beforeClose = -1;
    std::optional<ModalBoxCloser> box;
    CountingIdle idle([&](int pass) {
        if (pass != 1)
            return;
        // Inside the About box's own loop: a turn of it, then, once the box
        // is shown, Escape.
        QTimer::singleShot(0, [&] { atOpen = idle.passes; });
        box.emplace([&](QWidget* about) {
            beforeClose = idle.passes;
            EXPECT_TRUE(dialog.isBlocked());
            pressKey(about->findChild<QPushButton*>(), Qt::Key_Escape);
        });
        // The command returns after the box has closed, so seen() can be asked on the next line.
        // Both counts must be 1: the pass that opened the box is still running.
        dialog.sendCommand(kCmdAbout);
        EXPECT_TRUE(box->seen());
        dialog.sendCommand(kCmdExit);
    });
    loop.addIdleHandler(&idle);
    EXPECT_EQ(loop.run(), 32775);
    EXPECT_EQ(atOpen, 1);
    EXPECT_EQ(beforeClose, 1);
    EXPECT_EQ(idle.passes, 1);
}

TEST_F(LoopTest, IdleIntervalPacesPasses) {
    loop.setIdleInterval(3600 * 1000);
    // The exit is posted, not sent, so the loop has to turn again after the first pass, and a
    // second pass would be counted there.
    CountingIdle idle([&](int) { dialog.postCommand(kCmdExit); });
    loop.addIdleHandler(&idle);
    loop.run();
    EXPECT_EQ(idle.passes, 1);  // the first pass, then none within the interval
}

}  // namespace
}  // namespace vestrel
