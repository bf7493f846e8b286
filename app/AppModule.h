#pragma once

#include <map>
#include <mutex>
#include <thread>

namespace vestrel {

class MessageLoop;

// The process's module: which thread is the user-interface thread and the
// message loop of each thread that runs one.
class AppModule {
public:
    bool init();
    void term();

    bool addMessageLoop(MessageLoop* loop);
    bool removeMessageLoop();
    MessageLoop* getMessageLoop() const;

private:
    std::map<std::thread::id, MessageLoop*> loops_;
    mutable std::mutex lock_;
};

// The one module of the process.
AppModule& appModule();

}  // namespace vestrel
