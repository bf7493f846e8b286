#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "util/ByteReader.h"
#include "util/Status.h"

namespace vestrel {

// What to look for inside archived files.
struct SearchPattern {
    std::string text;         // UTF-8
    bool regex = false;       // a PCRE2 regular expression rather than a literal
    bool ignoreCase = false;  // over every letter in text, ASCII letters in bytes
};

// One place a pattern was found. A text file gives at most one match per
// line (its first); bytes give every match that is not empty.
struct ContentMatch {
    bool inText = false;
    std::uint64_t line = 0;    // text: 1 for the first line
    std::uint64_t column = 0;  // text: the characters before the match in its line
    // Bytes: where the match starts in the file. Text: where its line starts
    // in the decoded text (UTF-8).
    std::uint64_t offset = 0;
    // The match's length: characters in text, bytes in bytes.
    std::uint64_t length = 0;
    // Text: the line (without its break), cut to a window round the match
    // with "..." where it was cut. Bytes: the matched bytes in hex, "4d 5a",
    // at most kContextBytes of them with " ..." after a longer match.
    std::string context;
};

// The longest line a match shows whole (in bytes of UTF-8), and how many
// matched bytes are shown in hex.
constexpr std::size_t kContextLine = 240;
constexpr std::size_t kContextBytes = 16;

// Called for each match in order; false stops the search of that file.
using MatchVisitor = std::function<bool(const ContentMatch&)>;

// A compiled pattern that searches archived files the way the viewer shows
// them: a file the viewer shows as text is searched in its decoded text
// (lines split at '\n', a byte-order mark left out, single-byte text read in
// the game's code page), any other file in its bytes. A literal is found
// with a byte search; a regular expression and ignoring case go through
// PCRE2 (its JIT where there is one), in UTF mode over text. ^ and $ match
// at the start and end of every line.
//
// One compiled search may serve several threads at once.
class ContentSearch {
public:
    ContentSearch();
    ~ContentSearch();
    ContentSearch(ContentSearch&&) noexcept;
    ContentSearch& operator=(ContentSearch&&) noexcept;

    // Whether this build has PCRE2: without it only literals, case counted,
    // can be searched for.
    static bool regularExpressions();

    // Refuses an empty pattern, and a regular expression PCRE2 cannot
    // compile, with its message and where it went wrong.
    Status compile(const SearchPattern& pattern);

    // Searches one file: path (lower-case, as in the archives) and bytes
    // decide whether it is text, as in the viewer. Fails when a regular
    // expression gave up on the file (too much backtracking); the matches
    // before that were given.
    Status searchFile(std::string_view path, ByteSpan bytes, const MatchVisitor& found) const;

private:
    struct Compiled;
    std::unique_ptr<Compiled> compiled_;
};

}  // namespace vestrel
