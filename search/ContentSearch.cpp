#include "search/ContentSearch.h"

#ifdef VESTREL_HAVE_PCRE2
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>
#endif

#include <algorithm>
#include <cstring>
#include <optional>

#include "archive/EntryContent.h"

namespace vestrel {

namespace {

// PCRE2's own limits, lowered: a pattern that backtracks without end gives
// up on a file within a second instead of minutes.
constexpr std::uint32_t kMatchLimit = 5'000'000;
constexpr std::uint32_t kDepthLimit = 100'000;
constexpr std::size_t kJitStackStart = 32 * 1024;
constexpr std::size_t kJitStackMost = 4 * 1024 * 1024;
// How much of a long line shows before its match.
constexpr std::size_t kContextBefore = 80;

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return std::uint8_t(c) < 0x80; });
}

// A rough rank of how often a byte turns up in text and data: the literal
// search waits for the rarest byte of the needle with memchr, so a needle of
// common letters does not stop at every other byte.
int byteFrequency(std::uint8_t b) {
    if (b == ' ' || b == 'e' || b == 't' || b == 'a' || b == 'o' || b == 0)
        return 9;
    if (b >= 'a' && b <= 'z')
        return b == 'q' || b == 'x' || b == 'z' || b == 'j' ? 4 : 7;
    if (b == '\n' || b == '\r' || b == '\t' || b == '.' || b == ',' || b == 0xFF)
        return 6;
    if (b >= '0' && b <= '9')
        return 5;
    if (b >= 'A' && b <= 'Z')
        return 4;
    return b < 0x80 ? 3 : 2;
}

// A byte string found with memchr on its rarest byte and a compare round it.
class LiteralFinder {
public:
    explicit LiteralFinder(std::string needle) : needle_(std::move(needle)) {
        for (std::size_t i = 1; i < needle_.size(); ++i) {
            if (byteFrequency(std::uint8_t(needle_[i])) <
                byteFrequency(std::uint8_t(needle_[rare_])))
                rare_ = i;
        }
    }

    // Where the needle first starts at or after from, or npos.
    std::size_t find(std::string_view hay, std::size_t from) const {
        const std::size_t n = needle_.size();
        if (hay.size() < n || from > hay.size() - n)
            return std::string_view::npos;
        const char* base = hay.data();
        const char* p = base + from + rare_;
        const char* last = base + (hay.size() - n) + rare_;  // the rare byte's last place
        const char rare = needle_[rare_];
        while (p <= last) {
            p = static_cast<const char*>(std::memchr(p, rare, std::size_t(last - p) + 1));
            if (!p)
                break;
            const char* start = p - rare_;
            if (std::memcmp(start, needle_.data(), n) == 0)
                return std::size_t(start - base);
            ++p;
        }
        return std::string_view::npos;
    }
    std::size_t size() const { return needle_.size(); }

private:
    std::string needle_;
    std::size_t rare_ = 0;
};

#ifdef VESTREL_HAVE_PCRE2

struct CodeDeleter {
    void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
using CodePtr = std::unique_ptr<pcre2_code, CodeDeleter>;

std::string pcre2Message(int code) {
    PCRE2_UCHAR buffer[256];
    if (pcre2_get_error_message(code, buffer, sizeof buffer) < 0)
        return "error " + std::to_string(code);
    return reinterpret_cast<const char*>(buffer);
}

bool isLimitError(int code) {
    return code == PCRE2_ERROR_MATCHLIMIT || code == PCRE2_ERROR_DEPTHLIMIT ||
           code == PCRE2_ERROR_HEAPLIMIT || code == PCRE2_ERROR_JIT_STACKLIMIT;
}

// One run of a compiled expression over one subject: its match data, and
// the match context with the limits and the JIT's stack.
class Matcher {
public:
    explicit Matcher(const pcre2_code* code) : code_(code) {
        data_ = pcre2_match_data_create_from_pattern(code, nullptr);
        context_ = pcre2_match_context_create(nullptr);
        pcre2_set_match_limit(context_, kMatchLimit);
        pcre2_set_depth_limit(context_, kDepthLimit);
        jitStack_ = pcre2_jit_stack_create(kJitStackStart, kJitStackMost, nullptr);
        if (jitStack_)
            pcre2_jit_stack_assign(context_, nullptr, jitStack_);
    }
    ~Matcher() {
        pcre2_jit_stack_free(jitStack_);
        pcre2_match_context_free(context_);
        pcre2_match_data_free(data_);
    }
    Matcher(const Matcher&) = delete;
    Matcher& operator=(const Matcher&) = delete;

    // The first match at or after from: its start and end; nothing when there
    // is none. error says why the search stopped short.
    std::optional<std::pair<std::size_t, std::size_t>> find(std::string_view subject,
                                                            std::size_t from, Status& error) {
        // The subject is checked as UTF-8 once; after that PCRE2 need not
        // check it again on every call.
        const std::uint32_t options = checked_ ? PCRE2_NO_UTF_CHECK : 0;
        checked_ = true;
        const int rc = pcre2_match(code_, reinterpret_cast<PCRE2_SPTR>(subject.data()),
                                   subject.size(), from, options, data_, context_);
        if (rc == PCRE2_ERROR_NOMATCH)
            return std::nullopt;
        if (rc < 0) {
            error = Status::failure(isLimitError(rc)
                                        ? "the regular expression needs too much backtracking"
                                        : "the regular expression failed: " + pcre2Message(rc));
            return std::nullopt;
        }
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data_);
        // \K in a lookahead can put the start after the end: treat it as empty.
        return std::pair{std::size_t(ovector[0]), std::size_t(std::max(ovector[0], ovector[1]))};
    }

private:
    const pcre2_code* code_;
    pcre2_match_data* data_ = nullptr;
    pcre2_match_context* context_ = nullptr;
    pcre2_jit_stack* jitStack_ = nullptr;
    bool checked_ = false;
};

CodePtr compileCode(const SearchPattern& pattern, bool utf, Status& error) {
    std::uint32_t options = pattern.regex ? 0 : PCRE2_LITERAL;
    if (pattern.ignoreCase)
        options |= PCRE2_CASELESS;
    // Unicode's letters for \w and the like; a literal takes no such option.
    if (utf)
        options |= PCRE2_UTF | (pattern.regex ? PCRE2_UCP | PCRE2_MULTILINE : 0);
    pcre2_compile_context* context = pcre2_compile_context_create(nullptr);
    pcre2_set_newline(context, PCRE2_NEWLINE_ANYCRLF);
    int code = 0;
    PCRE2_SIZE at = 0;
    pcre2_code* compiled = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.text.data()),
                                         pattern.text.size(), options, &code, &at, context);
    pcre2_compile_context_free(context);
    if (!compiled) {
        error = Status::failure(pcre2Message(code) + " at offset " + std::to_string(at) +
                                " of the pattern");
        return nullptr;
    }
    pcre2_jit_compile(compiled, PCRE2_JIT_COMPLETE);  // the interpreter runs where it cannot
    return CodePtr(compiled);
}

#else

// A build without PCRE2 (the Windows cross build where it is missing)
// finds literals alone.
struct pcre2_code;
struct CodeDeleter {
    void operator()(pcre2_code*) const {}
};
using CodePtr = std::unique_ptr<pcre2_code, CodeDeleter>;

class Matcher {
public:
    explicit Matcher(const pcre2_code*) {}
    std::optional<std::pair<std::size_t, std::size_t>> find(std::string_view, std::size_t,
                                                            Status&) {
        return std::nullopt;
    }
};

CodePtr compileCode(const SearchPattern&, bool, Status& error) {
    error = Status::failure(
        "regular expressions and ignoring case need PCRE2, which this build was made without");
    return nullptr;
}

#endif

std::string_view asText(ByteSpan bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Characters of UTF-8 text: the bytes that do not continue a sequence.
std::uint64_t characterCount(std::string_view text) {
    return std::uint64_t(std::count_if(text.begin(), text.end(),
                                       [](char c) { return (std::uint8_t(c) & 0xC0) != 0x80; }));
}

std::size_t backToCharacter(std::string_view text, std::size_t at) {
    while (at > 0 && at < text.size() && (std::uint8_t(text[at]) & 0xC0) == 0x80) --at;
    return at;
}

// The line round a match at start (both in UTF-8 text), cut to a window.
std::string contextLine(std::string_view line, std::size_t start) {
    if (line.size() <= kContextLine)
        return std::string(line);
    std::size_t from = backToCharacter(line, start > kContextBefore ? start - kContextBefore : 0);
    std::size_t to = backToCharacter(line, std::min(line.size(), from + kContextLine));
    std::string out = from > 0 ? "..." : "";
    out.append(line.substr(from, to - from));
    if (to < line.size())
        out += "...";
    return out;
}

std::string hexContext(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    const std::size_t shown = std::min(bytes.size(), kContextBytes);
    for (std::size_t i = 0; i < shown; ++i) {
        if (i > 0)
            out += ' ';
        out += kDigits[std::uint8_t(bytes[i]) >> 4];
        out += kDigits[std::uint8_t(bytes[i]) & 0xF];
    }
    if (shown < bytes.size())
        out += " ...";
    return out;
}

}  // namespace

struct ContentSearch::Compiled {
    SearchPattern pattern;
    // A literal searched byte for byte; otherwise the expressions.
    std::optional<LiteralFinder> literal;
    CodePtr textCode;  // UTF mode
    CodePtr byteCode;  // bytes; null when the pattern means nothing there
    // Whether a text that is not UTF-16 can be searched in its own bytes:
    // an ASCII literal has the same bytes in UTF-8 and in the code page.
    bool searchesRawText = false;
};

ContentSearch::ContentSearch() = default;
ContentSearch::~ContentSearch() = default;
ContentSearch::ContentSearch(ContentSearch&&) noexcept = default;
ContentSearch& ContentSearch::operator=(ContentSearch&&) noexcept = default;

bool ContentSearch::regularExpressions() {
#ifdef VESTREL_HAVE_PCRE2
    return true;
#else
    return false;
#endif
}

Status ContentSearch::compile(const SearchPattern& pattern) {
    compiled_.reset();
    if (pattern.text.empty())
        return Status::failure("the pattern is empty");
    auto compiled = std::make_unique<Compiled>();
    compiled->pattern = pattern;
    if (!pattern.regex && !pattern.ignoreCase) {
        compiled->literal.emplace(pattern.text);
        compiled->searchesRawText = isAscii(pattern.text);
    } else {
        Status error;
        compiled->textCode = compileCode(pattern, true, error);
        if (!compiled->textCode)
            return error;
        Status ignored;  // a pattern only text can hold (\x{100}) finds no bytes
        compiled->byteCode = compileCode(pattern, false, ignored);
    }
    compiled_ = std::move(compiled);
    return {};
}

namespace {

// Finds the first match at or after from in a subject: start and end.
using Find = std::function<std::optional<std::pair<std::size_t, std::size_t>>(std::size_t from)>;

// The matches of text, one per line. decodeLine turns a line of the
// searched text into the UTF-8 line shown (the same text but for raw
// single-byte text). findError is where find says why it stopped short.
Status searchLines(std::string_view text, const Find& find,
                   const std::function<std::string(std::string_view)>& decodeLine,
                   const Status& findError, const MatchVisitor& found) {
    std::uint64_t line = 1;
    std::size_t counted = 0;  // the lines before it are counted
    std::size_t from = 0;     // always where a line starts
    while (from < text.size()) {
        auto match = find(from);
        // An empty match at the very end belongs to a last line without a break.
        if (!match || match->first > text.size() ||
            (match->first == text.size() && text.back() == '\n'))
            break;
        const std::size_t start = match->first;
        line += std::uint64_t(std::count(text.begin() + counted, text.begin() + start, '\n'));
        const std::size_t lastBreak =
            start == 0 ? std::string_view::npos : text.rfind('\n', start - 1);
        const std::size_t lineStart = lastBreak == std::string_view::npos ? 0 : lastBreak + 1;
        std::size_t lineEnd = text.find('\n', start);
        if (lineEnd == std::string_view::npos)
            lineEnd = text.size();
        const std::size_t matchEnd = std::min(match->second, lineEnd);
        std::string_view raw = text.substr(lineStart, lineEnd - lineStart);
        if (!raw.empty() && raw.back() == '\r')
            raw.remove_suffix(1);
        const std::string prefix = decodeLine(text.substr(lineStart, start - lineStart));
        const std::string shown = decodeLine(raw);
        ContentMatch m;
        m.inText = true;
        m.line = line;
        m.offset = lineStart;
        m.column = characterCount(prefix);
        m.length = characterCount(decodeLine(text.substr(start, matchEnd - start)));
        m.context = contextLine(shown, prefix.size());
        if (!found(m))
            return {};
        counted = start;
        from = lineEnd + 1;
    }
    return findError;
}

}  // namespace

Status ContentSearch::searchFile(std::string_view path, ByteSpan bytes,
                                 const MatchVisitor& found) const {
    if (!compiled_)
        return Status::failure("no pattern");
    const Compiled& c = *compiled_;
    Status error;
    std::optional<Matcher> matcher;
    auto findIn = [&](std::string_view subject, const pcre2_code* code) -> Find {
        if (c.literal)
            return [&, subject](std::size_t from) {
                std::optional<std::pair<std::size_t, std::size_t>> match;
                const std::size_t at = c.literal->find(subject, from);
                if (at != std::string_view::npos)
                    match.emplace(at, at + c.literal->size());
                return match;
            };
        matcher.emplace(code);
        return [&, subject](std::size_t from) { return matcher->find(subject, from, error); };
    };

    if (contentKindOf(path, bytes) != ContentKind::Text) {
        if (!c.literal && !c.byteCode)
            return {};
        const std::string_view subject = asText(bytes);
        const Find find = findIn(subject, c.byteCode.get());
        std::size_t from = 0;
        while (from < subject.size()) {
            auto match = find(from);
            if (!match)
                break;
            if (match->second == match->first) {  // an empty match shows nothing
                from = match->first + 1;
                continue;
            }
            ContentMatch m;
            m.offset = match->first;
            m.length = match->second - match->first;
            m.context = hexContext(subject.substr(match->first, m.length));
            if (!found(m))
                return {};
            from = match->second;
        }
        return error;
    }

    const bool utf16 = (bytes.size() >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) ||
                                              (bytes[0] == 0xFE && bytes[1] == 0xFF)));
    const bool bom = bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF;
    auto asIs = [](std::string_view s) { return std::string(s); };
    if (c.searchesRawText && !utf16) {
        // The text's own bytes; its encoding is needed only to show a line.
        const std::string_view subject = asText(bytes.subspan(bom ? 3 : 0));
        std::optional<TextEncoding> encoding;
        auto decodeLine = [&](std::string_view s) {
            if (!encoding)
                encoding = textEncodingOf(bytes) == TextEncoding::SingleByte
                               ? TextEncoding::SingleByte
                               : TextEncoding::Utf8;
            return TextDecoder(*encoding).decode(
                {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()});
        };
        return searchLines(subject, findIn(subject, nullptr), decodeLine, error, found);
    }
    // UTF-8 is searched in its own bytes: PCRE2 checks them.
    std::string decoded;
    std::string_view subject;
    switch (const TextEncoding encoding = textEncodingOf(bytes)) {
        case TextEncoding::Ascii:
        case TextEncoding::Utf8:
            subject = asText(bytes);
            break;
        case TextEncoding::Utf8Bom:
            subject = asText(bytes.subspan(3));
            break;
        case TextEncoding::Utf16Le:
        case TextEncoding::Utf16Be:
        case TextEncoding::SingleByte:
            decoded = TextDecoder(encoding).decode(bytes);
            subject = decoded;
            break;
    }
    return searchLines(subject, findIn(subject, c.textCode.get()), asIs, error, found);
}

}  // namespace vestrel
