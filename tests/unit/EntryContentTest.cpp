/*
 * Checks how the bytes of an archive entry are classified and displayed. Tables of cases hand a
 * path and raw bytes to contentKindOf, or bytes alone to textEncodingOf and hexRow, and compare
 * the answers with fixed values. A known file name settles the kind whatever the bytes are; for
 * other names the bytes decide. span turns the strings of the tables into the byte views these
 * functions take.
 */
#include <gtest/gtest.h>

#include <string>

#include "archive/EntryContent.h"

namespace vestrel {
namespace {

// The view does not own its bytes, so s must outlive it. A temporary string will do when the view
// is used up within the same full expression, because the temporary lives until that expression
// ends.
ByteSpan span(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// bytes is a std::string, not a char pointer, so that a case can hold zero bytes by giving the
// length, as in std::string("a\0b", 3).
struct KindCase {
    const char* name;
    std::string path;
    std::string bytes;
    ContentKind kind;
};

TEST(EntryContent, KindByNameThenByBytes) {
    // 200 bytes of text with one odd byte in the middle: one control
    // character in 200 is within the share text may have, a zero byte never.
    const auto textWith = [](char odd) {
        std::string s(200, 'x');
        s[100] = odd;
        return s;
    };
    const KindCase cases[] = {
        {"dds by name", "t/a.dds", "anything", ContentKind::Image},
        {"tri by name", "m/a.tri", "anything", ContentKind::Model},
        {"ogg by name", "s/a.ogg", "anything", ContentKind::Sound},
        {"flac by name", "s/a.flac", "", ContentKind::Sound},
        {"m3u is a list, not a sound", "s/a.m3u", "a.ogg\n", ContentKind::Text},
        {"text by name, even with zeros", "a.ini", std::string("a\0b", 3), ContentKind::Text},
        {"unknown name, plain text", "a.dat", "key = value\r\n\tmore\n", ContentKind::Text},
        {"unknown name, UTF-16 with BOM", "a.dat",
         std::string("\xff\xfe"
                     "a\0b\0",
                     6),
         ContentKind::Text},
        {"unknown name, a zero byte", "a.dat", std::string("text\0", 5), ContentKind::Binary},
        {"unknown name, one control byte in long text", "a.dat", textWith('\x01'),
         ContentKind::Text},
        {"unknown name, one zero byte in long text", "a.dat", textWith('\0'), ContentKind::Binary},
        {"unknown name, many control bytes", "a.dat", "\x01\x02\x03 abc", ContentKind::Binary},
        {"empty file", "a.dat", "", ContentKind::Binary},
    };
    for (const KindCase& c : cases)
        EXPECT_EQ(contentKindOf(c.path, span(c.bytes)), c.kind) << c.name;
}

// Bytes that have no byte-order mark and are not well-formed UTF-8 are expected to be named
// Windows-1250; the last four rows each break UTF-8 in a different way.
TEST(EntryContent, EncodingIsNamed) {
    const std::pair<std::string, std::string_view> cases[] = {
        {"plain", "ASCII"},
        {"za\xc5\xbc\xc3\xb3\xc5\x82\xc4\x87", "UTF-8"},
        {"\xef\xbb\xbfhi", "UTF-8 with byte-order mark"},
        {std::string("\xff\xfeh\0", 4), "UTF-16 LE"},
        {std::string("\xfe\xff\0h", 4), "UTF-16 BE"},
        {"za\xbf\xf3\xb3\xe6", "Windows-1250"},      // not UTF-8
        {"\xc0\xaf", "Windows-1250"},                // an overlong form
        {"\xed\xa0\x80", "Windows-1250"},            // a surrogate
        {"ends mid-sequence \xc5", "Windows-1250"},  // cut short
    };
    for (const auto& [bytes, name] : cases)
        EXPECT_EQ(encodingName(textEncodingOf(span(bytes))), name) << bytes;
}

TEST(EntryContent, HexRows) {
    std::string bytes;
    for (int i = 0; i < 16; ++i) bytes += char(0x41 + i);
    EXPECT_EQ(hexRow(span(bytes), 0x10),
              "00000010  41 42 43 44 45 46 47 48  49 4a 4b 4c 4d 4e 4f 50  |ABCDEFGHIJKLMNOP|");
    // A short last row keeps the columns; an offset past 32 bits grows.
    const std::string last = hexRow(span(std::string("\0\xffz", 3)), 0x123456789ull);
    EXPECT_EQ(last.substr(0, 20), "123456789  00 ff 7a ");
    // Both rows have the same nine-digit offset and padded hex columns, so they differ in the text
    // column alone: 16 - 3 = 13 characters.
    EXPECT_EQ(last.size(), hexRow(span(bytes), 0x123456789ull).size() - 13);
    EXPECT_EQ(last.substr(last.size() - 5), "|..z|");
}

}  // namespace
}  // namespace vestrel
