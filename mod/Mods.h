#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "archive/ArchiveSet.h"
#include "change/ArchiveEdit.h"
#include "mod/ModList.h"
#include "util/Status.h"

namespace vestrel {

// A game folder with its mods (mod/ModList.h): what is installed, what
// conflicts, and every change of the mods, each one change of the archives,
// the mod list and the store together (change/ChangeSet.h).

// One file a mod brings, as a change gives it.
struct NewModFile {
    std::string path;     // as ModFile::path
    std::string archive;  // the archive's path
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;
};

// A mod's state in the folder.
struct ModState {
    std::size_t files = 0;
    std::size_t overridden = 0;  // files a higher mod writes with other contents
    std::vector<std::string> changed;  // files whose contents are no longer what the list says
};

// One path two or more mods write with different contents.
struct ModConflict {
    std::string archive;
    std::string path;
    std::vector<std::string> mods;  // the highest first: the first wins
};

// What a change did to one archive.
struct ModArchiveResult {
    std::string archivePath;
    std::size_t files = 0;  // the files rewritten in it
    ArchiveEditResult result;
};

// What a change did to each archive, in the order first named.
struct ModChangeResult {
    std::vector<ModArchiveResult> archives;
    // After a failure: archives were left changed (putting them back failed
    // too; the next open of the folder finishes that).
    bool leftChanged = false;
};

enum class ModPlace { kTop, kBottom, kBefore, kAfter };

class ModGame {
public:
    // Opens the archives (a change a killed process left is finished or
    // undone first) and reads the mod list.
    Status open(const std::string& gameDir, CodePage names);
    const ArchiveSet& archives() const { return archives_; }
    const ModList& list() const { return list_; }
    const std::string& folder() const { return gameDir_; }
    // Lets go of the archives (before a change made elsewhere).
    void close() { archives_.close(); }

    // Per mod of list(), in its order.
    std::vector<ModState> states() const;
    std::vector<ModConflict> conflicts() const;
    // The paths (archive: path) whose contents are not what the list says.
    std::vector<std::string> disagreements() const;
    // The mod that wrote what the archive holds at path, or empty.
    std::string writerOf(const std::string& archive, const std::string& path) const;

    // Lays the mod over the others, at the top; a mod of the same name is
    // replaced in its place. files: each path once.
    Status install(Mod mod, const std::vector<NewModFile>& files, ModChangeResult& result);
    // Takes the mod out: every path it touched rebuilt from the original
    // and the other mods. A path whose contents were changed outside the
    // list is refused by name (Remedy::kForce) unless force.
    Status remove(const std::string& name, bool force, ModChangeResult& result);
    // Moves the mod (other: the mod it goes before or after, higher or
    // lower in priority) and rebuilds the paths whose winner changes.
    Status move(const std::string& name, ModPlace place, const std::string& other, bool force,
                ModChangeResult& result);

private:
    // Rebuilds every path whose winner changes from list() to next, and
    // writes next with the new mod's store (files, of the mod newMod).
    Status commitList(ModList next, const std::vector<NewModFile>& files,
                      const std::string& newMod, bool force, ModChangeResult& result);
    // Removes the stores of mods the list does not name.
    void dropUnlistedStores(const ModList& list) const;
    // A file the mod wrote, from its store, checked against its hash.
    Status storedFile(const std::string& modName, const std::string& hash,
                      std::shared_ptr<const std::vector<std::uint8_t>>& bytes) const;
    std::string currentHash(const std::string& archive, const std::string& path) const;
    const ArchiveEntry* entryOf(const std::string& archive, const std::string& path) const;
    std::string archivePathNamed(const std::string& fileName) const;

    std::unordered_map<std::string, std::int32_t> entryByKey_;  // modFileKey -> first entry
    std::string gameDir_;
    CodePage names_ = kDefaultCodePage;
    ArchiveSet archives_;
    ModList list_;
    std::vector<std::uint8_t> listBytes_;
    bool listExists_ = false;
};

}  // namespace vestrel
