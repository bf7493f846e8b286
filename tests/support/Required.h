#pragma once

// A tool or facility the tests need (OpenGL 3.3, the glTF validator, assimp).
// Missing, it fails the test and names what is missing, so a broken machine
// never passes by skipping; scripts/install-deps installs them all. A
// developer may set VESTREL_TESTS_ALLOW_MISSING=1 to skip instead.
//
//   VESTREL_REQUIRE(scene.ready(), "OpenGL 3.3 on this display");

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace vestrel::test {

inline bool missingToolsAllowed() {
    const char* allow = std::getenv("VESTREL_TESTS_ALLOW_MISSING");
    return allow != nullptr && std::strcmp(allow, "1") == 0;
}

}  // namespace vestrel::test

#define VESTREL_REQUIRE(condition, what)                                                   \
    do {                                                                                   \
        if (!(condition)) {                                                                \
            if (::vestrel::test::missingToolsAllowed())                                    \
                GTEST_SKIP() << "missing: " << what;                                       \
            FAIL() << "missing: " << what                                                  \
                   << " (scripts/install-deps installs it; VESTREL_TESTS_ALLOW_MISSING=1 " \
                      "skips instead)";                                                    \
        }                                                                                  \
    } while (false)
