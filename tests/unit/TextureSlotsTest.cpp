/*
 * Tests the slot table of TextureSlots, whose parallel arrays of names, entries, paths, files and
 * failures have to stay in step when a slot is added, set, removed, moved or remapped. The plain
 * tests fill the table in memory, make a change and compare whole arrays, so a slot that should
 * have stayed put is checked too. The fixture's tests write real .stuff archives to a temporary
 * folder and load them into an ArchiveSet, whose entry indices the slots refer to. An entry of -1
 * stands for a slot with no archive texture behind it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "model/NamedTextures.h"
#include "model/TextureSlots.h"
#include "support/ArchiveBuilder.h"

namespace vestrel {
namespace {

using Names = std::vector<std::string>;
using Entries = std::vector<std::int32_t>;

// Writes a .stuff archive holding one small file per path.
void writeStuff(const std::string& file, const Names& paths) {
    std::vector<test::StuffRecord> records;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        // The text is four characters for any i. It is no real texture: these tests look only at
        // the paths.
        records.push_back({paths[i], test::bytesOf("DDS" + std::to_string(i % 10))});
    }
    test::writeFile(file, test::stuffBytes(records));
}

// Names and entries pair up by index, so entries must be at least as long as names. resetSlots
// comes first because it makes the slots that addTexture fills. slotsOf(4, {"a", "b"}, {1, -1})
// gives the paths "t/a", "", "", "".
TextureSlots slotsOf(std::size_t count, const Names& names, const Entries& entries) {
    TextureSlots slots;
    slots.resetSlots(count);
    for (std::size_t i = 0; i < names.size(); ++i) {
        // EXPECT, not ASSERT: GoogleTest's fatal checks return without a value, which a function
        // returning TextureSlots cannot do.
        EXPECT_TRUE(slots.addTexture(names[i], entries[i], entries[i] < 0 ? "" : "t/" + names[i]));
    }
    return slots;
}

// Every archive slot carries its own path (slotsOf gives "t/" + name).
void expectPathsFollowSlots(const TextureSlots& slots) {
    for (std::size_t i = 0; i < slots.slotCount(); ++i) {
        // Catches a shift or swap that leaves the paths behind: once a is removed from a, b, c,
        // slot 1 holds c with entry 3 and must say "t/c". Free slots have entry -1 and so need an
        // empty path.
        EXPECT_EQ(slots.slotPaths[i], slots.slotEntries[i] < 0 ? "" : "t/" + slots.slotNames[i]);
    }
}

TEST(TextureSlots, ResetGivesEmptySlots) {
    TextureSlots slots = slotsOf(3, {"a"}, {4});
    slots.resetSlots(2);
    EXPECT_EQ(slots.slotNames, Names(2));
    // Parentheses matter: Entries{2, -1} would be the two entries 2 and -1, not two times -1.
    EXPECT_EQ(slots.slotEntries, Entries(2, -1));
    EXPECT_EQ(slots.slotPaths, Names(2));
    EXPECT_EQ(slots.slotFailures, Names(2));
    EXPECT_EQ(slots.firstFreeSlot(), 0);
}

// Two surfaces: a, b fit; c does not; after removing a, c takes slot 1.
TEST(TextureSlots, AddRemoveAddOnTwoSurfaces) {
    TextureSlots slots;
    slots.resetSlots(2);
    EXPECT_TRUE(slots.addTexture("a", 0, "t/a"));
    EXPECT_TRUE(slots.addTexture("b", -1));
    // b fills its slot although its entry is -1; a slot is free by its empty name, not by its
    // entry. The refused add must leave both slots as they were.
    EXPECT_FALSE(slots.addTexture("c", 2, "t/c"));
    EXPECT_EQ(slots.slotNames, (Names{"a", "b"}));
    EXPECT_EQ(slots.slotEntries, (Entries{0, -1}));

    EXPECT_TRUE(slots.removeSlot(0));
    EXPECT_EQ(slots.slotNames, (Names{"b", ""}));
    EXPECT_EQ(slots.slotEntries, (Entries{-1, -1}));

    EXPECT_TRUE(slots.addTexture("c", 2, "t/c"));
    EXPECT_EQ(slots.slotNames, (Names{"b", "c"}));
    EXPECT_EQ(slots.slotEntries, (Entries{-1, 2}));
    EXPECT_EQ(slots.slotPaths, (Names{"", "t/c"}));
}

TEST(TextureSlots, EmptyNameIsStoredButLeavesItsSlotFreeForTheNextAdd) {
    TextureSlots slots;
    slots.resetSlots(1);
    EXPECT_TRUE(slots.addTexture("", -1));
    EXPECT_EQ(slots.firstFreeSlot(), 0);
    EXPECT_EQ(slots.slotLine(0), "1: (none)");
    EXPECT_TRUE(slots.addTexture("hull_d.dds", -1));
    EXPECT_EQ(slots.slotLine(0), "1: hull_d.dds");
    EXPECT_EQ(slots.firstFreeSlot(), -1);
    // The result tells whether a slot was free, so even an empty name is refused once the table is
    // full.
    EXPECT_FALSE(slots.addTexture("", -1));
}

// Any slot takes another texture; adding then fills the gaps first, and
// every slot has its line.
TEST(TextureSlots, SetTextureReplacesAnySlotAndEverySlotHasALine) {
    TextureSlots slots = slotsOf(4, {"a", "b"}, {1, -1});
    // Set by hand so that the check on slotFailures below shows that setTexture clears it.
    slots.slotFailures[0] = "cut short";
    EXPECT_TRUE(slots.setTexture(0, "c", 5, "t/c"));
    // Skips free slot 2 to leave a gap. With entry -1 the archive path is dropped, while the file
    // on disk is kept.
    EXPECT_TRUE(slots.setTexture(3, "d", -1, "t/ignored", "/disk/d.dds"));
    EXPECT_FALSE(slots.setTexture(4, "e", -1));
    EXPECT_EQ(slots.slotNames, (Names{"c", "b", "", "d"}));
    EXPECT_EQ(slots.slotEntries, (Entries{5, -1, -1, -1}));
    EXPECT_EQ(slots.slotPaths, (Names{"t/c", "", "", ""}));
    EXPECT_EQ(slots.slotFiles, (Names{"", "", "", "/disk/d.dds"}));
    EXPECT_EQ(slots.slotFailures, Names(4));  // a new texture is checked anew

    slots.slotFailures[3] = "its width or height is 0";
    const Names lines{"1: c", "2: b", "3: (none)", "4: d (failed: its width or height is 0)"};
    for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(slots.slotLine(i), lines[i]);

    EXPECT_EQ(slots.firstFreeSlot(), 2);
    EXPECT_TRUE(slots.addTexture("e", -1));
    EXPECT_FALSE(slots.addTexture("f", -1));
    EXPECT_EQ(slots.slotNames, (Names{"c", "b", "e", "d"}));
}

TEST(TextureSlots, RemoveShiftsLaterSlotsUpWithTheirEntries) {
    struct Case {
        std::int32_t sel;
        bool removed;
        Names names;
        Entries entries;
    };
    const Case cases[] = {
        {-1, false, {"a", "b", "c", ""}, {1, -1, 3, -1}},
        {0, true, {"b", "c", "", ""}, {-1, 3, -1, -1}},
        {1, true, {"a", "c", "", ""}, {1, 3, -1, -1}},
        {2, true, {"a", "b", "", ""}, {1, -1, -1, -1}},
        {3, false, {"a", "b", "c", ""}, {1, -1, 3, -1}},  // a free slot
        {4, false, {"a", "b", "c", ""}, {1, -1, 3, -1}},  // no slot 4
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sel);
        TextureSlots slots = slotsOf(4, {"a", "b", "c"}, {1, -1, 3});
        // Marks c alone, so the failure can be followed as c moves up.
        slots.slotFailures[2] = "c failed";
        EXPECT_EQ(slots.removeSlot(c.sel), c.removed);
        // Compares both ways: c must keep its failure and no other slot may have it. With sel 2, c
        // itself goes and its failure must go too.
        for (std::size_t i = 0; i < slots.slotCount(); ++i)
            EXPECT_EQ(slots.slotFailures[i] == "c failed", slots.slotNames[i] == "c");
        EXPECT_EQ(slots.slotNames, c.names);
        EXPECT_EQ(slots.slotEntries, c.entries);
        expectPathsFollowSlots(slots);
    }
}

TEST(TextureSlots, MoveExchangesWithNeighbourFreeOrNot) {
    constexpr auto up = TextureSlots::kMoveUp;
    constexpr auto down = TextureSlots::kMoveDown;
    struct Case {
        std::int32_t sel;
        std::int32_t position;
        // What moveSlot returns: the slot the moved texture ends in, or -1 when nothing moved.
        std::int32_t caret;
        Names names;
        Entries entries;
    };
    const Names same{"a", "b", "c", ""};
    const Entries sameEntries{1, -1, 3, -1};
    const Case cases[] = {
        {0, up, -1, same, sameEntries},    // first slot up
        {3, down, -1, same, sameEntries},  // last slot down
        {-1, up, -1, same, sameEntries},
        {1, 1, -1, same, sameEntries},                      // the up-down's rest position
        {4, up, -1, same, sameEntries},                     // no slot 4
        {2, down, 3, {"a", "b", "", "c"}, {1, -1, -1, 3}},  // into the free slot below
        {3, up, 2, {"a", "b", "", "c"}, {1, -1, -1, 3}},    // the free slot up
        {1, up, 0, {"b", "a", "c", ""}, {-1, 1, 3, -1}},
        {1, down, 2, {"a", "c", "b", ""}, {1, 3, -1, -1}},
        {0, down, 1, {"b", "a", "c", ""}, {-1, 1, 3, -1}},
        {2, up, 1, {"a", "c", "b", ""}, {1, 3, -1, -1}},
    };
    for (const Case& c : cases) {
        // Both values are needed to tell the cases apart, as sel 1 comes up with three positions.
        SCOPED_TRACE(testing::Message() << c.sel << " " << c.position);
        TextureSlots slots = slotsOf(4, {"a", "b", "c"}, {1, -1, 3});
        EXPECT_EQ(slots.moveSlot(c.sel, c.position), c.caret);
        EXPECT_EQ(slots.slotNames, c.names);
        EXPECT_EQ(slots.slotEntries, c.entries);
        expectPathsFollowSlots(slots);
    }
}

TEST(TextureSlots, FileNameOfArchivePath) {
    EXPECT_EQ(fileNameOf("models/ship/hull_d.dds"), "hull_d.dds");
    EXPECT_EQ(fileNameOf("hull_d.dds"), "hull_d.dds");
    EXPECT_EQ(fileNameOf("models/"), "");
}

class TextureSlotsFolderChange : public testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test. The test that opens the whole folder
    // relies on finding only its own archives there.
    test::TempDir dir_;
};

TEST_F(TextureSlotsFolderChange, SlotsFindTheirPathsInTheNewSetOrBecomeNameOnly) {
    writeStuff(dir_ / "old.stuff", {"t/a.dds", "t/b.dds", "t/c.dds"});
    writeStuff(dir_ / "new1.stuff", {"t/c.dds", "t/x.dds"});
    writeStuff(dir_ / "new2.stuff", {"t/a.dds", "t/c.dds"});
    ArchiveSet archives;
    archives.addArchive(dir_ / "old.stuff");
    // Fatal, because the loop below indexes entries 0 to 2.
    ASSERT_EQ(archives.entries().size(), 3u);

    TextureSlots slots;
    slots.resetSlots(5);
    for (std::int32_t i = 0; i < 3; ++i) {
        const std::string& path = archives.entries()[static_cast<std::size_t>(i)].path;
        ASSERT_TRUE(slots.addTexture(fileNameOf(path), i, path));
    }
    ASSERT_TRUE(slots.addTexture("paint.dds", -1));

    ArchiveSet next;
    next.addArchive(dir_ / "new1.stuff");
    next.addArchive(dir_ / "new2.stuff");
    slots.remapAfterFolderChange(next);

    // a moved to index 2, b is gone, c is taken from the first archive holding it.
    EXPECT_EQ(slots.slotNames, (Names{"a.dds", "b.dds", "c.dds", "paint.dds", ""}));
    // The new set starts with t/c at 0 and t/x at 1 from new1, then t/a at 2 from new2.
    EXPECT_EQ(slots.slotEntries, (Entries{2, -1, 0, -1, -1}));
    // b keeps its path while it is missing.
    EXPECT_EQ(slots.slotPaths, (Names{"t/a.dds", "t/b.dds", "t/c.dds", "", ""}));
    EXPECT_EQ(slots.archiveEntry(0, next)->path, "t/a.dds");
    EXPECT_EQ(slots.archiveEntry(1, next), nullptr);

    ArchiveSet empty;
    slots.remapAfterFolderChange(empty);
    EXPECT_EQ(slots.slotEntries, Entries(5, -1));
    // The four names stay without their entries, so only the last slot counts as free.
    EXPECT_EQ(slots.firstFreeSlot(), 4);

    // Back to a folder with every path: each slot finds its texture again.
    slots.remapAfterFolderChange(archives);
    // This works because the paths outlive a failed lookup; paint.dds never had one and stays at
    // -1.
    EXPECT_EQ(slots.slotEntries, (Entries{0, 1, 2, -1, -1}));
}

TEST(TextureSlots, ArchiveEntryIsNullForAnIndexTheSetDoesNotHold) {
    // Three ways to get null: slot 0 has entry 7 in an empty set, slot 1 is free, and slot 9 does
    // not exist.
    TextureSlots slots = slotsOf(2, {"a"}, {7});
    ArchiveSet empty;
    EXPECT_EQ(slots.archiveEntry(0, empty), nullptr);
    EXPECT_EQ(slots.archiveEntry(1, empty), nullptr);
    EXPECT_EQ(slots.archiveEntry(9, empty), nullptr);
}

// The textures named after a model: the model's name and '_' start their
// file name, letters' case aside; its own folder first, then by path; a path
// two archives hold once.
TEST_F(TextureSlotsFolderChange, TexturesNamedAfterAModel) {
    // Near misses are mixed in: hull.tri has no '_' after the name, hulls_d.dds has another letter
    // there, and hull_d.png is not a .dds. Hull_N.dds is expected back in lower case.
    writeStuff(dir_ / "a.stuff",
               {"other/hull_x.dds", "ship/Hull_N.dds", "ship/hull.tri", "ship/hull_d.dds",
                "ship/hulls_d.dds", "ship/hull_d.png", "hull_top.dds"});
    writeStuff(dir_ / "b.stuff", {"ship/hull_d.dds"});
    ArchiveSet archives;
    archives.openFolder(dir_.path());
    Names found;
    for (std::int32_t entry : texturesNamedAfter(archives, "ship/hull.tri"))
        found.push_back(archives.entries()[std::size_t(entry)].path);
    EXPECT_EQ(found,
              (Names{"ship/hull_d.dds", "ship/hull_n.dds", "hull_top.dds", "other/hull_x.dds"}));
    EXPECT_TRUE(texturesNamedAfter(archives, "ship/crate.tri").empty());
}

}  // namespace
}  // namespace vestrel
