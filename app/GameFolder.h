#pragma once

#include <optional>
#include <string>

namespace vestrel {

// The game folder as stored for this user: a settings file of organisation
// "Vestrel" in the user's configuration folder, value "KOR".
std::optional<std::string> readGameFolder();
// False when the setting could not be written.
bool storeGameFolder(const std::string& folder);

}  // namespace vestrel
