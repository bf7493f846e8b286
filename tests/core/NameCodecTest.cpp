/*
 * Checks how decodeName turns a name's bytes into UTF-8 under a given code page, and how pages are
 * looked up by name. A table pins exact results, a sweep then checks what must hold across whole
 * single-byte pages, and the last test runs lookups in both directions. The tests share no state,
 * so their order doesn't matter.
 */
#include <gtest/gtest.h>

#include <set>

#include "util/NameCodec.h"

namespace vestrel {
namespace {

TEST(NameCodec, DecodesEachPageToUtf8) {
    struct Case {
        const char* name;
        // Built from a plain literal, so it ends at the first zero byte; a case containing one
        // would need an explicit length.
        std::string bytes;
        CodePage page;
        // Refused UTF-8 gives one U+FFFD per byte, not per sequence: ED A0 80 would spell U+D800
        // and yields three.
        std::string expected;
    } cases[] = {
        {"ASCII unchanged in every page", "models/ship/hull.tri", CodePage::Windows1250,
         "models/ship/hull.tri"},
        {"ASCII unchanged in UTF-8", "a b~", CodePage::Utf8, "a b~"},
        {"Polish letters in 1250", "\xb3\xf3\x64\x9f", CodePage::Windows1250, "łódź"},
        {"capitals in 1250", "\xa3\xa5\x8c\xaf", CodePage::Windows1250, "ŁĄŚŻ"},
        {"euro and quotes in 1250", "\x80\x84\x93", CodePage::Windows1250, "€„“"},
        {"undefined byte in 1250 keeps its C1 code point", "\x81", CodePage::Windows1250,
         "\xc2\x81"},
        {"same bytes in 1252", "\xb3\xf3\x64\x9f", CodePage::Windows1252, "³ódŸ"},
        {"Cyrillic in 1251", "\xcc\xee\xf1\xea\xe2\xe0", CodePage::Windows1251, "Москва"},
        {"box and letters in 437", "\x81\xc9\xe1", CodePage::Dos437, "ü╔ß"},
        {"Polish in 852", "\x88\xa2", CodePage::Dos852, "łó"},
        {"Latin-1 maps each byte to its code point", "caf\xe9\xff", CodePage::Latin1,
         "café\xc3\xbf"},
        {"valid UTF-8 passes", "łódź", CodePage::Utf8, "łódź"},
        {"four-byte UTF-8 passes", "\xf0\x9f\x98\x80", CodePage::Utf8, "\xf0\x9f\x98\x80"},
        {"invalid UTF-8 bytes become U+FFFD each", "caf\xe9\xff", CodePage::Utf8,
         "caf\ufffd\ufffd"},
        {"cut-short sequence", "a\xc5", CodePage::Utf8, "a\ufffd"},
        {"overlong form refused", "\xc0\xaf", CodePage::Utf8, "\ufffd\ufffd"},
        {"surrogate refused", "\xed\xa0\x80", CodePage::Utf8, "\ufffd\ufffd\ufffd"},
        {"past U+10FFFF refused", "\xf4\x90\x80\x80", CodePage::Utf8, "\ufffd\ufffd\ufffd\ufffd"},
        {"empty", "", CodePage::Windows1250, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodeName(c.bytes, c.page), c.expected);
    }
}

// If two bytes decoded alike, names that differ in the archive could become the same text.
TEST(NameCodec, EveryByteOfASingleBytePageDecodesToADistinctCharacter) {
    for (CodePage page : {CodePage::Windows1250, CodePage::Windows1251, CodePage::Windows1252,
                          CodePage::Dos437, CodePage::Dos852, CodePage::Latin1}) {
        SCOPED_TRACE(std::string(codePageName(page)));
        std::set<std::string> seen;
        // An int, because an 8-bit counter would wrap after 255 and the loop would not end. Zero
        // is left out.
        for (int b = 1; b < 256; ++b) {
            std::string decoded = decodeName(std::string(1, char(b)), page);
            ASSERT_FALSE(decoded.empty());
            // A high byte never becomes ASCII: no '/', '\\' or '.' out of nowhere.
            if (b >= 0x80) {
                // The cast matters where char is signed: a lead byte of 0xC5 would compare as -59.
                EXPECT_GE(std::uint8_t(decoded[0]), 0x80) << b;
            }
            // One set holds low and high bytes alike, so a high byte may not repeat an ASCII
            // result either.
            EXPECT_TRUE(seen.insert(decoded).second) << "byte " << b << " decodes like another";
        }
    }
}

TEST(NameCodec, PagesByName) {
    EXPECT_EQ(codePageFromName("windows-1250"), CodePage::Windows1250);
    EXPECT_EQ(codePageFromName("CP1250"), CodePage::Windows1250);
    EXPECT_EQ(codePageFromName("1251"), CodePage::Windows1251);
    EXPECT_EQ(codePageFromName("UTF-8"), CodePage::Utf8);
    EXPECT_EQ(codePageFromName("utf8"), CodePage::Utf8);
    EXPECT_EQ(codePageFromName("ISO-8859-1"), CodePage::Latin1);
    EXPECT_EQ(codePageFromName("437"), CodePage::Dos437);
    // An unknown or empty name gives no page instead of a default.
    EXPECT_EQ(codePageFromName("klingon"), std::nullopt);
    EXPECT_EQ(codePageFromName(""), std::nullopt);
    // A page's own name must be accepted back by the lookup.
    for (CodePage page : {CodePage::Windows1250, CodePage::Dos852, CodePage::Utf8})
        EXPECT_EQ(codePageFromName(codePageName(page)), page);
    EXPECT_NE(codePageList().find("windows-1250"), std::string::npos);
}

}  // namespace
}  // namespace vestrel
