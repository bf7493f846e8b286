// The system layer: names Windows would alter or misread are refused there
// (and only there), and formatting does not depend on the system.
#include <gtest/gtest.h>

#include <string>

#include "support/Required.h"
#include "util/Platform.h"
#include "util/TextFormat.h"

namespace vestrel {
namespace {

TEST(Platform, WindowsRefusesNamesItWouldAlterOrMisread) {
    const char* const refused[] = {
        "readme.", "readme ",  "a:b",  "a<b",      "a>b",      "a|b",  "a?b",
        "a*b",     "a\"b",     "CON",  "con.txt",  "Prn.x.y",  "AUX",  "NUL.dds",
        "COM1",    "com9.tri", "LPT1", "lpt9.txt", "nul .txt", "a\\b", "tab\tx"};
    const char* const kept[] = {"readme.txt", "CONSOLE.txt", "COM0",        "LPT10", "COM",
                                ".hidden",    "x.y.z",       "Ünïcode.dds", "a b"};
    for (const char* name : refused) {
        EXPECT_EQ(platform::unsafeNameReason(name) != nullptr, test::kWindowsBuild) << name;
    }
    for (const char* name : kept) EXPECT_EQ(platform::unsafeNameReason(name), nullptr) << name;
}

TEST(Platform, SizesAndFloatsPrintAlikeEverywhere) {
    EXPECT_EQ(formatC("%zu|%llu|%.3f|%u", std::size_t(18446744073709551615ull),
                      18446744073709551615ull, 0.5, 7u),
              "18446744073709551615|18446744073709551615|0.500|7");
}

}  // namespace
}  // namespace vestrel
