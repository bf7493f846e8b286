#pragma once

#include <cstdint>
#include <string>

#include "archive/ArchiveSet.h"

namespace vestrel::cli {

// The code page archive names are decoded in by openGameFolder (the game's
// own Windows-1250 unless --names said otherwise).
void useNameCodePage(CodePage page);
CodePage nameCodePage();

// Opens the archives of gameDir into archives and names on stderr every
// archive that could not be read whole. False when gameDir is no folder;
// damaged counts the archives that were reported.
bool openGameFolder(const std::string& gameDir, ArchiveSet& archives, std::size_t& damaged);

// The index of the entry with this path, written in any letter case and with
// either separator; -1 when there is none.
std::int32_t findEntryPath(const ArchiveSet& archives, const std::string& path);

// Creates the destination folder with its parents (trailing '/' dropped);
// false, said on stderr, when it is not a folder afterwards.
bool prepareDestination(std::string& destination);

// The part of an archive path after its last '/'.
std::string lastComponent(const std::string& path);

}  // namespace vestrel::cli
