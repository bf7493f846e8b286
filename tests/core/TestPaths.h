#pragma once

#include <cstdlib>
#include <string>

namespace vestrel::test {

// Where the built programs and the generated demo folder are: the environment
// wins when set, else the paths this build was configured with.
inline std::string demoGameDir() {
    const char* dir = std::getenv("VESTREL_DEMO_DIR");
    return dir ? dir : VESTREL_DEMO_DIR_PATH;
}

inline std::string cliProgram() {
    const char* cli = std::getenv("VESTREL_CLI");
    return cli ? cli : VESTREL_CLI_PATH;
}

}  // namespace vestrel::test
