#pragma once

#include <QSettings>
#include <memory>

namespace vestrel {

// The per-user settings of the platform: the registry key Software\Vestrel
// on Windows, $XDG_CONFIG_HOME/Vestrel/Vestrel.conf elsewhere.
std::unique_ptr<QSettings> openSettings();

}  // namespace vestrel
