#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace vestrel::bench {

// The demo folder beside the benchmarks' build folder, unless
// VESTREL_DEMO_DIR names one.
inline std::string demoFolder() {
    if (const char* dir = std::getenv("VESTREL_DEMO_DIR"))
        return dir;
    std::error_code ec;
    return (std::filesystem::read_symlink("/proc/self/exe", ec).parent_path().parent_path() /
            "demo-game")
        .string();
}

}  // namespace vestrel::bench
