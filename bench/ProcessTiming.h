#pragma once

#include <string>
#include <vector>

namespace vestrel::bench {

// One program's whole-process timing: wall time and, with GNU time, its
// peak resident memory.
struct ProcessRun {
    double ms = 1e300;
    double peakMiB = 0;
    bool ok = false;  // it ran and exited with 0
};

// The fastest of repeats runs of argv (the least disturbed), stdout and
// stderr to /dev/null; a run that fails fails it.
ProcessRun bestRun(const std::vector<std::string>& argv, int repeats = 5);

}  // namespace vestrel::bench
