/*
 * Keeps the game folder and the code page of archive names as two values of one settings file.
 * Each function opens the settings anew, so they share no state in memory. Reading does not report
 * errors: a bad value becomes nothing or the default, while the write returns its outcome.
 */
#include "app/GameFolder.h"

#include "app/Settings.h"
#include "app/Translation.h"

namespace vestrel {

std::optional<std::string> readGameFolder() {
    QVariant value = openSettings()->value("KOR");
    // Anything but a non-empty text counts as no stored folder.
    if (value.typeId() != QMetaType::QString || value.toString().isEmpty())
        return std::nullopt;
    return value.toString().toStdString();
}

Status storeGameFolder(const std::string& folder) {
    auto settings = openSettings();
    settings->setValue("KOR", QString::fromStdString(folder));
    // QSettings writes late by itself; without sync() the status read below could still say
    // NoError for a write that fails afterwards.
    settings->sync();
    const std::string file = settings->fileName().toStdString();
    switch (settings->status()) {
        case QSettings::NoError:
            return {};
        case QSettings::AccessError:
            return Status::failure(
                withArgs(translate("GameFolder", "%1 cannot be written"), {file}));
        default:
            return Status::failure(
                withArgs(translate("GameFolder", "%1 is not a settings file"), {file}));
    }
}

CodePage readNameCodePage() {
    QVariant value = openSettings()->value("Names");
    if (value.typeId() != QMetaType::QString)
        return kDefaultCodePage;
    // A text that names no known page ends in the same default as a missing value.
    return codePageFromName(value.toString().toStdString()).value_or(kDefaultCodePage);
}

}  // namespace vestrel
