/*
 * Checks exported glTF files by running an outside validator through node and reading its report.
 * The install folder is derived from the location of vestrel-cli, and the same folder serves both
 * the presence check and the run. A test states the requirement first, since the run needs node
 * and the installed package.
 */
#pragma once

// The Khronos glTF validator, a node program that scripts/install-validator
// puts into the build tree beside vestrel-cli.
//
//   VESTREL_REQUIRE_GLTF_VALIDATOR();
//   EXPECT_GLTF_VALID(path);

#include <filesystem>
#include <string>

#include "support/Required.h"
#include "support/RunProgram.h"
#include "support/TestPaths.h"

namespace vestrel::test {

inline std::filesystem::path gltfValidatorPrefix() {
    return std::filesystem::path(cliProgram()).parent_path() / "build-tools" / "gltf-validator";
}

// Looks for the package's manifest only; whether node can run it is tested separately by the macro
// below.
inline bool gltfValidatorInstalled() {
    return std::filesystem::exists(gltfValidatorPrefix() / "node_modules" / "gltf-validator" /
                                   "package.json");
}

// The validator's report on one .gltf or .glb file.
inline ProgramRun validateGltf(const std::string& file) {
    // The script comes from the source tree while the package lies in the build tree, so the
    // script is told the prefix as its first argument.
    const std::filesystem::path script =
        std::filesystem::path(sourceRoot()) / "scripts" / "validate-gltf.cjs";
    return runCommand("node " + shellQuoted(script.string()) + " " +
                      shellQuoted(gltfValidatorPrefix().string()) + " " + shellQuoted(file));
}

}  // namespace vestrel::test

// Node is asked for before the package, so a machine lacking both is reported as lacking node.
#define VESTREL_REQUIRE_GLTF_VALIDATOR()                                                    \
    do {                                                                                    \
        VESTREL_REQUIRE(::vestrel::test::runCommand("node --version").status == 0, "node"); \
        VESTREL_REQUIRE(::vestrel::test::gltfValidatorInstalled(),                          \
                        "the Khronos glTF validator in "                                    \
                            << ::vestrel::test::gltfValidatorPrefix()                       \
                            << " (scripts/install-validator BUILD_DIR)");                   \
    } while (false)

// Evaluates file once, and needs both exit status 0 and a zero error count in the output. The
// search text is exact, including the single space after the colon; a count of 10 does not match,
// as its first digit is 1.
#define EXPECT_GLTF_VALID(file)                                                              \
    do {                                                                                     \
        const std::string validated_ = (file);                                               \
        const ::vestrel::test::ProgramRun run_ = ::vestrel::test::validateGltf(validated_);  \
        const std::string report_ = run_.all();                                              \
        EXPECT_EQ(run_.status, 0) << validated_ << "\n" << report_;                          \
        EXPECT_NE(report_.find("\"numErrors\": 0"), std::string::npos) << validated_ << "\n" \
                                                                       << report_;           \
    } while (false)
