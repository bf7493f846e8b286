/*
 * Checks that a search over a file's bytes reports matches at the right place, with the right
 * context, and ends with the right status. Most checks go through one helper that compiles a
 * pattern, runs it over an in-memory string and turns each match into a short string, so that a
 * table row can state its expected result as text. Positions in text are a line counted from 1 and
 * a column counted from 0 in characters; elsewhere they are byte offsets. One test decodes the
 * same bytes separately and cuts the match out of the decoded lines, so both sides must count
 * alike. Each search object must compile a pattern before it searches.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/EntryContent.h"
#include "search/ContentSearch.h"
#include "util/TextFormat.h"

namespace vestrel {
namespace {

// The result points into s and copies nothing, so s must outlive it. A temporary string passed in
// a call lasts until that full expression ends, which covers the whole search.
ByteSpan span(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Each match as "line:column+length:context" or "0xoffset+length:bytes".
std::vector<std::string> matches(const SearchPattern& pattern, const std::string& path,
                                 const std::string& bytes, Status* outcome = nullptr) {
    ContentSearch search;
    Status compiled = search.compile(pattern);
    // EXPECT does not stop the function: after a failed compile the search below still runs, and
    // the test is already marked as failed.
    EXPECT_TRUE(compiled) << compiled.message();
    std::vector<std::string> found;
    Status status = search.searchFile(path, span(bytes), [&](const ContentMatch& m) {
        if (m.inText)
            found.push_back(formatC("%llu:%llu+%llu:", (unsigned long long)m.line,
                                    (unsigned long long)m.column, (unsigned long long)m.length) +
                            m.context);
        else
            found.push_back(formatC("0x%llx+%llu:", (unsigned long long)m.offset,
                                    (unsigned long long)m.length) +
                            m.context);
        // True asks for the next match, so every match the search reports is collected.
        return true;
    });
    // A caller that passes outcome expects a possible failure and judges it itself; otherwise a
    // failed search fails the test here.
    if (outcome)
        *outcome = status;
    else
        EXPECT_TRUE(status) << status.message();
    return found;
}

struct SearchCase {
    const char* name;
    SearchPattern pattern;
    std::string path;
    std::string bytes;
    std::vector<std::string> expected;
};

// The fields are filled by position: the text, whether it is a regular expression, whether case is
// ignored. Reordering SearchPattern's two flags would still compile and swap their meaning.
SearchPattern literal(std::string text, bool ignoreCase = false) {
    return {std::move(text), false, ignoreCase};
}
SearchPattern regex(std::string text, bool ignoreCase = false) {
    return {std::move(text), true, ignoreCase};
}

TEST(ContentSearch, FindsInTextAndBytes) {
    // The table mixes literals with regular expressions, so the whole test is skipped when the
    // latter are not built in.
    if (!ContentSearch::regularExpressions())
        GTEST_SKIP() << "built without PCRE2";
    // The explicit length keeps the zero bytes, at the first of which a plain C string would end.
    // The mark is a separate literal because "\xfea" would be read as one hex escape that takes in
    // the 'a'.
    const std::string utf16le(
        "\xff\xfe"
        "a\0\n\0Z\0\x7b\x01\x42\x01w\0",
        14);  // "a\nZŻłw" after the mark
    // In the Windows-1250 row four letters and a space precede "key", hence column 5; the UTF-8
    // row gives the same column although 8 bytes precede it. Contexts are expected in UTF-8
    // whatever the file's encoding. The path matters as well as the bytes: "a key" is plain text,
    // yet under a .tri name it is reported as offset 2 with hex bytes. The last row holds 7c 01,
    // which is U+017C in little-endian UTF-16, and still expects nothing, since the file is
    // searched as bytes.
    const SearchCase cases[] = {
        {"one match per line, lines counted, \\r left out",
         literal("key"),
         "a.ini",
         "x\r\nkey key\r\n\nkey\r\n",
         {"2:0+3:key key", "4:0+3:key"}},
        {"an ASCII literal in Windows-1250 text: the line decoded, characters counted",
         literal("key"),
         "a.txt",
         "\xbf\xf3\xb3w key\n",
         {"1:5+3:\xc5\xbc\xc3\xb3\xc5\x82w key"}},
        {"an ASCII literal in UTF-8 text: characters counted",
         literal("key"),
         "a.txt",
         "\xc5\xbc\xc3\xb3\xc5\x82w key\n",
         {"1:5+3:\xc5\xbc\xc3\xb3\xc5\x82w key"}},
        {"a Polish literal found in Windows-1250 text",
         literal("\xc5\xbc\xc3\xb3\xc5\x82w"),
         "a.txt",
         "ok\nzolw \xbf\xf3\xb3w\n",
         {"2:5+4:zolw \xc5\xbc\xc3\xb3\xc5\x82w"}},
        {"ignoring case over Polish letters",
         literal("\xc5\xbb\xc3\x93\xc5\x81W", true),
         "a.txt",
         "\xbf\xf3\xb3w\n",
         {"1:0+4:\xc5\xbc\xc3\xb3\xc5\x82w"}},
        {"ignoring case in UTF-16 text",
         literal("\xc5\xbc\xc5\x81W", true),
         "a.dat",
         utf16le,
         {"2:1+3:Z\xc5\xbb\xc5\x82w"}},
        {"case counts without -i", literal("KEY"), "a.txt", "key\n", {}},
        {"a byte-order mark is no character",
         literal("hi"),
         "a.txt",
         "\xef\xbb\xbfhi\n",
         {"1:0+2:hi"}},
        {"^ and $ at every line",
         regex("^v\\d+$"),
         "a.cfg",
         "v1x\nv22\r\nav3\nv4",
         {"2:0+3:v22", "4:0+2:v4"}},
        {"a regex ignoring case",
         regex("sp[ae]ed", true),
         "a.cfg",
         "Speed=1\nSPAED\n",
         {"1:0+5:Speed=1", "2:0+5:SPAED"}},
        {"bytes: every match, the offset and the bytes",
         literal("MZ"),
         "a.bin",
         std::string("\0MZ\0MZ", 6),
         {"0x1+2:4d 5a", "0x4+2:4d 5a"}},
        {"bytes ignoring ASCII case",
         literal("mz", true),
         "a.bin",
         std::string("\0Mz\0", 4),
         {"0x1+2:4d 7a"}},
        {"a regex over bytes; empty matches are left out",
         regex("\\x00*A"),
         "a.bin",
         std::string("\x01\0\0A", 4),
         {"0x1+3:00 00 41"}},
        {"a model is searched in its bytes",
         literal("key"),
         "m/a.tri",
         "a key\n",
         {"0x2+3:6b 65 79"}},
        {"a texture is searched in its bytes",
         literal("DXT1"),
         "t/a.dds",
         "DDS DXT1",
         {"0x4+4:44 58 54 31"}},
        {"a long match shows 16 bytes",
         regex("A+"),
         "a.bin",
         std::string("\0", 1) + std::string(20, 'A'),
         {"0x1+20:41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 ..."}},
        {"a pattern for text only finds no bytes",
         regex("\\x{17c}"),
         "a.bin",
         std::string("\0\x7c\x01", 3),
         {}},
    };
    for (const SearchCase& c : cases)
        EXPECT_EQ(matches(c.pattern, c.path, c.bytes), c.expected) << c.name;
}

std::string utf16le(const std::u16string& units) {
    std::string out("\xff\xfe", 2);
    for (char16_t u : units) {
        // Low byte first, to agree with the ff fe mark: U+017C becomes 7c 01.
        out += char(u & 0xFF);
        out += char(u >> 8);
    }
    return out;
}

// The characters of a UTF-8 line from column on, as the viewer marks them.
std::string fromColumn(const std::string& line, std::uint64_t column, std::uint64_t length) {
    std::size_t at = 0, end = 0;
    std::uint64_t character = 0;
    // The loop runs one step past the last byte so that a match ending the line gets its end: in
    // "key" with column 0 and length 3, character 3 is reached only at i = 3.
    for (std::size_t i = 0; i <= line.size(); ++i) {
        if (i < line.size() && (std::uint8_t(line[i]) & 0xC0) == 0x80)
            continue;  // continues a character
        if (character == column)
            at = i;
        if (character == column + length)
            end = i;
        ++character;
    }
    return line.substr(at, end - at);
}

// The line and column grep reports mark the match in the text the viewer
// shows: the bytes decoded a slice at a time (3 bytes here, so characters
// are cut), lines split at '\n', columns counted in characters. A lone
// surrogate or a stray byte before the match counts as one character on
// both sides.
TEST(ContentSearch, LineAndColumnAreWhereTheViewerShowsThem) {
    const std::u16string loneHigh(1, char16_t(0xD800)), loneLow(1, char16_t(0xDC00));
    const std::pair<const char*, std::string> cases[] = {
        {"UTF-16, a lone high surrogate before the match",
         utf16le(u"one\n" + loneHigh + u"x key\n")},
        {"UTF-16, a lone low surrogate before the match", utf16le(loneLow + u"\tkey")},
        {"UTF-16, a pair before the match", utf16le(u"\U0001F600 key\n")},
        {"UTF-16, an odd last byte", utf16le(u"a\nkey") + "\x01"},
        {"UTF-8 after a mark, stray bytes before the match", "\xef\xbb\xbfline\n\xff\xfe key"},
        {"UTF-8", "za\xc5\xbc\xc3\xb3\xc5\x82\xc4\x87\n\xf0\x9f\x98\x80key"},
        {"single-byte text", "za\xbf\xf3\xb3\xe6\r\n\xb3 key\r\n"},
    };
    ContentSearch search;
    ASSERT_TRUE(search.compile(literal("key")));
    for (const auto& [name, bytes] : cases) {
        std::vector<ContentMatch> found;
        EXPECT_TRUE(search.searchFile("a.txt", span(bytes), [&](const ContentMatch& m) {
            found.push_back(m);
            return true;
        }));
        ASSERT_EQ(found.size(), 1u) << name;

        const TextEncoding encoding = textEncodingOf(span(bytes));
        // One decoder serves all the slices, since a character cut at a slice's end is completed
        // by the next one.
        TextDecoder decoder(encoding);
        std::string shown;
        for (std::size_t at = 0; at < bytes.size(); at += 3) {
            const std::size_t n = std::min<std::size_t>(3, bytes.size() - at);
            // The last argument is true only for the slice that reaches the end of the bytes, when
            // no more input can complete a cut character.
            shown += decoder.decode(span(bytes).subspan(at, n), at + n == bytes.size());
        }
        EXPECT_EQ(shown, TextDecoder(encoding).decode(span(bytes))) << name;
        // Starting with one empty line makes line n the element n - 1, even for text without any
        // '\n'.
        std::vector<std::string> lines = {""};
        for (char c : shown) {
            if (c == '\n')
                lines.emplace_back();
            else
                lines.back() += c;
        }
        // Stops the test before an index past the end is used below.
        ASSERT_LE(found[0].line, lines.size()) << name;
        EXPECT_EQ(fromColumn(lines[found[0].line - 1], found[0].column, found[0].length), "key")
            << name;
    }
}

TEST(ContentSearch, LongLinesShowAWindowRoundTheMatch) {
    const std::string line = std::string(500, 'a') + "needle" + std::string(500, 'b');
    const auto found = matches(literal("needle"), "a.txt", "x\n" + line + "\n");
    ASSERT_EQ(found.size(), 1u);
    // The three dots closing the prefix already belong to the context, which is why 3 is taken off
    // its length when the context is cut out.
    const std::string prefix = "2:500+6:...";
    ASSERT_EQ(found[0].substr(0, prefix.size()), prefix);
    const std::string context = found[0].substr(prefix.size() - 3);
    // The 6 extra bytes are the "..." at each end, as the line is cut on both sides.
    EXPECT_EQ(context.size(), kContextLine + 6);
    EXPECT_NE(context.find("aaaneedlebbb"), std::string::npos);
    EXPECT_EQ(context.substr(context.size() - 3), "...");
    // Multi-byte characters are never cut in two.
    const std::string polish = "x\n";
    // 300 letters of two bytes each: the match is at column 300 but at byte 600.
    std::string wide;
    for (int i = 0; i < 300; ++i) wide += "\xc5\xbc";
    const auto cut = matches(literal("needle"), "a.txt", wide + "needle" + wide + "\n");
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0].substr(0, 10), "1:300+6:..");
    // Index 10 holds the third dot, so a whole two-byte letter must start at 11; a cut one would
    // put its second byte there.
    EXPECT_EQ(cut[0].substr(11, 2), "\xc5\xbc");
}

TEST(ContentSearch, StopsWhenTheVisitorSaysSo) {
    ContentSearch search;
    ASSERT_TRUE(search.compile(literal("a")));
    int calls = 0;
    // Three lines match, yet one call is expected. Stopping early still counts as success, not as
    // a failed search.
    EXPECT_TRUE(search.searchFile("a.txt", span("a\na\na\n"), [&](const ContentMatch&) {
        ++calls;
        return false;
    }));
    EXPECT_EQ(calls, 1);
}

TEST(ContentSearch, RefusesBadPatternsAndGivesUpOnRunawayOnes) {
    if (!ContentSearch::regularExpressions())
        GTEST_SKIP() << "built without PCRE2";
    ContentSearch search;
    EXPECT_EQ(search.compile(literal("")).message(), "the pattern is empty");
    Status bad = search.compile(regex("(ab"));
    ASSERT_FALSE(bad);
    EXPECT_NE(bad.message().find("missing closing parenthesis"), std::string::npos)
        << bad.message();
    // The pattern is 3 characters long, so offset 3 is its end, where the parenthesis was still
    // awaited.
    EXPECT_NE(bad.message().find("offset 3"), std::string::npos) << bad.message();

    // Nested repeats over a long run that fails at its end backtrack
    // without end: the search stops with a reason instead.
    Status outcome;
    // The '!' keeps $ from matching after the run, so each way to split it into "a" and "aa" can
    // be tried. Four letters split in 5 ways, and the number grows like the Fibonacci numbers, far
    // out of reach at 5000.
    const std::string text = "ok\n" + std::string(5000, 'a') + "!\n";
    matches(regex("(a|aa)+$"), "a.txt", text, &outcome);
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.message(), "the regular expression needs too much backtracking");
}

}  // namespace
}  // namespace vestrel
