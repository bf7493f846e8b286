#pragma once

#include <cstddef>
#include <string>

namespace vestrel::cli {

// A one-line progress bar on stderr, drawn only when stderr is a terminal so
// that logs and pipes get nothing but the messages.
class ProgressBar {
public:
    ProgressBar();
    ~ProgressBar() { clear(); }

    // File index of count is being written; path names it.
    void show(std::size_t index, std::size_t count, const std::string& path);
    // Removes the bar so that a message can take its line.
    void clear();

private:
    bool enabled_ = false;
    bool drawn_ = false;
};

}  // namespace vestrel::cli
