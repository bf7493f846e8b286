// mod install: a folder or a package laid over the installed mods.
#include "mod/ModInstall.h"

#include <filesystem>

#include "mod/ModPackage.h"
#include "util/Platform.h"
#include "util/WholeFile.h"

namespace vestrel {

namespace {

namespace fs = std::filesystem;

// A folder of its own in the system's temporary folder for a package's
// files, removed when it goes.
class UnpackFolder {
public:
    // Gets a name nobody else holds by creating an empty marker file first, then a folder called
    // after it: marker X gives folder X.d. The members are set only once both exist, so after a
    // failed make the destructor has nothing to remove. Call it once per object, as a second
    // success would forget the first folder.
    bool make() {
        std::error_code ec;
        const fs::path base = fs::temp_directory_path(ec);
        if (ec)
            return false;
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string marker;
            const int fd =
                platform::createTemporary(platform::utf8Of(base / "vestrel-package-"), marker);
            if (fd < 0)
                return false;
            platform::closeFile(fd);
            // create_directory is also false when the folder is there already. Such a folder
            // belongs to someone else, so the marker is dropped and another name is tried, up to
            // 100 times.
            if (fs::create_directory(platform::fsPath(marker + ".d"), ec)) {
                marker_ = marker;
                path_ = marker + ".d";
                return true;
            }
            platform::removeFile(marker);
        }
        return false;
    }
    // The folder goes before the marker, so the name stays reserved until the folder is gone.
    // Errors are ignored, since a destructor has nobody to report them to.
    ~UnpackFolder() {
        std::error_code ec;
        if (!path_.empty())
            fs::remove_all(platform::fsPath(path_), ec);
        if (!marker_.empty())
            platform::removeFile(marker_);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::string marker_;
};

std::string withoutTrailingSeparators(std::string path) {
    // The size test keeps a lone "/" whole. "mods/Foo//" becomes "mods/Foo", whose last part can
    // then name the mod.
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\'))
        path.pop_back();
    return path;
}

}  // namespace

Status newModFiles(const ArchiveSet& archives, const ModFolderPlan& plan,
                   std::vector<NewModFile>& files) {
    for (const ModFolderFile& f : plan.files) {
        std::shared_ptr<std::vector<std::uint8_t>> bytes = f.bytes;
        // No bytes from the plan means the file goes in as it is on disk. The bytes are read now,
        // before the game is touched, so an unreadable file ends the install with nothing changed.
        if (!bytes) {
            bytes = std::make_shared<std::vector<std::uint8_t>>();
            if (!readWholeFile(f.sourcePath, *bytes))
                return Status::failure(f.sourcePath + ": cannot be read; nothing changed");
        }
        // An entry of 0 or more replaces an existing file and takes the archive's own spelling of
        // the path. A negative one is an added file and keeps the path it was given.
        const std::string path =
            f.entry >= 0 ? archives.entries()[std::size_t(f.entry)].path : f.path;
        files.push_back({path, f.archive, bytes});
    }
    return {};
}

Status installMod(ModGame& game, const std::string& given, const ModInstallOptions& options,
                  ModInstallReport& report) {
    report = {};
    const std::string source = withoutTrailingSeparators(given);
    ModFolderOptions folderOptions = options.folder;
    Mod mod;
    mod.name = fileNameOf(source);
    std::error_code ec;
    mod.source = platform::utf8Of(fs::absolute(platform::fsPath(source), ec));
    mod.installed = utcNow();
    std::string folder = source;
    // Declared out here, not in the package branch, because planning and newModFiles still read
    // the unpacked files after that branch ends.
    UnpackFolder unpacked;
    PackageManifest manifest;
    // The folder test comes first, so a folder called "Foo.zip" is installed as a folder.
    if (!fs::is_directory(platform::fsPath(source), ec)) {
        if (!isPackageName(source) || !fs::is_regular_file(platform::fsPath(source), ec))
            return Status::failure(source + ": neither a mod folder nor a package (.zip, .7z, "
                                            ".rar); nothing changed");
        if (!packagesSupported())
            return unpackModPackage(source, {}, manifest);  // says why
        if (!unpacked.make())
            return Status::failure("cannot make a temporary folder to unpack " + source +
                                   " into; nothing changed");
        if (Status s = unpackModPackage(source, unpacked.path(), manifest); !s)
            return s;
        folder = unpacked.path();
        // isPackageName has made sure there is a dot. Only the last extension goes: "Foo.1.2.zip"
        // gives "Foo.1.2", which stands unless the manifest or the options name the mod.
        mod.name = mod.name.substr(0, mod.name.rfind('.'));
        if (manifest.present) {
            if (!manifest.about.name.empty())
                mod.name = manifest.about.name;
            mod.version = manifest.about.version;
            mod.author = manifest.about.author;
            mod.description = manifest.about.description;
            for (const PackageFile& f : manifest.files) {
                // Tells the planner which archive the packer took each file from. The key is
                // normalised so that letter case makes no difference.
                if (!f.archive.empty())
                    folderOptions.archiveOfPath[normaliseArchivePath(f.path)] = f.archive;
            }
        }
    }
    for (auto [value, field] : {std::pair{&options.name, &mod.name}, {&options.version, &mod.version},
                                {&options.author, &mod.author},
                                {&options.description, &mod.description}}) {
        // An empty option counts as not given, so options can replace a text but not blank it.
        if (!value->empty())
            *field = *value;
    }
    report.name = mod.name;

    ModFolderPlan plan;
    if (Status s = planModFolder(game.archives(), folder, folderOptions, plan); !s)
        return s;
    report.skipped = plan.skipped;
    report.problems = plan.problems;
    // The problems are already in the report by now, so the caller can list each of them beside
    // this short failure.
    if (!plan.problems.empty())
        return Status::failure("nothing changed");
    std::vector<NewModFile> files;
    if (Status s = newModFiles(game.archives(), plan, files); !s)
        return s;

    // A package made against other originals: the game was updated since.
    if (manifest.present) {
        std::vector<ModFile> made;
        for (const PackageFile& f : manifest.files) made.push_back({f.path, f.archive, {}});
        const std::vector<std::string> now = originalHashes(game, made);
        // originalHashes answers in the order it was asked, so index i is the same file in all
        // three lists. An added file has an empty hash on both sides and matches. A difference
        // only warns; the install goes on.
        for (std::size_t i = 0; i < made.size(); ++i) {
            if (now[i] != manifest.files[i].original)
                report.warnings.push_back(
                    made[i].archive + ": " + made[i].path +
                    ": the game's original differs from the one the mod was made against (the "
                    "game was updated?)");
        }
    }
    // Looked up before install, which changes the list, and before mod is moved from.
    report.replaced = game.list().find(mod.name) != nullptr;
    report.files = files.size();
    return game.install(std::move(mod), files, report.result);
}

}  // namespace vestrel
