#pragma once

#include <optional>
#include <string>

#include "util/NameCodec.h"
#include "util/Status.h"

namespace vestrel {

// The game folder as stored for this user: a settings file of organisation
// "Vestrel" in the user's configuration folder, value "KOR".
std::optional<std::string> readGameFolder();
// Fails, naming the settings file, when the setting could not be written.
Status storeGameFolder(const std::string& folder);

// The code page of archive names, value "Names" of the same settings
// ("windows-1250", "cp437", "utf-8", ...); the game's own Windows-1250 when
// the value is missing or names no page we know.
CodePage readNameCodePage();

}  // namespace vestrel
