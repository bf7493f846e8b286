#pragma once

#include <memory>
#include <vector>

class QObject;
class QEvent;

namespace vestrel {

// One message of the loop as the message filters see it: the object it is
// for and the event itself.
struct LoopMessage {
    QObject* target = nullptr;
    QEvent* event = nullptr;
};

class MessageFilter {
public:
    virtual ~MessageFilter() = default;
    // True: the message is consumed and goes no further.
    virtual bool preTranslateMessage(const LoopMessage& message) = 0;
};

class IdleHandler {
public:
    virtual ~IdleHandler() = default;
    virtual bool onIdle() = 0;
};

// The user-interface thread's loop over the toolkit's event queue. Whenever
// the queue is empty it makes an idle pass (every idle handler once); while a
// modal dialog, a message box or a menu is open it makes none, and after
// postQuit it makes none again.
class MessageLoop {
public:
    MessageLoop();
    ~MessageLoop();
    MessageLoop(const MessageLoop&) = delete;
    MessageLoop& operator=(const MessageLoop&) = delete;

    bool addMessageFilter(MessageFilter* filter);
    bool addIdleHandler(IdleHandler* handler);

    // Offers a message to the filters, the last added first.
    bool preTranslateMessage(const LoopMessage& message);
    // One idle pass; always true (idling goes on).
    bool idleStep(int idleCount);

    // Runs until postQuit; returns the code given to it.
    int run();
    // Ends run with code; no idle pass follows.
    void postQuit(int code);

    // Least time between the starts of two idle passes, in milliseconds; 0
    // (the default) runs them back to back. Frames can be capped with it where
    // presenting does not wait for the display.
    void setIdleInterval(int milliseconds);

    // Idle passes made so far (for the frame counter's tests and benchmarks).
    long long idlePasses() const { return idlePasses_; }

private:
    bool mayIdle() const;
    bool idleDue() const;
    void waitForEvents();

    struct Hook;
    std::vector<MessageFilter*> messageFilters_;
    std::vector<IdleHandler*> idleHandlers_;
    std::unique_ptr<Hook> hook_;
    bool quit_ = false;
    int exitCode_ = 0;
    int idleIntervalMs_ = 0;
    long long idlePasses_ = 0;
    long long lastIdleMs_ = -1;
};

}  // namespace vestrel
