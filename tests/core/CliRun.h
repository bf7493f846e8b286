#pragma once

// Runs vestrel-cli as a user does and reads what it wrote.

#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "TestPaths.h"
#include "core/ArchiveBuilder.h"

namespace vestrel::test {

struct CliRun {
    int status;
    std::string output;  // stdout and stderr together
};

// arguments: as a shell reads them.
inline CliRun runCli(const std::string& arguments) {
    CliRun run{-1, {}};
    FILE* pipe = popen((cliProgram() + " " + arguments + " 2>&1").c_str(), "r");
    if (!pipe)
        return run;
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// A PNG file's width and height, from its header; 0 x 0 when it is none.
inline std::pair<std::uint32_t, std::uint32_t> pngSize(const std::string& path) {
    const std::vector<std::uint8_t> b = readFile(path);
    if (b.size() < 24 || b[1] != 'P' || b[2] != 'N' || b[3] != 'G')
        return {0, 0};
    auto be = [&](std::size_t at) {
        return std::uint32_t(b[at]) << 24 | std::uint32_t(b[at + 1]) << 16 |
               std::uint32_t(b[at + 2]) << 8 | b[at + 3];
    };
    return {be(16), be(20)};
}

}  // namespace vestrel::test
