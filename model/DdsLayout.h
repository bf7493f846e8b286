#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace vestrel {

// The pixel formats a .dds file is read in and written in. DXT1 with and
// without its 1-bit alpha share one FourCC; the others are told apart by
// their FourCC or by the bit masks of their pixel format.
enum class DdsLayout {
    kDxt1,
    kDxt1a,
    kDxt3,
    kDxt5,
    kA8R8G8B8,
    kX8R8G8B8,
    kA8B8G8R8,
    kR8G8B8,
    kR5G6B5,
    kX1R5G5B5,
    kA1R5G5B5,
    kA4R4G4B4,
    kA8,
    kA8L8,
    kL8,
    kPalette8,   // read only
    kOtherMasks  // read only: bit masks of no named layout
};

// The pixel-format flags of the header (offset 80).
constexpr std::uint32_t kDdpfAlphaPixels = 0x1;
constexpr std::uint32_t kDdpfAlpha = 0x2;
constexpr std::uint32_t kDdpfFourCC = 0x4;
constexpr std::uint32_t kDdpfPaletteIndexed8 = 0x20;
constexpr std::uint32_t kDdpfRgb = 0x40;
constexpr std::uint32_t kDdpfLuminance = 0x20000;

// An uncompressed layout: bits per pixel and where each channel lies. For
// luminance layouts the red mask holds the luminance.
struct PixelMasks {
    std::uint32_t flags = 0;
    std::uint32_t bitCount = 0;
    std::uint32_t red = 0, green = 0, blue = 0, alpha = 0;
};

struct DdsLayoutInfo {
    DdsLayout layout;
    const char* option;  // as --format takes it: "dxt1", "argb8888"
    const char* name;    // as shown: "DXT1", "A8R8G8B8"
    bool compressed;
    PixelMasks masks;  // uncompressed layouts only
};

// Every layout that can be written, in the order --help lists them.
std::span<const DdsLayoutInfo> writableDdsLayouts();

const DdsLayoutInfo* ddsLayoutInfo(DdsLayout layout);
// The layout --format names ("dxt5", "rgb565"), any letter case.
std::optional<DdsLayout> ddsLayoutByOption(const std::string& option);
// The named layout whose masks these are; kOtherMasks for any other.
DdsLayout ddsLayoutOfMasks(const PixelMasks& masks);
// "DXT1", "A8R8G8B8", "8-bit palette", "other bit masks".
std::string ddsLayoutName(DdsLayout layout);
// The --format values, "dxt1|dxt1a|...".
std::string ddsLayoutOptions();

// The levels of a whole chain: each halves its width and height, rounding
// down, none below 1, until 1 x 1.
std::uint32_t fullMipmapCount(std::uint32_t width, std::uint32_t height);

}  // namespace vestrel
