#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "archive/ArchiveSet.h"

namespace vestrel {

// What the tree's filter field asks for. Text without '*' or '?' matches any
// path that contains it; with them it is a glob ('*' any run of characters,
// '?' one character) that must match the whole path or the file name. Both
// ignore the case of ASCII letters; '\\' counts as '/'.
class EntryFilter {
public:
    explicit EntryFilter(std::string_view text);

    bool empty() const { return pattern_.empty(); }
    // steps, when given, grows by the characters a glob compared: for each
    // of its two tries (the path, the file name) at most about
    // (pattern length + 1) x (path length + 1), whatever the pattern.
    bool matches(std::string_view path, std::size_t* steps = nullptr) const;

private:
    std::string pattern_;  // folded
    bool glob_ = false;
};

// The indices of the entries whose path matches, in entry order. stop, when
// given, is read between entries: once it is true the search gives up and
// returns what it has.
std::vector<std::uint32_t> filterEntries(const std::vector<ArchiveEntry>& entries,
                                         const EntryFilter& filter,
                                         const std::atomic<bool>* stop = nullptr);

}  // namespace vestrel
