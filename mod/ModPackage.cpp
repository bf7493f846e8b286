// Mod packages through libarchive: unpacked with every member checked,
// written from the changes against the originals.
#include "mod/ModPackage.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>

#include "change/ArchiveChanges.h"
#include "change/ArchiveEdit.h"
#include "util/ContentHash.h"
#include "util/Platform.h"

#ifdef VESTREL_HAVE_LIBARCHIVE
#include <archive.h>
#include <archive_entry.h>
#endif

namespace vestrel {

namespace {

constexpr const char* kNotSupported =
    "mod packages are not supported in this build (it has no libarchive); install the mod's "
    "folder instead";

// The size test comes first because the subtraction would wrap for a text shorter than end. Only
// the tail of text is normalised, so end must be given in lower case: "Mod.ZIP" matches ".zip".
bool endsWithNoCase(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           normaliseArchivePath(text.substr(text.size() - end.size())) == end;
}

#ifdef VESTREL_HAVE_LIBARCHIVE

// Why a member's path cannot be unpacked, or empty when it can.
std::string unsafePathReason(const std::string& path) {
    if (path.empty())
        return "it has no name";
    // Both separators and a drive letter such as "C:" are tested on every platform, so a package
    // is judged the same wherever it is opened.
    if (path[0] == '/' || path[0] == '\\' || (path.size() > 1 && path[1] == ':'))
        return "its path is absolute";
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = path.find_first_of("/\\", start);
        const std::string part = path.substr(start, end - start);
        // Only a whole part counts: "a/../b" is refused even though it stays inside, while "..a/b"
        // passes.
        if (part == "..")
            return "its path leaves the package (..)";
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    // JSON text can hold a zero byte, and the manifest's paths are tested here too. A C string
    // call would cut the path off at that byte.
    if (path.find('\0') != std::string::npos)
        return "its path holds a zero byte";
    return {};
}

// Shape errors fail; a missing optional text does not, and reads as empty. The fields must match
// those packChanges writes.
Status readManifest(const std::string& text, PackageManifest& manifest) {
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("vestrel-mod") ||
        doc["vestrel-mod"] != 1 || !doc.contains("files") || !doc["files"].is_array())
        return Status::failure(std::string(kManifestName) + " is not a mod manifest of this version");
    auto text_ = [](const nlohmann::json& o, const char* key) {
        return o.contains(key) && o[key].is_string() ? o[key].get<std::string>() : std::string();
    };
    manifest.present = true;
    manifest.about.name = text_(doc, "name");
    manifest.about.version = text_(doc, "version");
    manifest.about.author = text_(doc, "author");
    manifest.about.description = text_(doc, "description");
    for (const nlohmann::json& f : doc["files"]) {
        // The size must be a non-negative whole number, so -1 and 1.5 are refused. It is later
        // compared with the bytes unpacked.
        if (!f.is_object() || text_(f, "path").empty() || !f.contains("size") ||
            !f["size"].is_number_unsigned())
            return Status::failure(std::string(kManifestName) + ": a file lacks its path or size");
        manifest.files.push_back({text_(f, "path"), text_(f, "archive"),
                                  f["size"].get<std::uint64_t>(), text_(f, "sha256"),
                                  text_(f, "original")});
    }
    return {};
}

#endif

}  // namespace

bool packagesSupported() {
#ifdef VESTREL_HAVE_LIBARCHIVE
    return true;
#else
    return false;
#endif
}

// Judges by the name alone; whether it is a file, and one that can be read, is for the caller and
// libarchive to find out.
bool isPackageName(const std::string& path) {
    return endsWithNoCase(path, ".zip") || endsWithNoCase(path, ".7z") ||
           endsWithNoCase(path, ".rar");
}

#ifdef VESTREL_HAVE_LIBARCHIVE

namespace {

// Frees the handle on every return; archive_read_free also closes the package.
struct ReadArchive {
    archive* a = archive_read_new();
    ~ReadArchive() { archive_read_free(a); }
};

// Frees the handle on every return. packChanges still closes it itself, because errors in
// finishing the file show up in the result of the close.
struct WriteArchive {
    archive* a = archive_write_new();
    ~WriteArchive() { archive_write_free(a); }
};

// Writes a member's data to fd, counting it; false on a read or write error.
Status copyMember(archive* a, int fd, const std::string& name, std::uint64_t& count,
                  std::uint64_t limit, std::string* keep) {
    char buffer[1 << 16];
    for (;;) {
        const la_ssize_t n = archive_read_data(a, buffer, sizeof buffer);
        if (n < 0)
            return Status::failure(name + ": " + archive_error_string(a));
        if (n == 0)
            return {};
        // Adds to the caller's count, which must start at 0. These are bytes after decompression,
        // so the limit holds whatever size the member declares.
        count += std::uint64_t(n);
        // Tested before the block is stored, so no more than limit bytes are written. A member of
        // exactly limit bytes passes.
        if (count > limit)
            return Status::failure(name + ": larger than the package may unpack to");
        // With keep given the data goes to memory and fd is not used, so the manifest can be read
        // with an fd of -1.
        if (keep)
            keep->append(buffer, std::size_t(n));
        else if (!platform::writeAll(fd, buffer, std::size_t(n)))
            return Status::failure(name + ": cannot be written: " + std::strerror(errno));
    }
}

}  // namespace

// Unpacks in one pass, checking each member before its data is written, then holds the result
// against the manifest. The folder must be for this package alone, because a refusal deletes
// everything in it. On failure the manifest may be partly filled.
Status unpackModPackage(const std::string& package, const std::string& folder,
                        PackageManifest& manifest, std::uint64_t maxBytes) {
    namespace fs = std::filesystem;
    manifest = {};
    ReadArchive in;
    archive_read_support_format_zip(in.a);
    archive_read_support_format_7zip(in.a);
    archive_read_support_format_rar(in.a);
    archive_read_support_format_rar5(in.a);
    archive_read_support_filter_all(in.a);
    // Nothing has been unpacked yet, so this failure returns directly and not through refuse.
    if (archive_read_open_filename(in.a, package.c_str(), 1 << 16) != ARCHIVE_OK)
        return Status::failure(package + ": " + archive_error_string(in.a));
    // Empties the folder but leaves the folder itself to its owner. This also clears a temporary
    // file that a failed copy left behind.
    auto refuse = [&](const Status& s) {
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(platform::fsPath(folder), ec))
            fs::remove_all(e.path(), ec);
        return s.within(package + ": ");
    };
    // Serves two checks: a path given twice, and the manifest's sizes at the end.
    std::map<std::string, std::uint64_t> sizes;  // by path as unpacked
    std::uint64_t total = 0;
    archive_entry* entry = nullptr;
    for (;;) {
        const int r = archive_read_next_header(in.a, &entry);
        if (r == ARCHIVE_EOF)
            break;
        // A warning still gives a usable header, so only worse results count as damage.
        if (r != ARCHIVE_OK && r != ARCHIVE_WARN)
            return refuse(Status::failure(std::string("damaged: ") + archive_error_string(in.a) +
                                          "; nothing installed"));
        const char* raw = archive_entry_pathname_utf8(entry);
        // The UTF-8 name is null when libarchive cannot convert it; the name as stored is used
        // then, and a member with neither is refused as nameless.
        if (!raw)
            raw = archive_entry_pathname(entry);
        std::string name = raw ? raw : "";
        const auto type = archive_entry_filetype(entry);
        // Folders are made from the paths of the files in them, so an empty folder in the package
        // does not appear on disk.
        if (type == AE_IFDIR)
            continue;
        if (std::string why = unsafePathReason(name); !why.empty())
            return refuse(Status::failure(name + ": " + why + "; nothing installed"));
        // A hard link can carry the type of a regular file, so the link fields are tested as well
        // as the type.
        if (archive_entry_hardlink(entry) || archive_entry_symlink(entry) || type != AE_IFREG)
            return refuse(Status::failure(name + ": not a plain file (a link or a device); "
                                          "nothing installed"));
        const bool declared = archive_entry_size_is_set(entry);
        const std::int64_t size = archive_entry_size(entry);
        // Refuses early, before any data is written. With maxBytes 100 and total 60, a size of 40
        // passes and 41 does not. The negative test comes first because the cast would turn -1
        // into a huge number. The subtraction cannot wrap, as total stays at or below maxBytes.
        if (declared && (size < 0 || std::uint64_t(size) > maxBytes - total))
            return refuse(Status::failure(name + ": larger than the package may unpack to; "
                                          "nothing installed"));
        std::uint64_t count = 0;
        // Makes "a\b" a file in folder a on every platform, and gives the manifest test and the
        // size map one form of the path.
        for (char& c : name) {
            if (c == '\\')
                c = '/';
        }
        // Kept in memory and out of the folder, so it is not planned as one of the mod's files. It
        // has its own limit of 1 << 20, or 1048576 bytes, and does not count towards total.
        if (name == kManifestName) {
            std::string text;
            if (Status s = copyMember(in.a, -1, name, count, 1 << 20, &text); !s)
                return refuse(s);
            if (Status s = readManifest(text, manifest); !s)
                return refuse(s);
            continue;
        }
        const fs::path target = platform::fsPath(folder) / platform::fsPath(name);
        std::error_code ec;
        fs::create_directories(target.parent_path(), ec);
        // The key is normalised, so "A.txt" and "a.txt" count as the same file and the second is
        // refused.
        if (ec || sizes.count(normaliseArchivePath(name)))
            return refuse(Status::failure(name + ": " +
                                          (ec ? ec.message() : std::string("given twice")) +
                                          "; nothing installed"));
        std::string path;
        const int fd = platform::createTemporary(platform::utf8Of(target), path);
        if (fd < 0)
            return refuse(Status::failure(name + ": " + std::strerror(errno)));
        // Written under a temporary name and renamed when complete, so the final name does not
        // hold half a file. The descriptor is closed before the rename because Windows can refuse
        // to rename an open file. The limit is what earlier members left over, which also covers a
        // member that declares no size.
        Status s = copyMember(in.a, fd, name, count, maxBytes - total, nullptr);
        platform::closeFile(fd);
        if (s && !platform::renameFile(path, platform::utf8Of(target)))
            s = Status::failure(name + ": " + std::strerror(errno));
        if (!s)
            return refuse(s);
        // A member that ends early or runs on would otherwise pass with wrong contents. One
        // without a declared size has nothing to compare.
        if (declared && count != std::uint64_t(size))
            return refuse(Status::failure(name + ": declares " + std::to_string(size) +
                                          " bytes but holds " + std::to_string(count) +
                                          "; nothing installed"));
        total += count;
        sizes[normaliseArchivePath(name)] = count;
    }
    // Waits until all members are read, as the manifest may stand anywhere in the package. It runs
    // one way: each file the manifest names must be there with its size, but a file the manifest
    // leaves out is still unpacked.
    for (const PackageFile& f : manifest.files) {
        auto at = sizes.find(normaliseArchivePath(f.path));
        if (std::string why = unsafePathReason(f.path); !why.empty())
            return refuse(Status::failure(f.path + ": " + why + "; nothing installed"));
        if (at == sizes.end())
            return refuse(Status::failure(f.path + ": named by the manifest, not in the package; "
                                          "nothing installed"));
        if (at->second != f.size)
            return refuse(Status::failure(f.path + ": the manifest declares " +
                                          std::to_string(f.size) + " bytes but it holds " +
                                          std::to_string(at->second) + "; nothing installed"));
    }
    return {};
}

// Compares the game's archives with their originals and packs what was added or changed. Files
// left out are explained in notes and do not fail the call. The output exists only after success:
// later failures remove it.
Status packChanges(const std::string& gameDir, CodePage names, const std::string& out,
                   const Mod& about, std::size_t& files, std::vector<std::string>& notes) {
    files = 0;
    ArchiveSet current, originals;
    current.setNameCodePage(names);
    current.openFolder(gameDir);
    const std::vector<ArchivePairing> pairs = openOriginals(current, originals);
    const ArchiveComparison comparison = compareArchives(originals, current, pairs);
    // Checked before the output is opened, so a damaged archive does not cost the caller a file
    // already at out.
    if (!comparison.damaged.empty())
        return Status::failure(comparison.damaged.front() + "; nothing packed");

    WriteArchive zip;
    archive_write_set_format_zip(zip.a);
    if (archive_write_open_filename(zip.a, out.c_str()) != ARCHIVE_OK)
        return Status::failure(out + ": " + archive_error_string(zip.a));
    // Closes before removing, since Windows does not delete a file held open in the usual way.
    auto failed = [&](const std::string& what) {
        const Status s = Status::failure(out + ": " + what + "; nothing packed");
        archive_write_close(zip.a);
        platform::removeFile(out);
        return s;
    };
    // The size must be set before the header is written. An empty file is complete with its
    // header, so no data call is made; a short write counts as failure.
    auto member = [&](const std::string& name, ByteSpan bytes) {
        std::unique_ptr<archive_entry, void (*)(archive_entry*)> e(archive_entry_new(),
                                                                    archive_entry_free);
        archive_entry_set_pathname_utf8(e.get(), name.c_str());
        archive_entry_set_filetype(e.get(), AE_IFREG);
        archive_entry_set_perm(e.get(), 0644);
        archive_entry_set_size(e.get(), la_int64_t(bytes.size()));
        archive_entry_set_mtime(e.get(), 0, 0);  // the same package from the same changes
        if (archive_write_header(zip.a, e.get()) != ARCHIVE_OK)
            return false;
        return bytes.empty() ||
               archive_write_data(zip.a, bytes.data(), bytes.size()) == la_ssize_t(bytes.size());
    };

    // The originals' entries by archive and path, for the hash each replaces.
    std::map<std::string, const ArchiveEntry*> original;
    for (const ArchiveEntry& e : originals.entries()) {
        std::string archive = fileNameOf(e.stream->path());  // Data1.stuff.orig
        // Cuts the 5 characters of ".orig", so 16 characters become 11 and the key matches the
        // name of the archive in use. The min keeps a shorter name from wrapping.
        archive.resize(archive.size() - std::min<std::size_t>(archive.size(), 5));
        // emplace keeps the first record of a path, the one the game reads.
        original.emplace(modFileKey(archive, e.path), &e);
    }
    nlohmann::json list = nlohmann::json::array();
    std::map<std::string, std::string> taken;  // member name -> archive
    for (const EntryChange& c : comparison.changes) {
        // Handled before c.entry is used as an index below.
        if (c.kind == ChangeKind::kRemoved) {
            notes.push_back(c.archive + ": " + c.path +
                            ": removed from the original; a package cannot remove a file, "
                            "left out");
            continue;
        }
        if (c.copy > 0)
            continue;  // a second record of one path: the game reads the first
        const ArchiveEntry& entry = current.entries()[std::size_t(c.entry)];
        // Decoded from the name stored in the archive with the given code page, and given '/'
        // between folders as unpacking expects.
        std::string path = decodeName(
            std::string_view(reinterpret_cast<const char*>(ArchiveSet::storedName(entry).data()),
                             ArchiveSet::storedName(entry).size()),
            names);
        for (char& ch : path) {
            if (ch == '\\')
                ch = '/';
        }
        // Applies the same path test as unpacking; one refused member would make the whole package
        // fail to install. The manifest's own name is reserved as well.
        if (!unsafePathReason(path).empty() || normaliseArchivePath(path) == kManifestName) {
            notes.push_back(c.archive + ": " + path + ": cannot go in a package, left out");
            continue;
        }
        // A package has one tree for all archives, so if Data1.stuff and Data2.stuff both changed
        // "a.txt", the first one met is packed and the other is noted.
        if (auto [at, fresh] = taken.emplace(normaliseArchivePath(path), c.archive); !fresh) {
            notes.push_back(c.archive + ": " + path + ": " + at->second +
                            " has it too; only that one is packed");
            continue;
        }
        const ByteSpan bytes = ArchiveSet::entryBytes(entry);
        // Looked up by c.path, not the decoded path, because the map was keyed by the entries' own
        // paths. A file with no original gets an empty hash, the same answer originalHashes gives
        // for it.
        auto was = original.find(modFileKey(c.archive, c.path));
        list.push_back({{"path", path},
                        {"archive", fileNameOf(entry.stream->path())},
                        {"size", bytes.size()},
                        {"sha256", contentHash(bytes)},
                        {"original", was == original.end()
                                         ? std::string()
                                         : contentHash(ArchiveSet::entryBytes(*was->second))}});
        if (!member(path, bytes))
            return failed(archive_error_string(zip.a));
        ++files;
    }
    // The zip was already begun, so it is closed and removed here too.
    if (files == 0) {
        archive_write_close(zip.a);
        platform::removeFile(out);
        return Status::failure(gameDir + ": no file differs from the originals; nothing packed");
    }
    // Comes last because it lists the size and hashes of every member before it.
    const std::string manifest = nlohmann::json{{"vestrel-mod", 1},
                                                {"name", about.name},
                                                {"version", about.version},
                                                {"author", about.author},
                                                {"description", about.description},
                                                {"files", list}}
                                     .dump(1, ' ', false,
                                           nlohmann::json::error_handler_t::replace) +
                                 "\n";
    if (!member(kManifestName, ByteSpan(reinterpret_cast<const std::uint8_t*>(manifest.data()),
                                         manifest.size())))
        return failed(archive_error_string(zip.a));
    // Closing writes the zip's central directory, so a full disk may show only here.
    if (archive_write_close(zip.a) != ARCHIVE_OK)
        return failed(archive_error_string(zip.a));
    return {};
}

#else

// Clears manifest as the real one does, so the caller does not see values from an earlier package.
Status unpackModPackage(const std::string&, const std::string&, PackageManifest& manifest,
                        std::uint64_t) {
    manifest = {};
    return Status::failure(kNotSupported);
}

// Sets files to 0 like the real one, so a count from an earlier call does not survive the failure.
Status packChanges(const std::string&, CodePage, const std::string&, const Mod&,
                   std::size_t& files, std::vector<std::string>&) {
    files = 0;
    return Status::failure(kNotSupported);
}

#endif

// Gives one hash per file in the order asked, empty when the archive or the path is not among the
// originals. Callers pair the results by index.
std::vector<std::string> originalHashes(const ModGame& game, const std::vector<ModFile>& files) {
    std::map<std::string, std::unique_ptr<ArchiveSet>> opened;  // by archive file name
    std::vector<std::string> hashes;
    for (const ModFile& f : files) {
        // The first file of an archive finds null here and opens it; later ones share the set. An
        // archive the game does not have leaves an empty set, so it is not searched for again.
        auto& set = opened[normaliseArchivePath(f.archive)];
        if (!set) {
            set = std::make_unique<ArchiveSet>();
            set->setNameCodePage(game.archives().nameCodePage());
            for (const auto& stream : game.archives().streams()) {
                if (normaliseArchivePath(fileNameOf(stream->path())) !=
                    normaliseArchivePath(f.archive))
                    continue;
                platform::FileKind kind;
                std::uint64_t size = 0;
                const std::string backup = backupPathOf(stream->path());
                // The backup holds the contents from before any mod. Without one the archive
                // itself is the original, so hashing it gives the right answer.
                set->addArchive(platform::describePath(backup, kind, size) ? backup
                                                                           : stream->path());
            }
        }
        const std::int32_t at = set->findEntry(normaliseArchivePath(f.path));
        // A negative index means the original has no such file.
        hashes.push_back(at < 0 ? std::string()
                                : contentHash(ArchiveSet::entryBytes(
                                      set->entries()[std::size_t(at)])));
    }
    return hashes;
}

}  // namespace vestrel
