// The mod list file and the store beside the archives.
#include "mod/ModList.h"

#include <ctime>
#include <nlohmann/json.hpp>

#include "archive/ArchiveSet.h"
#include "util/ContentHash.h"
#include "util/Platform.h"
#include "util/WholeFile.h"

namespace vestrel {

// The pointer goes into the mods vector, so adding, removing or reordering mods can make it
// dangle.
const Mod* ModList::find(const std::string& name) const {
    const std::ptrdiff_t i = indexOf(name);
    return i < 0 ? nullptr : &mods[std::size_t(i)];
}

// Names are compared exactly, letter case included. The index is also the priority: 0 is the
// highest, and -1 means no such mod.
std::ptrdiff_t ModList::indexOf(const std::string& name) const {
    for (std::size_t i = 0; i < mods.size(); ++i) {
        if (mods[i].name == name)
            return std::ptrdiff_t(i);
    }
    return -1;
}

std::string modFolderOf(const std::string& gameDir) {
    return gameDir + "/" + kModFolderName;
}

std::string modListPathOf(const std::string& gameDir) {
    return modFolderOf(gameDir) + "/mods.json";
}

std::string storeFolderOf(const std::string& gameDir) {
    return modFolderOf(gameDir) + "/files";
}

std::string storePathOf(const std::string& gameDir, const std::string& modName) {
    return storeFolderOf(gameDir) + "/" + storeNameOf(modName);
}

// Hashing lets a mod name hold characters that a file name cannot, and gives every store name the
// same length: 32 digits and ".store" make 38 characters. The name must stay byte for byte the
// same, or the store is no longer found.
std::string storeNameOf(const std::string& modName) {
    const std::string hash =
        contentHash(ByteSpan(reinterpret_cast<const std::uint8_t*>(modName.data()), modName.size()));
    return hash.substr(0, 32) + ".store";
}

// Two spellings of one file must give one key: "Data1.stuff" with "UI/Menu.txt" gives
// "data1.stuff|ui/menu.txt".
std::string modFileKey(const std::string& archive, const std::string& path) {
    return normaliseArchivePath(archive) + "|" + normaliseArchivePath(path);
}

namespace {

// Adds to list as it goes, so after a failure the list holds the mods read before the bad one and
// must not be used.
Status parseModList(const std::vector<std::uint8_t>& bytes, const std::string& path,
                    ModList& list) {
    // The last argument turns exceptions off; bad JSON comes back as a discarded value, which is
    // tested below.
    const nlohmann::json doc = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    auto damaged = [&](const std::string& why) {
        return Status::failure(path + " cannot be read: " + why +
                               "; the mods cannot be changed until it is put right");
    };
    if (doc.is_discarded() || !doc.is_object())
        return damaged("it is not JSON");
    // Each key is tested with contains before it is read, because operator[] on a const json
    // object requires the key to be there.
    if (!doc.contains("vestrel-mods") || doc["vestrel-mods"] != 1 || !doc.contains("mods") ||
        !doc["mods"].is_array())
        return damaged("it is not a mod list of this version");
    // A missing text and one of another type both read as empty. Only the name is required of a
    // mod, so the other texts may be absent.
    auto text = [](const nlohmann::json& o, const char* key) {
        return o.contains(key) && o[key].is_string() ? o[key].get<std::string>() : std::string();
    };
    for (const nlohmann::json& m : doc["mods"]) {
        if (!m.is_object() || text(m, "name").empty() || !m.contains("files") ||
            !m["files"].is_array())
            return damaged("a mod has no name or no files");
        Mod mod{text(m, "name"),   text(m, "version"), text(m, "author"), text(m, "description"),
                text(m, "source"), text(m, "installed"), {}};
        for (const nlohmann::json& f : m["files"]) {
            if (!f.is_array() || f.size() != 3 || !f[0].is_string() || !f[1].is_string() ||
                !f[2].is_string())
                return damaged("a file of " + mod.name + " is not [path, archive, sha256]");
            ModFile file{f[0].get<std::string>(), f[1].get<std::string>(),
                         f[2].get<std::string>()};
            if (file.path.empty() || file.archive.empty() || !isContentHash(file.hash))
                return damaged("a file of " + mod.name + " lacks its path, archive or hash");
            mod.files.push_back(std::move(file));
        }
        // Names must be unique: find stops at the first match, so a second mod of the same name
        // could not be reached.
        if (list.find(mod.name))
            return damaged(mod.name + " is listed twice");
        list.mods.push_back(std::move(mod));
    }
    return {};
}

}  // namespace

// The list is emptied first, so no mods of an earlier read remain. With no file yet this succeeds
// and leaves bytes as the caller passed it; bytes is filled only after the list has parsed.
Status readModList(const std::string& gameDir, ModList& list, std::vector<std::uint8_t>* bytes) {
    list = {};
    const std::string path = modListPathOf(gameDir);
    platform::FileKind kind;
    std::uint64_t size = 0;
    if (!platform::describePath(path, kind, size))
        return {};  // no mod installed yet
    std::vector<std::uint8_t> read;
    // Something other than a regular file at this path, such as a folder, is an error and not an
    // empty list.
    if (kind != platform::FileKind::kRegular || !readWholeFile(path, read))
        return Status::failure(path + ": cannot be read");
    if (Status s = parseModList(read, path, list); !s)
        return s;
    if (bytes)
        *bytes = std::move(read);
    return {};
}

// The mods are written in list order, which is their priority, and parseModList reads them back in
// that order. A field added here needs its counterpart there.
std::vector<std::uint8_t> modListBytes(const ModList& list) {
    nlohmann::json mods = nlohmann::json::array();
    for (const Mod& mod : list.mods) {
        nlohmann::json files = nlohmann::json::array();
        for (const ModFile& f : mod.files)
            files.push_back(nlohmann::json::array({f.path, f.archive, f.hash}));
        mods.push_back({{"name", mod.name},
                        {"version", mod.version},
                        {"author", mod.author},
                        {"description", mod.description},
                        {"source", mod.source},
                        {"installed", mod.installed},
                        {"files", files}});
    }
    // Compact: a list of many mods is read by every mod command.
    const std::string text =
        nlohmann::json{{"vestrel-mods", 1}, {"mods", mods}}.dump(
            -1, ' ', false, nlohmann::json::error_handler_t::replace) +
        "\n";
    return {text.begin(), text.end()};
}

std::string utcNow() {
    const std::time_t now = std::time(nullptr);
    // Both calls fill this local struct, unlike gmtime, which returns shared storage. They take
    // their arguments in opposite order. The text is 20 characters and a terminator, so 32 is
    // enough.
    std::tm utc{};
#ifdef _WIN32
    gmtime_s(&utc, &now);
#else
    gmtime_r(&now, &utc);
#endif
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

}  // namespace vestrel
