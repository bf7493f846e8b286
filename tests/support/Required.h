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

namespace vestrel::test {

// The Windows build runs under Wine, where no Linux program (the shell,
// assimp, node and the glTF validator) can be started, and where the file
// system has no FIFOs, POSIX permissions, file size limits or symbolic links
// as Linux has them. A test that needs one of these is skipped there with the
// reason; the Linux build runs it.
#ifdef _WIN32
inline constexpr bool kWindowsBuild = true;
#else
inline constexpr bool kWindowsBuild = false;
#endif

}  // namespace vestrel::test

#define VESTREL_LINUX_ONLY(why)                       \
    do {                                              \
        if (::vestrel::test::kWindowsBuild)           \
            GTEST_SKIP() << "Windows build: " << why; \
    } while (false)

// The reason for a test that reads files back with an outside Linux checker.
#define VESTREL_LINUX_CHECKER                                                  \
    "the outside checkers are Linux programs; the Linux build runs them, and " \
    "windows-cli-matches-linux shows this build writes the same bytes"
