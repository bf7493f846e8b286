// The mods of a game folder: their states, their conflicts, and each change
// of them as one change of the archives, the list and the store.
#include "mod/Mods.h"

#include <algorithm>
#include <tuple>
#include <map>
#include <set>

#include "change/ArchiveChanges.h"
#include "change/ArchiveWriter.h"
#include "change/ChangeSet.h"
#include "mod/ModFolder.h"
#include "util/ContentHash.h"
#include "util/Platform.h"
#include "util/ReplacingFile.h"
#include "util/WholeFile.h"

namespace vestrel {

namespace {

// Per file key, the mod that wins it: the highest that writes it.
struct Winner {
    std::size_t mod = 0;
    // Points into the ModList given to winnersOf, so that list must stay alive and unchanged while
    // the winners are used.
    const ModFile* file = nullptr;
};

// Walks the mods from index 0, the highest, and relies on emplace leaving an existing key alone:
// the first mod to name a path keeps it. If mods 0 and 2 both write a path, its winner stays {0,
// its file}. The map is sorted by key, which gives callers a stable order.
std::map<std::string, Winner> winnersOf(const ModList& list) {
    std::map<std::string, Winner> winners;
    for (std::size_t i = 0; i < list.mods.size(); ++i) {
        for (const ModFile& f : list.mods[i].files)
            winners.emplace(modFileKey(f.archive, f.path), Winner{i, &f});
    }
    return winners;
}

}  // namespace

// Also run at the end of commitList to reload everything after a change, so each member derived
// from the folder has to be set anew here.
Status ModGame::open(const std::string& gameDir, CodePage names) {
    gameDir_ = gameDir;
    names_ = names;
    archives_.setNameCodePage(names);
    archives_.openFolder(gameDir);
    entryByKey_.clear();
    const auto& entries = archives_.entries();
    // The map holds indexes into entries(), valid for this opening only. emplace keeps the first
    // entry where two share a key.
    for (std::size_t i = 0; i < entries.size(); ++i)
        entryByKey_.emplace(modFileKey(fileNameOf(entries[i].stream->path()), entries[i].path),
                            std::int32_t(i));
    platform::FileKind kind;
    std::uint64_t size = 0;
    // commitList later chooses by listExists_ between replacing the list file and creating it.
    listExists_ = platform::describePath(modListPathOf(gameDir), kind, size);
    return readModList(gameDir, list_, &listBytes_);
}

// Null when the archive has no such entry. The pointer leads into archives_, so don't hold it
// across an open.
const ArchiveEntry* ModGame::entryOf(const std::string& archive, const std::string& path) const {
    auto at = entryByKey_.find(modFileKey(archive, path));
    return at == entryByKey_.end() ? nullptr : &archives_.entries()[std::size_t(at->second)];
}

// Hashes the contents anew on each call. A missing entry gives an empty string, which callers
// compare like a hash, so a listed file that is gone counts as changed.
std::string ModGame::currentHash(const std::string& archive, const std::string& path) const {
    const ArchiveEntry* entry = entryOf(archive, path);
    return entry ? contentHash(ArchiveSet::entryBytes(*entry)) : std::string();
}

// Both names are normalised before they are compared, and the first match wins. An empty result
// means that no open archive has the name.
std::string ModGame::archivePathNamed(const std::string& fileName) const {
    for (const auto& stream : archives_.streams()) {
        if (normaliseArchivePath(fileNameOf(stream->path())) == normaliseArchivePath(fileName))
            return stream->path();
    }
    return {};
}

std::vector<ModState> ModGame::states() const {
    const auto winners = winnersOf(list_);
    std::vector<ModState> states(list_.mods.size());
    for (std::size_t i = 0; i < list_.mods.size(); ++i) {
        ModState& state = states[i];
        for (const ModFile& f : list_.mods[i].files) {
            ++state.files;
            // at() finds a winner for each file here, since the winners come from the same list.
            const Winner& w = winners.at(modFileKey(f.archive, f.path));
            // A lower mod with the winner's very contents is not overridden: it falls through to
            // the check against the archive. So one change made outside can show up under several
            // mods.
            if (w.mod != i && w.file->hash != f.hash)
                ++state.overridden;
            else if (currentHash(f.archive, f.path) != f.hash)
                state.changed.push_back(f.archive + ": " + f.path);
        }
    }
    return states;
}

std::vector<ModConflict> ModGame::conflicts() const {
    struct Writers {
        // The highest mod's file, which the others are compared with. That is enough: if all equal
        // the first, they equal each other.
        const ModFile* first = nullptr;
        std::vector<std::size_t> mods;
        bool differ = false;
    };
    std::unordered_map<std::string, Writers> byKey;
    for (std::size_t i = 0; i < list_.mods.size(); ++i) {
        for (const ModFile& f : list_.mods[i].files) {
            Writers& w = byKey[modFileKey(f.archive, f.path)];
            if (!w.first)
                w.first = &f;
            else if (w.first->hash != f.hash)
                w.differ = true;
            // Mods that agree with the first are recorded too. With hashes x, x, y the path is a
            // conflict and names all three mods; with x, x it is dropped below.
            w.mods.push_back(i);
        }
    }
    std::vector<ModConflict> out;
    for (const auto& [key, w] : byKey) {
        if (!w.differ)
            continue;
        ModConflict c{w.first->archive, w.first->path, {}};
        for (std::size_t i : w.mods) c.mods.push_back(list_.mods[i].name);
        out.push_back(std::move(c));
    }
    // byKey has no order of its own, so the result is sorted to come out the same each time.
    std::sort(out.begin(), out.end(), [](const ModConflict& a, const ModConflict& b) {
        return std::tie(a.archive, a.path) < std::tie(b.archive, b.path);
    });
    return out;
}

// Checks the winner of each path only, so a path appears once here, however many mods write it.
std::vector<std::string> ModGame::disagreements() const {
    std::vector<std::string> out;
    for (const auto& [key, w] : winnersOf(list_)) {
        if (currentHash(w.file->archive, w.file->path) != w.file->hash)
            out.push_back(w.file->archive + ": " + w.file->path);
    }
    return out;
}

// Empty in two cases: no mod lists the path, or the archive no longer holds what the winning mod
// wrote there.
std::string ModGame::writerOf(const std::string& archive, const std::string& path) const {
    const auto winners = winnersOf(list_);
    auto at = winners.find(modFileKey(archive, path));
    if (at == winners.end() || currentHash(archive, path) != at->second.file->hash)
        return {};
    return list_.mods[at->second.mod].name;
}

// The mod's file list is rebuilt from files, whatever the caller put in mod.files; the bytes
// pointers must not be null. It commits with force, so contents changed outside the list are
// overwritten rather than refused.
Status ModGame::install(Mod mod, const std::vector<NewModFile>& files, ModChangeResult& result) {
    if (mod.name.empty())
        return Status::failure("a mod needs a name");
    mod.files.clear();
    // Keys join archive and path, so the same path in two archives is no duplicate.
    std::set<std::string> keys;
    for (const NewModFile& f : files) {
        ModFile file{f.path, fileNameOf(f.archive), contentHash(*f.bytes)};
        if (!keys.insert(modFileKey(file.archive, file.path)).second)
            return Status::failure(f.path + ": given twice in the mod " + mod.name);
        mod.files.push_back(std::move(file));
    }
    if (mod.files.empty())
        return Status::failure(mod.name + ": the mod has no files");
    // Copied now because mod is moved into the list before commitList needs the name.
    const std::string name = mod.name;
    ModList next = list_;
    const std::ptrdiff_t at = next.indexOf(mod.name);
    if (at >= 0)
        next.mods[std::size_t(at)] = std::move(mod);
    else
        next.mods.insert(next.mods.begin(), std::move(mod));
    return commitList(std::move(next), files, name, true, result);
}

// Passes no new files, so commitList writes no store. Paths that a lower mod now wins are filled
// from that mod's store, and the removed mod's own store goes once the commit has succeeded.
Status ModGame::remove(const std::string& name, bool force, ModChangeResult& result) {
    const std::ptrdiff_t at = list_.indexOf(name);
    if (at < 0)
        return Status::failure(name + ": no such mod is installed");
    ModList next = list_;
    next.mods.erase(next.mods.begin() + at);
    return commitList(std::move(next), {}, {}, force, result);
}

Status ModGame::move(const std::string& name, ModPlace place, const std::string& other,
                     bool force, ModChangeResult& result) {
    const std::ptrdiff_t at = list_.indexOf(name);
    if (at < 0)
        return Status::failure(name + ": no such mod is installed");
    ModList next = list_;
    Mod moved = std::move(next.mods[std::size_t(at)]);
    // Taken out before other is looked up, so the target index counts in the shortened list.
    // Moving A after C in A, B, C leaves B, C; C is at 1, to becomes 2, and the result is B, C, A.
    next.mods.erase(next.mods.begin() + at);
    // Stays 0 for kTop, which has no branch below.
    std::size_t to = 0;
    if (place == ModPlace::kBottom) {
        to = next.mods.size();
    } else if (place == ModPlace::kBefore || place == ModPlace::kAfter) {
        const std::ptrdiff_t o = next.indexOf(other);
        if (o < 0)
            return Status::failure(other + (other == name ? ": a mod cannot move relative to itself"
                                                          : ": no such mod is installed"));
        to = std::size_t(o) + (place == ModPlace::kAfter ? 1 : 0);
    }
    next.mods.insert(next.mods.begin() + std::ptrdiff_t(to), std::move(moved));
    return commitList(std::move(next), {}, {}, force, result);
}

// A store is itself an archive whose entries are named by the hash of their contents, so the hash
// serves as the path to find. On failure bytes is left as it was.
Status ModGame::storedFile(const std::string& modName, const std::string& hash,
                           std::shared_ptr<const std::vector<std::uint8_t>>& bytes) const {
    const std::string path = storePathOf(gameDir_, modName);
    ArchiveSet store;
    store.addArchive(path);
    const std::int32_t at = store.findEntry(hash);
    if (at >= 0) {
        bool complete = false;
        auto read = std::make_shared<std::vector<std::uint8_t>>(
            ArchiveSet::readEntry(store.entries()[std::size_t(at)], &complete));
        if (complete && contentHash(*read) == hash) {
            bytes = read;
            return {};
        }
    }
    return Status::failure("the copy " + modName + "'s store (" + path +
                           ") keeps of it is missing or damaged; not changed");
}

// Compares file names, not mod names, and leaves files without the .store ending alone. An empty
// list removes each store in the folder.
void ModGame::dropUnlistedStores(const ModList& list) const {
    std::set<std::string> named;
    for (const Mod& mod : list.mods) named.insert(storeNameOf(mod.name));
    for (const std::string& name : platform::regularFilesIn(storeFolderOf(gameDir_))) {
        if (name.ends_with(".store") && !named.count(name))
            platform::removeFile(storeFolderOf(gameDir_) + "/" + name);
    }
}

// Works in three stages: plan the reverts and edits by comparing the winners of both lists, gather
// them with the store and the list in one ChangeSet, then commit and reopen. The refusals in the
// planning stage come before anything is written to disk.
Status ModGame::commitList(ModList next, const std::vector<NewModFile>& files,
                           const std::string& newMod, bool force, ModChangeResult& result) {
    result = {};
    // Files with equal contents share one entry here, and so one item in the store.
    std::map<std::string, std::shared_ptr<const std::vector<std::uint8_t>>> fresh;  // by hash
    for (const NewModFile& f : files) fresh.emplace(contentHash(*f.bytes), f.bytes);

    // Both maps point into their lists: list_ must not be reloaded, nor next altered, until the
    // planning is done.
    const auto before = winnersOf(list_);
    const auto after = winnersOf(next);
    // The new files first, in the order given (so that added files come in
    // the mod's own order), then every other path either list names.
    std::vector<std::string> keys;
    std::set<std::string> seen;
    for (const NewModFile& f : files) {
        const std::string key = modFileKey(fileNameOf(f.archive), f.path);
        if (seen.insert(key).second)
            keys.push_back(key);
    }
    // Both are needed: a path only a removed mod wrote is in before alone, a newly written one in
    // after alone.
    for (const auto* winners : {&before, &after}) {
        for (const auto& [key, w] : *winners) {
            if (seen.insert(key).second)
                keys.push_back(key);
        }
    }

    // Per archive, the paths put back as the original holds them and the
    // files written; each file's bytes kept alive until the commit.
    struct ArchiveWork {
        std::vector<std::string> revert;
        std::vector<ArchiveEdit> edits;
    };
    std::map<std::string, ArchiveWork> work;  // by the archive's path
    // work is sorted by path, so the order in which archives were first named is kept apart for
    // the result.
    std::vector<std::string> archiveOrder;
    // An edit holds only a span of its bytes; without this owner, those read from a store would be
    // gone before the commit.
    std::vector<std::shared_ptr<const std::vector<std::uint8_t>>> kept;
    std::vector<std::string> changedOutside;
    auto workOf = [&](const std::string& archiveName, const std::string& path,
                      Status& s) -> ArchiveWork* {
        const std::string archivePath = archivePathNamed(archiveName);
        if (archivePath.empty()) {
            s = Status::failure(path + ": its archive " + archiveName + " is not in " + gameDir_);
            return nullptr;
        }
        // Must come before work[archivePath], which inserts the key.
        if (!work.count(archivePath))
            archiveOrder.push_back(archivePath);
        return &work[archivePath];
    };
    for (const std::string& key : keys) {
        auto was = before.find(key);
        auto will = after.find(key);
        const ModFile* old = was == before.end() ? nullptr : was->second.file;
        const ModFile* now = will == after.end() ? nullptr : will->second.file;
        // Skipped without looking at the archive, so a change made outside to such a path neither
        // blocks this change nor is undone by it.
        if (old && now && old->hash == now->hash)
            continue;  // the same contents win
        // One of the two is set, since each key comes from a file in one of the lists.
        const ModFile& any = now ? *now : *old;
        const std::string current = currentHash(any.archive, any.path);
        // Only paths a mod won before are checked. The loop goes on after a mismatch so that the
        // refusal can name them all.
        if (old && current != old->hash && !force) {
            changedOutside.push_back(any.archive + ": " + any.path);
            continue;
        }
        Status s;
        ArchiveWork* w = workOf(any.archive, any.path, s);
        if (!w)
            return s;
        if (!now) {
            w->revert.push_back(normaliseArchivePath(any.path));
            continue;
        }
        // The archive holds the wanted contents already. workOf has registered it by now, so it
        // can appear in the result with 0 files.
        if (current == now->hash)
            continue;
        std::shared_ptr<const std::vector<std::uint8_t>> bytes;
        // A new file's bytes are at hand; others come from the store of the mod that now wins.
        // When A is removed from above B, B's copy is read from B's store.
        if (auto f = fresh.find(now->hash); f != fresh.end()) {
            bytes = f->second;
        } else {
            const std::string& owner = next.mods[will->second.mod].name;
            Status s = storedFile(owner, now->hash, bytes);
            if (!s)
                return s.within(now->path + ": ");
        }
        kept.push_back(bytes);
        ArchiveEdit edit;
        // An existing entry is replaced as it stands; only an added one needs its name encoded,
        // which fails if the code page lacks a character.
        if (const ArchiveEntry* entry = entryOf(now->archive, now->path)) {
            edit = editOfEntry(*entry, ArchiveEdit::Kind::kReplace);
        } else {
            std::optional<std::string> name = encodeName(storedPathOf(now->path), names_);
            if (!name)
                return Status::failure(now->path + ": the name cannot be written in " +
                                       std::string(codePageName(names_)) + "; not changed");
            edit.kind = ArchiveEdit::Kind::kAdd;
            edit.name = *name;
            edit.names = names_;
        }
        edit.bytes = ByteSpan(*bytes);
        w->edits.push_back(edit);
    }
    if (!changedOutside.empty()) {
        std::string names;
        for (const std::string& p : changedOutside) names += (names.empty() ? "" : ", ") + p;
        return Status::failure("changed outside the mod list since it was written, so not "
                               "rebuilt: " + names + "; nothing changed",
                               Remedy::kForce);
    }

    ChangeSet set(true);
    set.journalIn(gameDir_);
    for (const std::string& archivePath : archiveOrder) {
        ArchiveWork& w = work[archivePath];
        if (!w.revert.empty()) {
            if (Status s = addRevert(set, archivePath, w.revert, names_); !s)
                return s;
        }
        for (const ArchiveEdit& edit : w.edits) set.edit(archivePath, edit);
        // The edit result stays blank until the commit has run, and is filled in below.
        result.archives.push_back({archivePath, w.revert.size() + w.edits.size(), {}});
    }
    platform::makeFolder(modFolderOf(gameDir_));
    platform::makeFolder(storeFolderOf(gameDir_));
    clearLeftovers(modFolderOf(gameDir_));  // of changes killed while they were prepared
    clearLeftovers(storeFolderOf(gameDir_));
    // The store keeps the mods of the list, nothing else: a removal whose
    // last rename the next open finished left the mod's store.
    dropUnlistedStores(list_);
    if (!files.empty()) {
        // The new mod's store: its files as an archive named by their hashes.
        std::vector<ArchiveItem> items;
        // fresh is sorted by hash, and the contents are appended after the directory in the same
        // order as the items.
        for (const auto& [hash, bytes] : fresh)
            items.push_back({hash, std::uint32_t(bytes->size()), {}, 0, ByteSpan(*bytes)});
        auto store = std::make_shared<std::vector<std::uint8_t>>(archiveDirectory(items));
        for (const ArchiveItem& item : items)
            store->insert(store->end(), item.bytes.begin(), item.bytes.end());
        const std::string path = storePathOf(gameDir_, newMod);
        platform::FileKind kind;
        std::uint64_t size = 0;
        // The file is there when a mod of the same name is being replaced; stores of unlisted mods
        // were removed just above.
        if (platform::describePath(path, kind, size))
            set.replaceFile(path, store);
        else
            set.createFile(path, store);
    }
    auto listBytes = std::make_shared<const std::vector<std::uint8_t>>(modListBytes(next));
    if (listExists_)
        set.replaceFile(modListPathOf(gameDir_), listBytes, listBytes_);
    else
        set.createFile(modListPathOf(gameDir_), listBytes);

    archives_.close();  // Windows renames nothing over an archive that is mapped
    Status committed = set.commit();
    // Filled in after a failed commit as well, so the caller can see what happened to each
    // archive.
    for (ModArchiveResult& r : result.archives) r.result = set.result(r.archivePath);
    result.leftChanged = set.leftChanged();
    // Only after success: if the commit failed, the old list still stands and its mods need their
    // stores.
    if (committed)
        dropUnlistedStores(next);
    // Reopens after a failure too, since the archives were closed for the commit. A failed
    // commit's own error takes precedence over one from reopening.
    if (Status s = open(gameDir_, names_); !s && committed)
        return s;
    return committed;
}

}  // namespace vestrel
