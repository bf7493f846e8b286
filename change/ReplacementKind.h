#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vestrel {

// What a file holds, as far as putting it into an archive is concerned.
enum class ContentType { kUnknown, kDdsTexture, kTriModel, kImage, kText, kGltfBinary, kOther };

struct FileKind {
    ContentType type = ContentType::kUnknown;
    std::string description;  // "a PNG image", "text", "a .tri model"
};

// The kind of a file's first bytes (the first 4 KB are plenty).
FileKind fileKindOf(std::span<const std::uint8_t> head);
// The kind a name's extension stands for ("a/b.tri": a .tri model); kUnknown
// for an extension that stands for nothing in particular.
FileKind fileKindOfName(std::string_view path);

// Why a file put in place of an archive entry looks like the wrong kind.
struct KindMismatch {
    std::string text;  // "crate.png is a PNG image, but textures/crate_d.dds is a .dds texture."
    // A picture over a .dds texture: one that could be converted to DDS
    // instead of being put in as it is.
    bool imageOverTexture = false;
};

// Compares the entry's extension with the new file's (any letter case), and
// the kind the entry stands for (by its extension, or where that says
// nothing, by its own first bytes) with the new file's content. Nothing when
// both agree.
std::optional<KindMismatch> checkReplacementKind(const std::string& entryPath,
                                                 std::span<const std::uint8_t> entryHead,
                                                 const std::string& newFilePath,
                                                 std::span<const std::uint8_t> newHead);

}  // namespace vestrel
