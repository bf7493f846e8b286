#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace vestrel::testing {

// Acts on the next modal box once it is shown, from the box's own event
// loop, and makes sure it goes away: a box that the action left open is
// closed after a short wait, and one that never came fails the test instead
// of hanging it. The action checks with EXPECT; whatever it does, the box
// is closed.
class ModalBoxCloser {
public:
    explicit ModalBoxCloser(std::function<void(QWidget*)> act, int waitMs = 5000)
        : act_(std::move(act)), waitMs_(waitMs) {
        clock_.start();
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
        timer_.start();
    }
    ~ModalBoxCloser() { timer_.stop(); }
    ModalBoxCloser(const ModalBoxCloser&) = delete;
    ModalBoxCloser& operator=(const ModalBoxCloser&) = delete;

    bool seen() const { return seen_; }

private:
    void tick() {
        QWidget* active = QApplication::activeModalWidget();
        if (!seen_) {
            if (active == nullptr) {
                if (clock_.elapsed() > waitMs_) {
                    ADD_FAILURE() << "no modal box was shown within " << waitMs_ << " ms";
                    timer_.stop();
                }
                return;
            }
            seen_ = true;
            box_ = active;
            act_(active);
            clock_.restart();
            return;
        }
        if (box_.isNull() || !box_->isVisible() || active != box_) {
            timer_.stop();  // closed
            return;
        }
        if (clock_.elapsed() > waitMs_) {
            ADD_FAILURE() << "the modal box was still open " << waitMs_ << " ms after the action";
            if (auto* dialog = qobject_cast<QDialog*>(box_.data()))
                dialog->reject();
            else
                box_->close();
            timer_.stop();
        }
    }

    std::function<void(QWidget*)> act_;
    int waitMs_;
    QTimer timer_;
    QElapsedTimer clock_;
    QPointer<QWidget> box_;
    bool seen_ = false;
};

}  // namespace vestrel::testing
