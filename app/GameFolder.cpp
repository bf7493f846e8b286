#include "app/GameFolder.h"

#include <QSettings>
#include <memory>

namespace vestrel {

namespace {

// The per-user settings of the platform: the registry key Software\Vestrel
// on Windows, $XDG_CONFIG_HOME/Vestrel/Vestrel.conf elsewhere.
std::unique_ptr<QSettings> openSettings() {
#ifdef _WIN32
    return std::make_unique<QSettings>("HKEY_CURRENT_USER\\Software\\Vestrel",
                                       QSettings::NativeFormat);
#else
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, "Vestrel",
                                       "Vestrel");
#endif
}

}  // namespace

std::optional<std::string> readGameFolder() {
    QVariant value = openSettings()->value("KOR");
    // Anything but a non-empty text counts as no stored folder.
    if (value.typeId() != QMetaType::QString || value.toString().isEmpty())
        return std::nullopt;
    return value.toString().toStdString();
}

bool storeGameFolder(const std::string& folder) {
    auto settings = openSettings();
    settings->setValue("KOR", QString::fromStdString(folder));
    settings->sync();
    return settings->status() == QSettings::NoError;
}

CodePage readNameCodePage() {
    QVariant value = openSettings()->value("Names");
    if (value.typeId() != QMetaType::QString)
        return kDefaultCodePage;
    return codePageFromName(value.toString().toStdString()).value_or(kDefaultCodePage);
}

}  // namespace vestrel
