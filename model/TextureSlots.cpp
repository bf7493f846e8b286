#include "model/TextureSlots.h"

#include <algorithm>
#include <utility>

namespace vestrel {

void TextureSlots::resetSlots(std::size_t count) {
    slotNames.assign(count, std::string());
    slotEntries.assign(count, -1);
    slotPaths.assign(count, std::string());
    slotFiles.assign(count, std::string());
}

std::int32_t TextureSlots::listedCount() const {
    return static_cast<std::int32_t>(std::count_if(slotNames.begin(), slotNames.end(),
                                                   [](const auto& n) { return !n.empty(); }));
}

std::vector<std::string> TextureSlots::listedNames() const {
    std::vector<std::string> names;
    for (const auto& n : slotNames) {
        if (!n.empty())
            names.push_back(n);
    }
    return names;
}

void TextureSlots::setSlot(std::size_t i, std::string name, std::int32_t entry, std::string path,
                           std::string file) {
    slotNames[i] = std::move(name);
    slotEntries[i] = entry;
    slotPaths[i] = std::move(path);
    slotFiles[i] = std::move(file);
}

void TextureSlots::swapSlots(std::size_t a, std::size_t b) {
    std::swap(slotNames[a], slotNames[b]);
    std::swap(slotEntries[a], slotEntries[b]);
    std::swap(slotPaths[a], slotPaths[b]);
    std::swap(slotFiles[a], slotFiles[b]);
}

bool TextureSlots::addTexture(std::string name, std::int32_t entry, std::string archivePath,
                              std::string diskFile) {
    const auto slot = static_cast<std::size_t>(listedCount());
    if (slot >= slotCount())
        return false;
    if (entry < 0)
        archivePath.clear();
    else
        diskFile.clear();
    setSlot(slot, std::move(name), entry, std::move(archivePath), std::move(diskFile));
    return true;
}

bool TextureSlots::removeSlot(std::int32_t sel) {
    const std::int32_t count = listedCount();
    if (sel < 0 || sel >= count)
        return false;
    for (std::int32_t j = sel; j < count; ++j) {
        const auto to = static_cast<std::size_t>(j);
        if (j + 1 < count) {
            setSlot(to, slotNames[to + 1], slotEntries[to + 1], slotPaths[to + 1],
                    slotFiles[to + 1]);
        } else {
            setSlot(to, {}, -1, {}, {});
        }
    }
    return true;
}

std::int32_t TextureSlots::moveSlot(std::int32_t sel, std::int32_t position) {
    // A list box caret never names an item past its count; checking it keeps
    // an empty slot from being swapped into the listed ones.
    const std::int32_t count = listedCount();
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
    return index < archives.entries().size() ? &archives.entries()[index] : nullptr;
}

std::string TextureSlots::fileNameOf(const std::string& archivePath) {
    const auto slash = archivePath.rfind('/');
    return slash == std::string::npos ? archivePath : archivePath.substr(slash + 1);
}

}  // namespace vestrel
