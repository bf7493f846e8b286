#pragma once

#include <cstdint>

namespace vestrel {

// Spaces frames evenly at a fixed interval where the display does not wait
// for its refresh: before each frame goes out, wait tells how long to hold
// it. A frame that comes late is sent at once and the schedule starts again
// from it, so a slow frame is never followed by a burst.
class FramePacer {
public:
    explicit FramePacer(std::int64_t intervalNs) : interval_(intervalNs) {}

    std::int64_t wait(std::int64_t nowNs) {
        if (!started_ || nowNs >= due_) {
            started_ = true;
            due_ = nowNs + interval_;
            return 0;
        }
        std::int64_t hold = due_ - nowNs;
        due_ += interval_;
        return hold;
    }

private:
    std::int64_t interval_;
    std::int64_t due_ = 0;
    bool started_ = false;
};

}  // namespace vestrel
