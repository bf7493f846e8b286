#pragma once

// Runs vestrel-cli as a user does and reads the PNG files it writes.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/ArchiveBuilder.h"
#include "support/RunProgram.h"
#include "support/TestPaths.h"

namespace vestrel::test {

struct CliRun {
    int status;
    std::string output;  // stdout and stderr together
};

// arguments is shell text: the tests quote what needs it.
inline CliRun runCli(const std::string& arguments) {
    const ProgramRun run = runCommand(shellQuoted(cliProgram()) + " " + arguments + " 2>&1");
    return {run.status, run.out};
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
