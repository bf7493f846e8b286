#pragma once

#include <cstdint>
#include <optional>

namespace vestrel {

// The frame-rate readout: one tick before every frame. Once at least 1000 ms
// have passed since the interval began, tick gives frames per second over the
// interval and a new interval begins; the tick's own frame counts for the
// next one. Times are milliseconds of a 32-bit tick counter, so its wrap is
// harmless.
class FrameRateCounter {
public:
    std::optional<double> tick(std::uint32_t nowMs) {
        if (!started_) {
            started_ = true;
            start_ = nowMs;
        }
        std::optional<double> rate;
        std::uint32_t elapsed = nowMs - start_;
        if (elapsed >= 1000) {
            rate = double(frames_) * 1000.0 / double(elapsed);
            start_ = nowMs;
            frames_ = 0;
        }
        ++frames_;
        return rate;
    }

private:
    bool started_ = false;
    std::uint32_t start_ = 0;
    std::uint32_t frames_ = 0;
};

}  // namespace vestrel
