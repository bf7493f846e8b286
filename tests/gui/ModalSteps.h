#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>
#include <string>

namespace vestrel::testing {

// Acts on the windows the program brings up in turn (menus, file dialogs,
// message boxes), each with the next step, through the input a person uses.
// A window nobody expected fails the test and gets Escape; steps left over
// at the end fail it too. A window still up after the time allowed (one a
// step could not end, a popup of its own) fails the test and is closed, so a
// stuck dialog cannot hang the run.
class ModalSteps {
public:
    using Step = std::function<void(QWidget*)>;
    explicit ModalSteps(std::deque<Step> steps, int allowedMs = 10000)
        : steps_(std::move(steps)), allowedMs_(allowedMs) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
        timer_.start(10);
        clock_.start();
    }
    // A loaded machine may bring a window up late: the steps get a few
    // seconds before the ones left over count as not taken.
    ~ModalSteps() {
        (void)QTest::qWaitFor([this] { return steps_.empty(); }, 5000);
        EXPECT_TRUE(steps_.empty()) << steps_.size() << " step(s) not taken";
    }
    ModalSteps(const ModalSteps&) = delete;
    ModalSteps& operator=(const ModalSteps&) = delete;

    // Clicks the menu's item of this text.
    static Step choose(const QString& text) {
        return [text](QWidget* w) {
            auto* menu = qobject_cast<QMenu*>(w);
            ASSERT_NE(menu, nullptr) << "not a menu";
            for (QAction* action : menu->actions())
                if (action->text() == text) {
                    QTest::mouseClick(menu, Qt::LeftButton, {},
                                      menu->actionGeometry(action).center());
                    return;
                }
            ADD_FAILURE() << "no menu item " << text.toStdString();
            QTest::keyClick(menu, Qt::Key_Escape);
        };
    }
    // Clicks the message box's button of this text; text and box are
    // handed to check first.
    static Step press(const QString& button, std::function<void(QMessageBox*)> check = {}) {
        return [button, check](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_NE(box, nullptr) << "not a message box";
            if (check)
                check(box);
            for (QAbstractButton* b : box->buttons())
                if (b->text() == button) {
                    QTest::mouseClick(b, Qt::LeftButton);
                    return;
                }
            ADD_FAILURE() << "no button " << button.toStdString() << " in "
                          << box->text().toStdString();
            QTest::keyClick(box, Qt::Key_Escape);
        };
    }
    // Types name over the file dialog's name field and presses Enter;
    // check sees the dialog as it came up.
    static Step type(const QString& name, std::function<void(QFileDialog*)> check = {}) {
        return [name, check](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            ASSERT_NE(dialog, nullptr) << "not a file dialog";
            if (check)
                check(dialog);
            auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(edit, nullptr);
            // The name completer lists the folder's files on a thread of its
            // own: its list could come up after the last key and take Enter.
            edit->setCompleter(nullptr);
            // The dialog reads the name as typed only while the field has the
            // focus, which comes once the window system has made the dialog
            // active.
            dialog->activateWindow();
            edit->setFocus();
            if (!QTest::qWaitFor([&] { return edit->hasFocus(); }, 3000))
                ADD_FAILURE() << "the file name field never got the focus";
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(edit, Qt::Key_Delete);
            QTest::keyClicks(edit, name);
            QTest::keyClick(edit, Qt::Key_Return);
        };
    }
    static Step escape() {
        return [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); };
    }

private:
    void tick() {
        QWidget* w = QApplication::activePopupWidget();
        if (!w)
            w = QApplication::activeModalWidget();
        if (w && clock_.elapsed() > allowedMs_) {
            ADD_FAILURE() << "still up after " << allowedMs_
                          << " ms: " << w->metaObject()->className();
            if (auto* dialog = qobject_cast<QDialog*>(w))
                dialog->reject();
            else
                w->close();
            return;
        }
        if (!w || w == last_ || !w->isVisible())
            return;
        // Only the windows of steps: a progress box comes and goes by itself.
        if (!qobject_cast<QMenu*>(w) && !qobject_cast<QFileDialog*>(w) &&
            !qobject_cast<QMessageBox*>(w))
            return;
        last_ = w;
        if (steps_.empty()) {
            ADD_FAILURE() << "unexpected window " << w->metaObject()->className();
            QTest::keyClick(w, Qt::Key_Escape);
            return;
        }
        Step step = std::move(steps_.front());
        steps_.pop_front();
        step(w);
    }

    std::deque<Step> steps_;
    int allowedMs_;
    QElapsedTimer clock_;
    QTimer timer_;
    QPointer<QWidget> last_;
};

}  // namespace vestrel::testing
