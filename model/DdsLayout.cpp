/*
 * Keeps one table of the layouts that can be written and answers lookups on it by enum value, by
 * option text and by pixel-format masks. Each lookup walks the rows from the top and returns the
 * first that fits; the option list is joined from the same rows, so a new row reaches them all.
 * The palette and other-masks values have no row, so their display names are chosen apart. The
 * table is constant and calls need no order. A separate helper counts the levels of a full mipmap
 * chain.
 */
#include "model/DdsLayout.h"

#include <algorithm>
#include <array>

namespace vestrel {

namespace {

constexpr std::uint32_t kRgba = kDdpfRgb | kDdpfAlphaPixels;
constexpr std::uint32_t kLa = kDdpfLuminance | kDdpfAlphaPixels;

// The count must match the rows: a missing one would leave a zeroed entry whose null option the
// string comparison and the joining below cannot take.
constexpr std::array<DdsLayoutInfo, 15> kLayouts{{
    {DdsLayout::kDxt1, "dxt1", "DXT1", true, {}},
    {DdsLayout::kDxt1a, "dxt1a", "DXT1 with 1-bit alpha", true, {}},
    {DdsLayout::kDxt3, "dxt3", "DXT3", true, {}},
    {DdsLayout::kDxt5, "dxt5", "DXT5", true, {}},
    {DdsLayout::kA8R8G8B8,
     "argb8888",
     "A8R8G8B8",
     false,
     {kRgba, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000}},
    {DdsLayout::kX8R8G8B8,
     "xrgb8888",
     "X8R8G8B8",
     false,
     {kDdpfRgb, 32, 0xFF0000, 0xFF00, 0xFF, 0}},
    {DdsLayout::kA8B8G8R8,
     "abgr8888",
     "A8B8G8R8",
     false,
     {kRgba, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000}},
    {DdsLayout::kR8G8B8, "rgb888", "R8G8B8", false, {kDdpfRgb, 24, 0xFF0000, 0xFF00, 0xFF, 0}},
    {DdsLayout::kR5G6B5, "rgb565", "R5G6B5", false, {kDdpfRgb, 16, 0xF800, 0x7E0, 0x1F, 0}},
    {DdsLayout::kX1R5G5B5, "xrgb1555", "X1R5G5B5", false, {kDdpfRgb, 16, 0x7C00, 0x3E0, 0x1F, 0}},
    {DdsLayout::kA1R5G5B5, "argb1555", "A1R5G5B5", false, {kRgba, 16, 0x7C00, 0x3E0, 0x1F, 0x8000}},
    {DdsLayout::kA4R4G4B4, "argb4444", "A4R4G4B4", false, {kRgba, 16, 0xF00, 0xF0, 0xF, 0xF000}},
    {DdsLayout::kA8, "a8", "A8", false, {kDdpfAlpha, 8, 0, 0, 0, 0xFF}},
    {DdsLayout::kA8L8, "a8l8", "A8L8", false, {kLa, 16, 0xFF, 0, 0, 0xFF00}},
    {DdsLayout::kL8, "l8", "L8", false, {kDdpfLuminance, 8, 0xFF, 0, 0, 0}},
}};

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

}  // namespace

std::span<const DdsLayoutInfo> writableDdsLayouts() {
    return kLayouts;
}

const DdsLayoutInfo* ddsLayoutInfo(DdsLayout layout) {
    for (const DdsLayoutInfo& info : kLayouts) {
        if (info.layout == layout)
            return &info;
    }
    return nullptr;
}

std::optional<DdsLayout> ddsLayoutByOption(const std::string& option) {
    std::string wanted;
    for (char c : option) wanted += lower(c);
    for (const DdsLayoutInfo& info : kLayouts) {
        if (wanted == info.option)
            return info.layout;
    }
    return std::nullopt;
}

DdsLayout ddsLayoutOfMasks(const PixelMasks& m) {
    // The alpha-pixels flag decides whether an alpha mask counts: X8R8G8B8
    // files often carry the mask without it.
    const bool hasAlpha = (m.flags & (kDdpfAlphaPixels | kDdpfAlpha)) != 0 && m.alpha != 0;
    const std::uint32_t kind = m.flags & (kDdpfRgb | kDdpfLuminance | kDdpfAlpha);
    for (const DdsLayoutInfo& info : kLayouts) {
        const PixelMasks& l = info.masks;
        if (info.compressed || l.bitCount != m.bitCount ||
            (l.flags & (kDdpfRgb | kDdpfLuminance | kDdpfAlpha)) != kind)
            continue;
        // With the RGB flag alone, 32 bits and a stray alpha mask of 0xFF000000, hasAlpha is
        // false: the A8R8G8B8 row is skipped and X8R8G8B8 matches.
        const bool layoutAlpha = l.alpha != 0;
        if (layoutAlpha != hasAlpha || (hasAlpha && l.alpha != m.alpha))
            continue;
        const bool colour = (kind & kDdpfRgb) != 0;
        // Green and blue are compared only for RGB kinds; a luminance header may carry anything
        // there, since its value lies in the red mask.
        if (l.red == m.red && (!colour || (l.green == m.green && l.blue == m.blue)))
            return info.layout;
    }
    return DdsLayout::kOtherMasks;
}

std::string ddsLayoutName(DdsLayout layout) {
    if (layout == DdsLayout::kPalette8)
        return "8-bit palette";
    if (layout == DdsLayout::kOtherMasks)
        return "other bit masks";
    const DdsLayoutInfo* info = ddsLayoutInfo(layout);
    return info != nullptr ? info->name : "unknown";
}

std::string ddsLayoutOptions() {
    std::string text;
    for (const DdsLayoutInfo& info : kLayouts) {
        if (!text.empty())
            text += '|';
        text += info.option;
    }
    return text;
}

// 5 x 3 goes to 2 x 1 and then 1 x 1, giving 3 levels. The clamp to 1 lets the longer side go on
// halving alone; a zero size counts as one level.
std::uint32_t fullMipmapCount(std::uint32_t width, std::uint32_t height) {
    std::uint32_t levels = 1;
    while (width > 1 || height > 1) {
        width = std::max(1u, width / 2);
        height = std::max(1u, height / 2);
        ++levels;
    }
    return levels;
}

}  // namespace vestrel
