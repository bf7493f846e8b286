/*
 * Picks the entries whose path fits a filter text, ignoring ASCII case and the direction of
 * slashes. The constructor folds the pattern once, while paths are folded character by character
 * as they are compared. A text without * or ? may occur anywhere in the path; a glob must cover
 * the whole path or all that follows its last slash.
 */
#include "search/EntryFilter.h"

#include <algorithm>

namespace vestrel {

namespace {

char fold(char c) {
    if (c >= 'A' && c <= 'Z')
        return char(c - 'A' + 'a');
    return c == '\\' ? '/' : c;
}

// Folds only a, so the path's character must come first and b from the folded pattern; std::search
// passes them in that order.
bool sameFolded(char a, char b) {
    return fold(a) == b;
}

// The glob against all of text. On a mismatch after a '*', the star takes
// one more character and matching resumes: no backtracking beyond the last
// star, so the cost stays within pattern length x text length.
bool globMatches(std::string_view pattern, std::string_view text, std::size_t* steps) {
    std::size_t p = 0, t = 0;
    std::size_t star = std::string_view::npos, resume = 0;
    while (t < text.size()) {
        if (steps)
            ++*steps;
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = t;
        } else if (p < pattern.size() && (pattern[p] == '?' || sameFolded(text[t], pattern[p]))) {
            ++p;
            ++t;
        } else if (star != std::string_view::npos) {
            // With "*ab" on "aab", b fails at t = 1, so the star takes the first a and matching
            // resumes there.
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

}  // namespace

EntryFilter::EntryFilter(std::string_view text) {
    pattern_.reserve(text.size());
    for (char c : text) pattern_ += fold(c);
    glob_ = pattern_.find_first_of("*?") != std::string::npos;
}

bool EntryFilter::matches(std::string_view path, std::size_t* steps) const {
    if (pattern_.empty())
        return true;
    if (!glob_)
        return std::search(path.begin(), path.end(), pattern_.begin(), pattern_.end(),
                           sameFolded) != path.end();
    if (globMatches(pattern_, path, steps))
        return true;
    std::size_t slash = path.find_last_of("/\\");
    return slash != std::string_view::npos && globMatches(pattern_, path.substr(slash + 1), steps);
}

std::vector<std::uint32_t> filterEntries(const std::vector<ArchiveEntry>& entries,
                                         const EntryFilter& filter, const std::atomic<bool>* stop) {
    std::vector<std::uint32_t> found;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Polled every 1024 entries, the first included; a stopped run returns the indices found
        // so far.
        if (stop && (i & 1023) == 0 && *stop)
            break;
        if (filter.matches(entries[i].path))
            found.push_back(std::uint32_t(i));
    }
    return found;
}

}  // namespace vestrel
