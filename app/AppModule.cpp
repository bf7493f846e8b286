/*
 * Keeps one message loop pointer per thread behind a lock, keyed by the calling thread, so a
 * thread can add, find or remove no loop but its own.
 */
#include "app/AppModule.h"

namespace vestrel {

bool AppModule::init() {
    std::lock_guard guard(lock_);
    loops_.clear();
    return true;
}

void AppModule::term() {
    std::lock_guard guard(lock_);
    loops_.clear();
}

bool AppModule::addMessageLoop(MessageLoop* loop) {
    std::lock_guard guard(lock_);
    // True for a thread's first loop; a second one replaces it and gives false.
    return loops_.insert_or_assign(std::this_thread::get_id(), loop).second;
}

bool AppModule::removeMessageLoop() {
    std::lock_guard guard(lock_);
    return loops_.erase(std::this_thread::get_id()) != 0;
}

MessageLoop* AppModule::getMessageLoop() const {
    std::lock_guard guard(lock_);
    auto it = loops_.find(std::this_thread::get_id());
    return it == loops_.end() ? nullptr : it->second;
}

AppModule& appModule() {
    static AppModule module;
    return module;
}

}  // namespace vestrel
