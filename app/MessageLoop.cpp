#include "app/MessageLoop.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>

namespace vestrel {

// Sees every event of the application before its target does and offers it
// to the message filters; wakes the loop for paced idle passes.
struct MessageLoop::Hook : QObject {
    explicit Hook(MessageLoop& loop) : loop(loop) {
        clock.start();
        pace.setSingleShot(true);
        qApp->installEventFilter(this);
    }
    bool eventFilter(QObject* target, QEvent* event) override {
        ++delivered;
        return loop.preTranslateMessage({target, event});
    }

    MessageLoop& loop;
    QElapsedTimer clock;
    QTimer pace;
    unsigned long long delivered = 0;  // events seen so far
};

MessageLoop::MessageLoop() : hook_(std::make_unique<Hook>(*this)) {}
MessageLoop::~MessageLoop() = default;

bool MessageLoop::addMessageFilter(MessageFilter* filter) {
    if (!filter)
        return false;
    messageFilters_.push_back(filter);
    return true;
}

bool MessageLoop::addIdleHandler(IdleHandler* handler) {
    if (!handler)
        return false;
    idleHandlers_.push_back(handler);
    return true;
}

bool MessageLoop::preTranslateMessage(const LoopMessage& message) {
    for (auto it = messageFilters_.rbegin(); it != messageFilters_.rend(); ++it)
        if (*it && (*it)->preTranslateMessage(message))
            return true;
    return false;
}

bool MessageLoop::idleStep(int) {
    ++idlePasses_;
    lastIdleMs_ = hook_->clock.elapsed();
    for (IdleHandler* handler : idleHandlers_)
        if (handler)
            handler->onIdle();
    return true;
}

void MessageLoop::postQuit(int code) {
    quit_ = true;
    exitCode_ = code;
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
        dispatcher->wakeUp();
}

void MessageLoop::setIdleInterval(int milliseconds) {
    idleIntervalMs_ = std::max(0, milliseconds);
}

// A popup menu runs inside this loop rather than a nested one, so it has to be
// asked about; modal dialogs normally run their own loop but are checked too.
bool MessageLoop::mayIdle() const {
    return !QApplication::activePopupWidget() && !QApplication::activeModalWidget();
}

bool MessageLoop::idleDue() const {
    return idleIntervalMs_ == 0 || lastIdleMs_ < 0 ||
           hook_->clock.elapsed() - lastIdleMs_ >= idleIntervalMs_;
}

void MessageLoop::waitForEvents() {
    if (idleIntervalMs_ > 0 && mayIdle() && !idleDue()) {
        long long left = idleIntervalMs_ - (hook_->clock.elapsed() - lastIdleMs_);
        hook_->pace.start(int(std::max(1LL, left)));
    }
    QAbstractEventDispatcher::instance()->processEvents(QEventLoop::WaitForMoreEvents);
}

int MessageLoop::run() {
    quit_ = false;
    bool idling = true;
    int idleCount = 0;
    auto* dispatcher = QAbstractEventDispatcher::instance();
    while (!quit_) {
        // The queue counts as empty when handling it delivered no event.
        unsigned long long seen = hook_->delivered;
        dispatcher->processEvents(QEventLoop::AllEvents);
        if (hook_->delivered != seen) {
            // Objects whose deletion was deferred go now, while no handler runs.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            idling = true;
            idleCount = 0;
            continue;
        }
        if (quit_)
            break;
        if (idling && mayIdle() && idleDue()) {
            if (!idleStep(idleCount++))
                idling = false;
            continue;
        }
        waitForEvents();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return exitCode_;
}

}  // namespace vestrel
