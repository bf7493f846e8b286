#pragma once

// Where the built programs and the generated demo folder are: the environment
// wins when set, else the paths this build was configured with (the suites'
// CMakeLists define VESTREL_CLI_PATH and VESTREL_DEMO_DIR_PATH).

#include <cstdlib>
#include <string>

namespace vestrel::test {

inline std::string demoGameDir() {
    const char* dir = std::getenv("VESTREL_DEMO_DIR");
#ifdef VESTREL_DEMO_DIR_PATH
    return dir ? dir : VESTREL_DEMO_DIR_PATH;
#else
    return dir ? dir : "";
#endif
}

#ifdef VESTREL_CLI_PATH
inline std::string cliProgram() {
    const char* cli = std::getenv("VESTREL_CLI");
    return cli ? cli : VESTREL_CLI_PATH;
}
#endif

// The source tree's root (scripts/, tests/), from this header's own place.
inline std::string sourceRoot() {
    std::string here = __FILE__;
    return here.substr(0, here.rfind("/tests/support/") + 1);
}

}  // namespace vestrel::test
