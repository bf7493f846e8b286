/*
 * Names the registry key in full on Windows and lets Qt derive the file's place elsewhere; the
 * caller owns the result.
 */
#include "app/Settings.h"

namespace vestrel {

std::unique_ptr<QSettings> openSettings() {
#ifdef _WIN32
    return std::make_unique<QSettings>("HKEY_CURRENT_USER\\Software\\Vestrel",
                                       QSettings::NativeFormat);
#else
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, "Vestrel",
                                       "Vestrel");
#endif
}

}  // namespace vestrel
