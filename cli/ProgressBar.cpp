/*
 * Redraws one terminal line in place, with drawn_ recording whether there is anything to erase.
 */
#include "cli/ProgressBar.h"

#include <cstdio>

#include "util/Platform.h"

namespace vestrel::cli {

namespace {

constexpr std::size_t kBarWidth = 30;
constexpr std::size_t kPathWidth = 40;

}  // namespace

ProgressBar::ProgressBar() : enabled_(platform::stderrIsTerminal()) {}

void ProgressBar::show(std::size_t index, std::size_t count, const std::string& path) {
    if (!enabled_ || count == 0)
        return;
    // Rounds down: index 15 of 60 fills 15 * 30 / 60 = 7 of the 30 cells.
    std::size_t filled = index * kBarWidth / count;
    std::string bar(filled, '#');
    bar.resize(kBarWidth, '-');
    // A long path keeps its end: three dots and the last 37 bytes make 40.
    std::string shown =
        path.size() <= kPathWidth ? path : "..." + path.substr(path.size() - kPathWidth + 3);
    std::fprintf(stderr, "\r[%s] %zu/%zu %s\x1b[K", bar.c_str(), index + 1, count, shown.c_str());
    std::fflush(stderr);
    drawn_ = true;
}

void ProgressBar::clear() {
    if (!drawn_)
        return;
    std::fputs("\r\x1b[K", stderr);
    std::fflush(stderr);
    drawn_ = false;
}

}  // namespace vestrel::cli
