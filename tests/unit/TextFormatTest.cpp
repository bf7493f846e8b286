/*
 * Checks the number formatting helpers in two stages. A few exact values first pin the general,
 * fixed and printf-style functions to literal text. The fast six-decimal float writer is then
 * compared with `formatFixed`, which serves as the reference, over chosen edge cases and a sweep
 * of bit patterns.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <string>

#include "util/TextFormat.h"

TEST(TextFormat, GeneralAndFixedUseThePoint) {
    // `appendGeneral` adds to the string it is given, so it starts empty here.
    std::string s;
    vestrel::appendGeneral(s, 0.125);
    EXPECT_EQ(s, "0.125");
    EXPECT_EQ(vestrel::formatFixed(-0.5, 6), "-0.500000");
    EXPECT_EQ(vestrel::formatC("%1.2f", 1.5), "1.50");
}

// The fast "%.6f" must give to_chars' text for every float: ties at the sixth
// decimal, both signs of zero, subnormals, the largest values, non-finite
// ones, and a sweep over every exponent.
TEST(TextFormat, Fixed6OfAFloatMatchesToChars) {
    // Widening a float to double is exact, so both sides format the same value.
    auto expected = [](float value) { return vestrel::formatFixed(double{value}, 6); };
    // The writer returns the length it wrote, and that alone bounds the string; the buffer starts
    // uninitialised, so a wrong count shows up as differing text.
    auto fast = [](float value) {
        char buffer[vestrel::kFixed6MaxLength];
        return std::string(buffer, vestrel::writeFixed6(buffer, value));
    };
    // 1/128 and 3/128 are exact ties: 7812.5 and 23437.5 millionths.
    const float cases[] = {0.0f,
                           -0.0f,
                           1.0f,
                           -0.5f,
                           0.0078125f,
                           0.0234375f,
                           -0.0078125f,
                           0.0000005f,
                           0.0000015f,
                           0.0000025f,
                           -0.0000005f,
                           0.1f,
                           123456.789f,
                           1099511627776.0f,
                           3.4028235e38f,
                           -3.4028235e38f,
                           1e-45f,
                           1.17549435e-38f,
                           0.25f * 1e-6f,
                           std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity(),
                           std::numeric_limits<float>::quiet_NaN(),
                           -std::numeric_limits<float>::quiet_NaN()};
    // Comparing text rather than values lets NaN match itself and keeps -0.0 apart from 0.0.
    for (float value : cases) EXPECT_EQ(fast(value), expected(value)) << value;
    std::uint32_t mismatches = 0;
    // The counter is 64 bits wide because a 32-bit one could never exceed the limit and would loop
    // forever. A step of 9973 gives about 430,000 patterns, some 841 for each exponent and sign.
    for (std::uint64_t bits = 0; bits <= 0xFFFFFFFFu; bits += 9973) {
        const float value = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
        // The count rises only on a difference, so every mismatch is counted but just the first
        // four are printed.
        if (fast(value) != expected(value) && ++mismatches < 5)
            ADD_FAILURE() << std::hex << bits << ": " << fast(value) << " vs " << expected(value);
    }
    EXPECT_EQ(mismatches, 0u);
}
