#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "search/EntryFilter.h"

namespace vestrel {
namespace {

struct FilterCase {
    const char* text;
    const char* path;
    bool matches;
};

TEST(EntryFilter, SubstringOrGlobIgnoringCase) {
    static const std::string kLongName(200, 'a');  // outlives the table
    const FilterCase cases[] = {
        {"", "models/ship/hull.tri", true},
        {"ship", "models/ship/hull.tri", true},
        {"SHIP/H", "models/ship/hull.tri", true},
        {"ship\\hull", "models/ship/hull.tri", true},  // either slash
        {"hulls", "models/ship/hull.tri", false},
        {"els/sh", "models/ship/hull.tri", true},  // across the slash: the whole path
        {"*.dds", "textures/crate_d.dds", true},
        {"*.DDS", "textures/crate_d.dds", true},
        {"*.dds", "textures/crate_d.dds.bak", false},
        {"crate*", "textures/crate_d.dds", true},  // the file name alone
        {"textures/*", "textures/crate_d.dds", true},
        {"tex*", "models/mytex.txt", false},  // neither the path nor the name starts so
        {"?ull.tri", "models/ship/hull.tri", true},
        {"h?ll", "models/ship/hull.tri", false},  // a glob is not a substring search
        {"*s*p*", "models/ship/hull.tri", true},
        {"**", "", true},
        {"?", "", false},
        {"*a*a*a*a*b", kLongName.c_str(), false},
    };
    for (const FilterCase& c : cases) {
        EntryFilter filter(c.text);
        EXPECT_EQ(filter.matches(c.path), c.matches) << c.text << " on " << c.path;
    }
}

// A glob's work grows with pattern length times path length, never with the
// ways its stars could split the path. Paths of 40 letters keep a matcher
// that tries every split quick enough to fail here instead of hanging: it
// takes nearly a million steps over the first row, a thousand times the
// bound (and most of a minute over the 200 letters above, for the right
// answer).
TEST(EntryFilter, GlobWorkStaysWithinPatternTimesPath) {
    const std::string as(40, 'a');
    const struct {
        const char* pattern;
        std::string path;
        bool matches;
    } cases[] = {
        {"*a*a*a*a*b", as, false},
        {"*a*a*a*a*b", as + "/" + as, false},  // the path, then the name
        {"*?*?*?*?*b", as, false},
        {"a*a*a*a*a", as, true},
        {"*a*a*a*a*ab", as + "ab", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        std::size_t steps = 0;
        EXPECT_EQ(EntryFilter(c.pattern).matches(c.path, &steps), c.matches);
        EXPECT_GT(steps, 0u);
        EXPECT_LE(steps, 2 * (std::strlen(c.pattern) + 1) * (c.path.size() + 1));
    }
}

TEST(EntryFilter, ListsMatchingEntriesInOrderAndStopsWhenAsked) {
    std::vector<ArchiveEntry> entries(3000);
    for (std::size_t i = 0; i < entries.size(); ++i)
        entries[i].path = "f/" + std::to_string(i) + (i % 2 ? ".dds" : ".tri");
    std::vector<std::uint32_t> found = filterEntries(entries, EntryFilter("*.dds"));
    ASSERT_EQ(found.size(), 1500u);
    EXPECT_EQ(found.front(), 1u);
    EXPECT_EQ(found.back(), 2999u);
    std::atomic<bool> stop{true};
    EXPECT_TRUE(filterEntries(entries, EntryFilter("*.dds"), &stop).empty());
}

}  // namespace
}  // namespace vestrel
