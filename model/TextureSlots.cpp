/*
 * Keeps a model's texture slots as parallel arrays of name, archive entry, archive path, disk file
 * and failure text, where one index means the same slot in each. Edits go through setSlot and
 * swapSlots so that the arrays stay in step. An empty name marks a free slot, and entry -1 a slot
 * without an archive entry. After the set of archives changes, remapAfterFolderChange must run
 * before archiveEntry is relied on, because entry indices belong to one set.
 */
#include "model/TextureSlots.h"

#include <algorithm>
#include <utility>

namespace vestrel {

void TextureSlots::resetSlots(std::size_t count) {
    slotNames.assign(count, std::string());
    slotEntries.assign(count, -1);
    slotPaths.assign(count, std::string());
    slotFiles.assign(count, std::string());
    slotFailures.assign(count, std::string());
}

std::int32_t TextureSlots::firstFreeSlot() const {
    const auto free = std::find(slotNames.begin(), slotNames.end(), std::string());
    return free == slotNames.end() ? -1 : static_cast<std::int32_t>(free - slotNames.begin());
}

// Numbers shown are one higher than the index; an index past the end reads as an empty slot.
std::string TextureSlots::slotLine(std::size_t i) const {
    std::string line = std::to_string(i + 1) + ": ";
    if (i >= slotCount() || slotNames[i].empty())
        return line + "(none)";
    line += slotNames[i];
    if (!slotFailures[i].empty())
        line += " (failed: " + slotFailures[i] + ")";
    return line;
}

// Does not check i: callers must pass an index below the slot count.
void TextureSlots::setSlot(std::size_t i, std::string name, std::int32_t entry, std::string path,
                           std::string file, std::string failure) {
    slotNames[i] = std::move(name);
    slotEntries[i] = entry;
    slotPaths[i] = std::move(path);
    slotFiles[i] = std::move(file);
    slotFailures[i] = std::move(failure);
}

void TextureSlots::swapSlots(std::size_t a, std::size_t b) {
    std::swap(slotNames[a], slotNames[b]);
    std::swap(slotEntries[a], slotEntries[b]);
    std::swap(slotPaths[a], slotPaths[b]);
    std::swap(slotFiles[a], slotFiles[b]);
    std::swap(slotFailures[a], slotFailures[b]);
}

// Fills the first gap, which may lie before used slots; false when no slot is free.
bool TextureSlots::addTexture(std::string name, std::int32_t entry, std::string archivePath,
                              std::string diskFile) {
    const std::int32_t slot = firstFreeSlot();
    return slot >= 0 && setTexture(static_cast<std::size_t>(slot), std::move(name), entry,
                                   std::move(archivePath), std::move(diskFile));
}

bool TextureSlots::setTexture(std::size_t i, std::string name, std::int32_t entry,
                              std::string archivePath, std::string diskFile) {
    if (i >= slotCount())
        return false;
    // A slot has one source: an entry of 0 or more drops the disk file, a negative one the archive
    // path.
    if (entry < 0)
        archivePath.clear();
    else
        diskFile.clear();
    setSlot(i, std::move(name), entry, std::move(archivePath), std::move(diskFile));
    return true;
}

bool TextureSlots::removeSlot(std::int32_t sel) {
    const auto count = static_cast<std::int32_t>(slotCount());
    if (sel < 0 || sel >= count || slotNames[static_cast<std::size_t>(sel)].empty())
        return false;
    // Swaps the removed slot to the end, then clears it there: removing 0 from a, b, c gives b, c
    // and a free slot. The count stays the same, and later textures move down by one.
    for (auto to = static_cast<std::size_t>(sel); to + 1 < slotCount(); ++to) swapSlots(to, to + 1);
    setSlot(slotCount() - 1, {}, -1, {}, {});
    return true;
}

// Returns the slot's new index, or -1 when nothing moved, as for the first slot moved up.
std::int32_t TextureSlots::moveSlot(std::int32_t sel, std::int32_t position) {
    const auto count = static_cast<std::int32_t>(slotCount());
    if (sel < 0 || sel >= count)
        return -1;
    std::int32_t target = -1;
    if (position == kMoveUp && sel > 0)
        target = sel - 1;
    if (position == kMoveDown && sel + 1 < count)
        target = sel + 1;
    if (target < 0)
        return -1;
    swapSlots(static_cast<std::size_t>(sel), static_cast<std::size_t>(target));
    return target;
}

void TextureSlots::remapAfterFolderChange(const ArchiveSet& archives) {
    for (std::size_t i = 0; i < slotCount(); ++i) {
        // The path outlives a change of archives while the index does not, so the index is looked
        // up anew. Disk slots have neither and stay as they are.
        if (!slotPaths[i].empty())
            slotEntries[i] = archives.findEntry(slotPaths[i]);
        else if (slotEntries[i] >= 0)
            slotEntries[i] = -1;  // an archive slot without its path cannot be found again
    }
}

const ArchiveEntry* TextureSlots::archiveEntry(std::size_t i, const ArchiveSet& archives) const {
    if (i >= slotCount() || slotEntries[i] < 0)
        return nullptr;
    const auto index = static_cast<std::size_t>(slotEntries[i]);
    // The range check catches an index too large for this set, but not one that now names a
    // different entry.
    return index < archives.entries().size() ? &archives.entries()[index] : nullptr;
}

}  // namespace vestrel
