/*
 * Keeps recent models, their display setups, game folders and last used dialog folders in the
 * settings. Nothing is cached: each call opens the settings and reads or writes them directly. A
 * model is stored as a prefix plus its path, and the same text is the key of its setup, which ties
 * the two together. A model therefore has to be remembered before its setup, or the setup is
 * dropped on saving. pickFile and pickFolder wrap the prompts so that a confirmed choice becomes
 * the next starting folder.
 */
#include "app/RecentPlaces.h"

#include <QStringList>
#include <QVariantMap>
#include <algorithm>
#include <filesystem>

#include "app/Settings.h"
#include "util/Platform.h"

namespace vestrel {

namespace {

// Models are kept as "archive:" or "disk:" and the path.
constexpr char kArchivePrefix[] = "archive:";
constexpr char kDiskPrefix[] = "disk:";

QStringList readList(const char* key) {
    QVariant value = openSettings()->value(key);
    // A missing value, or one that cannot become a list, reads as an empty list; a lone string
    // becomes a list of one.
    return value.canConvert<QStringList>() ? value.toStringList() : QStringList();
}

void pushFront(const char* key, const QString& item) {
    QStringList list = readList(key);
    // Removing before prepending moves a known item up instead of listing it twice: A, B, C with C
    // remembered becomes C, A, B. The match is exact, including letter case.
    list.removeAll(item);
    list.prepend(item);
    while (std::size_t(list.size()) > kRecentLimit) list.removeLast();
    auto settings = openSettings();
    settings->setValue(key, list);
}

const char* keyOf(PlaceKind kind) {
    switch (kind) {
        case PlaceKind::Models:
            return "LastFolder/models";
        case PlaceKind::Exports:
            return "LastFolder/exports";
        case PlaceKind::Extraction:
            return "LastFolder/extraction";
        case PlaceKind::Textures:
            return "LastFolder/textures";
        case PlaceKind::GameFolder:
            return "LastFolder/game";
        case PlaceKind::Images:
            return "LastFolder/images";
        case PlaceKind::Replacements:
            // Replacements leaves the switch for the final return, which also gives a value
            // outside the enumeration a valid key.
            break;
    }
    return "LastFolder/replacements";
}

void rememberLastFolder(PlaceKind kind, const std::string& folder) {
    // An empty folder is not stored, so the previous one is kept.
    if (!folder.empty())
        openSettings()->setValue(keyOf(kind), QString::fromStdString(folder));
}

}  // namespace

std::vector<RecentModel> recentModels() {
    std::vector<RecentModel> models;
    for (const QString& item : readList("Recent/models")) {
        const std::string text = item.toStdString();
        // The sizeof of a prefix counts its closing null, hence the - 1: "archive:" has 8
        // characters and a size of 9, so "archive:a/b" yields "a/b". Entries with neither prefix
        // are skipped.
        if (text.starts_with(kArchivePrefix))
            models.push_back({true, text.substr(sizeof kArchivePrefix - 1)});
        else if (text.starts_with(kDiskPrefix))
            models.push_back({false, text.substr(sizeof kDiskPrefix - 1)});
    }
    // pushFront trims what it writes, but the limit is applied on reading too, in case the
    // settings hold a longer list.
    if (models.size() > kRecentLimit)
        models.resize(kRecentLimit);
    return models;
}

void rememberModel(const RecentModel& model) {
    if (model.path.empty())
        return;
    pushFront("Recent/models", QString::fromStdString(
                                   (model.inArchive ? kArchivePrefix : kDiskPrefix) + model.path));
}

namespace {

constexpr char kSetupsKey[] = "Recent/setups";

// Must build the same text that rememberModel stores, since rememberModelSetup compares these keys
// to decide which setups to keep.
QString setupKey(const RecentModel& model) {
    return QString::fromStdString((model.inArchive ? kArchivePrefix : kDiskPrefix) + model.path);
}

}  // namespace

// One map of the recent models' setups, each a list: the scale position,
// then the slots.
std::optional<ModelSetup> recentModelSetup(const RecentModel& model) {
    const QVariantMap setups = openSettings()->value(kSetupsKey).toMap();
    const QStringList list = setups.value(setupKey(model)).toStringList();
    if (list.isEmpty())
        return std::nullopt;
    ModelSetup setup;
    bool ok = false;
    // A first element that is not a number rejects the whole setup. The list "12", "",
    // "disk:a.png" gives position 12 and two slots, the first of them empty.
    setup.scalePosition = list.front().toInt(&ok);
    if (!ok)
        return std::nullopt;
    for (qsizetype i = 1; i < list.size(); ++i) setup.textures.push_back(list[i].toStdString());
    return setup;
}

void rememberModelSetup(const RecentModel& model, const ModelSetup& setup) {
    if (model.path.empty())
        return;
    // The map is stored as one value, so it is read whole, changed and written back.
    QVariantMap setups = openSettings()->value(kSetupsKey).toMap();
    QStringList list{QString::number(setup.scalePosition)};
    for (const std::string& slot : setup.textures) list.append(QString::fromStdString(slot));
    setups.insert(setupKey(model), list);
    // Only the models the menu lists keep theirs.
    QStringList listed;
    for (const RecentModel& recent : recentModels()) listed.append(setupKey(recent));
    // This drops the setup just inserted as well if its model is not in the recent list. erase
    // gives the next iterator, since the erased one may no longer be advanced.
    for (auto it = setups.begin(); it != setups.end();)
        it = listed.contains(it.key()) ? std::next(it) : setups.erase(it);
    openSettings()->setValue(kSetupsKey, setups);
}

std::vector<std::string> recentGameFolders() {
    std::vector<std::string> folders;
    // Empty entries are passed over and do not count towards the limit.
    for (const QString& item : readList("Recent/folders"))
        if (!item.isEmpty() && folders.size() < kRecentLimit)
            folders.push_back(item.toStdString());
    return folders;
}

void rememberGameFolder(const std::string& folder) {
    if (!folder.empty())
        pushFront("Recent/folders", QString::fromStdString(folder));
}

std::string lastFolder(PlaceKind kind) {
    QVariant value = openSettings()->value(keyOf(kind));
    // Anything but a stored string, a missing value included, gives an empty path, which leaves
    // the starting folder to the toolkit.
    return value.typeId() == QMetaType::QString ? value.toString().toStdString() : std::string();
}

int lastExportFilter() {
    return openSettings()->value("LastFolder/exportFilter", 0).toInt();
}

void rememberExportFilter(int filterIndex) {
    openSettings()->setValue("LastFolder/exportFilter", filterIndex);
}

std::optional<FileDialogResult> pickFile(Dialog* owner, FileDialogRequest request, PlaceKind kind) {
    // Replaces whatever folder the caller set; the request is a copy, so the caller's own stays
    // unchanged.
    request.folder = lastFolder(kind);
    auto chosen = runFileDialog(owner, request);
    // Cancelling leaves the remembered folder alone. For a file the parent is stored, so
    // "/a/b.png" leaves "/a".
    if (chosen)
        rememberLastFolder(kind, platform::utf8Of(platform::fsPath(chosen->path).parent_path()));
    return chosen;
}

std::optional<std::string> pickFolder(Dialog* owner, const std::string& prompt, PlaceKind kind) {
    auto chosen = browseForFolder(owner, prompt, lastFolder(kind));
    // Here the choice is itself a folder, so it is stored as it is and not its parent.
    if (chosen)
        rememberLastFolder(kind, *chosen);
    return chosen;
}

}  // namespace vestrel
