// Feeds arbitrary patterns and files to the search inside archived files,
// the one `grep` and Find in files run. The input is
//
//   flags (1 byte), pattern length n (1 byte), n bytes of pattern, the file
//
// flags: 1 a regular expression, 2 ignore case, 4|8 the file's name (.txt,
// .bin, .dds or none), which with its bytes decides text or bytes, as in
// the viewer. Every match must be sane: in the file, in order, its context
// within bounds; a literal in bytes must be the pattern's own bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "search/ContentSearch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    const std::uint8_t flags = data[0];
    const std::size_t patternSize = std::min<std::size_t>(data[1], size - 2);
    vestrel::SearchPattern pattern;
    pattern.text.assign(reinterpret_cast<const char*>(data + 2), patternSize);
    pattern.regex = flags & 1;
    pattern.ignoreCase = flags & 2;
    static constexpr std::string_view kNames[] = {"a.txt", "a.bin", "a.dds", "a"};
    const std::string_view path = kNames[(flags >> 2) & 3];
    const vestrel::ByteSpan file(data + 2 + patternSize, size - 2 - patternSize);

    vestrel::ContentSearch search;
    if (!search.compile(pattern).ok()) {
        if (!pattern.text.empty() && !pattern.regex && !pattern.ignoreCase)
            std::abort();  // a literal always compiles
        return 0;
    }

    // UTF-16 decodes to at most 3 bytes of UTF-8 per 2 bytes, a code page
    // to at most 3 per byte.
    const std::uint64_t mostText = 3 * std::uint64_t(file.size());
    // The line shown: its window, a character cut at each end, and "...".
    const std::size_t mostContext = vestrel::kContextLine + 2 * 3 + 2 * 3;
    bool seenText = false, seenBytes = false;
    std::uint64_t lastLine = 0, nextByte = 0;
    std::size_t matches = 0;
    const vestrel::Status status =
        search.searchFile(path, file, [&](const vestrel::ContentMatch& m) {
            ++matches;
            if (m.inText) {
                seenText = true;
                if (m.line <= lastLine || m.offset > mostText || m.length > mostText ||
                    m.column > mostText || m.context.size() > mostContext)
                    std::abort();
                lastLine = m.line;
            } else {
                seenBytes = true;
                if (m.length == 0 || m.offset < nextByte || m.offset + m.length > file.size())
                    std::abort();
                const std::string_view found(reinterpret_cast<const char*>(file.data() + m.offset),
                                             m.length);
                if (!pattern.regex && !pattern.ignoreCase && found != pattern.text)
                    std::abort();
                if (m.context.size() > vestrel::kContextBytes * 3 + 3)
                    std::abort();
                nextByte = m.offset + m.length;
            }
            if (seenText && seenBytes)
                std::abort();  // one file is either text or bytes
            return matches < 1000;
        });
    if (!status.ok() && !pattern.regex && !pattern.ignoreCase)
        std::abort();  // only a regular expression gives up on a file
    return 0;
}
