/*
 * Checks the exact text, with a point before the decimals, that three number formatters give.
 */
#include <gtest/gtest.h>

#include "util/TextFormat.h"

TEST(TextFormat, GeneralAndFixedUseThePoint) {
    std::string s;
    vestrel::appendGeneral(s, 0.125);
    EXPECT_EQ(s, "0.125");
    EXPECT_EQ(vestrel::formatFixed(-0.5, 6), "-0.500000");
    EXPECT_EQ(vestrel::formatC("%1.2f", 1.5), "1.50");
}
