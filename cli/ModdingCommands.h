#pragma once

#include <optional>
#include <string>

#include "archive/ArchiveSet.h"
#include "cli/Arguments.h"
#include "model/TextureImport.h"

namespace vestrel::cli {

// --separator: '\\' (the game's, the default) or '/'; nothing, with the
// reason in error, for any other value.
std::optional<char> separatorOption(const Arguments& parsed, std::string& error);

// An image file converted like the .dds texture of entry (its format, size
// and mipmap count), as replace and apply do; the failure names the file.
Status convertLikeEntry(const ArchiveEntry& entry, const std::string& imagePath, bool resize,
                        BlockQuality quality, ConvertedTexture& texture);

}  // namespace vestrel::cli
