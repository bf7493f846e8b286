#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "archive/ArchiveSet.h"

namespace vestrel {

// One texture per surface of the loaded model, in surface order. The list
// box shows one line per slot, so list item i is slot i. A slot with an
// empty name is free; adding fills the first free slot, and any slot can be
// given another texture. The sequences always have the same length.
class TextureSlots {
public:
    std::vector<std::string> slotNames;     // file name without folder, or empty
    std::vector<std::int32_t> slotEntries;  // archive entry index, or -1 for a name only
    // The archive path each archive slot came from (empty for a name only), so
    // the slot can be found again when the archives are rebuilt.
    std::vector<std::string> slotPaths;
    // The file on disk a slot's texture comes from (empty for an archive
    // texture or a name only): shown in the preview and copied on export.
    std::vector<std::string> slotFiles;
    // Why the slot's texture gives no picture (empty when it does, or when
    // the slot holds a name only); the window fills it in.
    std::vector<std::string> slotFailures;

    // count empty slots (name "", entry -1).
    void resetSlots(std::size_t count);

    std::size_t slotCount() const { return slotNames.size(); }
    // The first slot with an empty name, or -1 when every slot is taken.
    std::int32_t firstFreeSlot() const;
    // The list box's line for slot i: "1: hull_d.dds", "2: (none)", and
    // "3: deck_d.dds (failed: <why>)" for a texture that gives no picture.
    std::string slotLine(std::size_t i) const;

    // Puts the texture into the first free slot. An empty name is stored but
    // leaves the slot free, so the next add reuses it. False (nothing
    // changed) when every slot is taken. archivePath is the entry's path for a
    // texture from the archives; without it the slot cannot survive a change
    // of the game folder. diskFile names a texture file on disk instead.
    bool addTexture(std::string name, std::int32_t entry, std::string archivePath = {},
                    std::string diskFile = {});
    // The same into slot i, replacing what it held. False (nothing changed)
    // when there is no slot i.
    bool setTexture(std::size_t i, std::string name, std::int32_t entry,
                    std::string archivePath = {}, std::string diskFile = {});

    // Removes the texture of slot sel; the later slots move up and the last
    // slot becomes free. False (nothing changed) when sel names no slot or a
    // free one.
    bool removeSlot(std::int32_t sel);

    // The up-down control's positions: 0 is its upper arrow, 2 its lower one.
    static constexpr std::int32_t kMoveUp = 0;
    static constexpr std::int32_t kMoveDown = 2;
    // Exchanges slot sel with its neighbour above (kMoveUp) or below
    // (kMoveDown), free or not. Returns the slot's new index, or -1 when
    // nothing moved.
    std::int32_t moveSlot(std::int32_t sel, std::int32_t position);

    // After the archives were rebuilt from another folder: each archive slot
    // takes the first entry with its path in the new set, or is a name only
    // while that path is missing; it keeps its path, so a later folder that
    // has the path again gives the texture back. No slot keeps an index of
    // the old set.
    void remapAfterFolderChange(const ArchiveSet& archives);

    // The archive entry of slot i, or null for a name only or an index that
    // the set does not hold.
    const ArchiveEntry* archiveEntry(std::size_t i, const ArchiveSet& archives) const;

private:
    void setSlot(std::size_t i, std::string name, std::int32_t entry, std::string path,
                 std::string file, std::string failure = {});
    void swapSlots(std::size_t a, std::size_t b);
};

}  // namespace vestrel
