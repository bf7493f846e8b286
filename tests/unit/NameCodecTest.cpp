#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>

#include "util/NameCodec.h"

#ifndef _WIN32
#include <iconv.h>
#endif

namespace vestrel {
namespace {

TEST(NameCodec, DecodesEachPageToUtf8) {
    struct Case {
        const char* name;
        std::string bytes;
        CodePage page;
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

TEST(NameCodec, EveryByteOfASingleBytePageDecodesToADistinctCharacter) {
    for (CodePage page : {CodePage::Windows1250, CodePage::Windows1251, CodePage::Windows1252,
                          CodePage::Dos437, CodePage::Dos852, CodePage::Latin1}) {
        SCOPED_TRACE(std::string(codePageName(page)));
        std::set<std::string> seen;
        for (int b = 1; b < 256; ++b) {
            std::string decoded = decodeName(std::string(1, char(b)), page);
            ASSERT_FALSE(decoded.empty());
            // A high byte never becomes ASCII: no '/', '\\' or '.' out of nowhere.
            if (b >= 0x80) {
                EXPECT_GE(std::uint8_t(decoded[0]), 0x80) << b;
            }
            EXPECT_TRUE(seen.insert(decoded).second) << "byte " << b << " decodes like another";
        }
    }
}

#ifndef _WIN32
// The system's iconv, the reference the tables are checked against: every
// byte of every page, and UTF-8's rules for each lead byte. (Windows has no
// iconv; the tables are the same data there.)
class Iconv {
public:
    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Iconv() {
        if (ready())
            iconv_close(cd_);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    bool ready() const { return cd_ != iconv_t(-1); }

    // All of bytes converted, or nothing when iconv refuses any of them or
    // they end inside a character.
    std::optional<std::string> convert(std::string_view bytes) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // a fresh start
        std::string in(bytes), out(16 * bytes.size() + 16, '\0');
        char* inAt = in.data();
        char* outAt = out.data();
        std::size_t inLeft = in.size(), outLeft = out.size();
        if (iconv(cd_, &inAt, &inLeft, &outAt, &outLeft) == std::size_t(-1) || inLeft != 0)
            return std::nullopt;
        out.resize(out.size() - outLeft);
        return out;
    }

private:
    iconv_t cd_;
};

// Windows leaves a few bytes of its pages undefined, and iconv refuses them;
// decodeName gives them the C1 character of the same number, as Windows does.
TEST(NameCodec, EveryHighByteOfEachPageDecodesAsTheSystemsIconvDoes) {
    const std::pair<CodePage, const char*> pages[] = {
        {CodePage::Windows1250, "CP1250"}, {CodePage::Windows1251, "CP1251"},
        {CodePage::Windows1252, "CP1252"}, {CodePage::Dos437, "CP437"},
        {CodePage::Dos852, "CP852"},       {CodePage::Latin1, "ISO-8859-1"},
    };
    for (const auto& [page, charset] : pages) {
        SCOPED_TRACE(std::string(codePageName(page)));
        Iconv system("UTF-8", charset);
        ASSERT_TRUE(system.ready()) << "iconv does not know " << charset;
        int undefined = 0;
        for (int b = 0x80; b < 0x100; ++b) {
            const std::string byte(1, char(b));
            std::optional<std::string> expected = system.convert(byte);
            if (!expected) {
                ++undefined;
                ASSERT_LT(b, 0xA0) << "iconv refuses byte " << b;
                expected = std::string{'\xc2', char(b)};  // U+0080 + (b - 0x80) in UTF-8
            }
            EXPECT_EQ(decodeName(byte, page), *expected) << "byte " << b;
            EXPECT_EQ(encodeName(*expected, page), byte) << "byte " << b;
        }
        EXPECT_LE(undefined, 5);
    }
}

// Every lead byte 0x80-0xFF with every second byte and each kind of rest:
// decodeName passes what iconv takes as UTF-8 and puts U+FFFD for each byte
// of the rest, restarting at the next byte. That covers overlong forms of
// every length, surrogates and values past U+10FFFF, whose refusal hangs on
// the first two bytes.
TEST(NameCodec, Utf8AcceptsWhatTheSystemsIconvAccepts) {
    Iconv system("UTF-32LE", "UTF-8");
    ASSERT_TRUE(system.ready());
    const auto reference = [&](std::string_view bytes) {
        std::string out;
        while (!bytes.empty()) {
            std::size_t n = 1;
            while (n <= std::min<std::size_t>(4, bytes.size()) &&
                   !system.convert(bytes.substr(0, n)))
                ++n;
            if (n > std::min<std::size_t>(4, bytes.size())) {
                out += "\ufffd";
                n = 1;
            } else {
                out += bytes.substr(0, n);
            }
            bytes.remove_prefix(n);
        }
        return out;
    };
    int refused = 0;
    for (int lead = 0x80; lead < 0x100; ++lead) {
        for (int second = 0; second < 0x100; ++second) {
            for (const char* rest : {"", "\x80", "\x80\x80", "\xbf\xbf\xbf", "z"}) {
                const std::string bytes = std::string{char(lead), char(second)} + rest;
                const std::string expected = reference(bytes);
                refused += expected.starts_with("\ufffd");
                ASSERT_EQ(decodeName(bytes, CodePage::Utf8), expected)
                    << std::hex << lead << " " << second << " then " << rest;
            }
        }
    }
    EXPECT_GT(refused, 0);  // iconv checked, not waved through
}
#endif

TEST(NameCodec, PagesByName) {
    EXPECT_EQ(codePageFromName("windows-1250"), CodePage::Windows1250);
    EXPECT_EQ(codePageFromName("CP1250"), CodePage::Windows1250);
    EXPECT_EQ(codePageFromName("1251"), CodePage::Windows1251);
    EXPECT_EQ(codePageFromName("UTF-8"), CodePage::Utf8);
    EXPECT_EQ(codePageFromName("utf8"), CodePage::Utf8);
    EXPECT_EQ(codePageFromName("ISO-8859-1"), CodePage::Latin1);
    EXPECT_EQ(codePageFromName("437"), CodePage::Dos437);
    EXPECT_EQ(codePageFromName("klingon"), std::nullopt);
    EXPECT_EQ(codePageFromName(""), std::nullopt);
    for (CodePage page : {CodePage::Windows1250, CodePage::Dos852, CodePage::Utf8})
        EXPECT_EQ(codePageFromName(codePageName(page)), page);
    EXPECT_NE(codePageList().find("windows-1250"), std::string::npos);
}

}  // namespace
}  // namespace vestrel
