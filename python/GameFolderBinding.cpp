// vestrel.GameFolder: the archives of a game folder, read and changed in place.
#include <pybind11/stl.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "archive/ArchiveSet.h"
#include "archive/EntryContent.h"
#include "change/ArchiveChanges.h"
#include "change/ArchiveEdit.h"
#include "change/ReplacementKind.h"
#include "image/TextureImport.h"
#include "python/Binding.h"
#include "python/GameFolder.h"
#include "util/Platform.h"
#include "util/TextFormat.h"

namespace vestrel::python {

// Checks both arguments before opening anything, so a wrong code page or path is reported as such
// instead of showing up as a folder without entries. The folder text is kept as given, for
// messages and for later reopening.
GameFolder::GameFolder(const std::string& folder, const std::string& names) : folder_(folder) {
    std::optional<CodePage> page = codePageFromName(names);
    if (!page)
        throw Error("unknown code page " + names + " (" + codePageList() + ")");
    // The error_code overload makes a path that cannot be examined count as no folder, instead of
    // throwing a filesystem exception that scripts would not see as vestrel.Error.
    std::error_code ec;
    if (!std::filesystem::is_directory(platform::fsPath(folder), ec)) {
        // Giving the archive itself is a likely slip, so it gets its own message. The extension is
        // lowered first: "Data1.STUFF" gives ".stuff" and matches too. The cast to unsigned char
        // is needed because tolower is undefined for negative values, which bytes of non-ASCII
        // names can be.
        std::string extension = platform::utf8Of(platform::fsPath(folder).extension());
        for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
        if (extension == ".stuff" && std::filesystem::is_regular_file(platform::fsPath(folder), ec))
            throw Error(folder + ": this is an archive; give its folder");
        throw Error(folder + ": no such folder");
    }
    // The code page is set before the first opening, so that the names are read with it from the
    // start.
    archives_.setNameCodePage(*page);
    reopen();
}

// Shared by the constructor, commit and reload. References, pointers and spans taken from
// archives_ earlier must not be used after it. The generation starts at 0 and is raised before the
// archives are read, so the first opening is generation 1 and an Entry left at its default 0 does
// not match it.
void GameFolder::reopen() {
    ++generation_;
    archives_.openFolder(folder_);
    // A change a killed process left half done was finished or undone.
    for (const std::string& note : archives_.recoveryNotes())
        py::module_::import("warnings").attr("warn")(note);
    // Rebuilt from nothing at each opening, so an archive repaired in the meantime drops out of
    // the list and one still damaged is not listed twice. Damage is only recorded here, not
    // thrown: the readable files of such an archive stay usable.
    damaged_.clear();
    for (const auto& archive : archives_.streams()) {
        if (std::string why = archiveDamage(*archive); !why.empty())
            damaged_.push_back(archive->path() + ": " + why);
    }
}

// Makes a snapshot: each Entry copies its texts and holds a reference to the Python folder object,
// so the folder outlives a script's own variable for it while an entry is kept. That is why self
// is passed in; the C++ object alone could not give that reference.
std::vector<Entry> GameFolder::entries(const py::object& self) const {
    std::vector<Entry> out;
    out.reserve(archives_.entries().size());
    for (std::size_t i = 0; i < archives_.entries().size(); ++i) {
        const ArchiveEntry& entry = archives_.entries()[i];
        // The position i and the current generation together are the entry's identity. The path
        // would not do, since two archives can hold the same one.
        out.push_back({entry.path, entry.size, fileNameOf(entry.stream->path()), self,
                       std::uint32_t(i), generation_});
    }
    return out;
}

// The pointer leads into the list of archives_ and is good only until that is closed or opened
// again. A negative index means no match and becomes null, so callers choose their own error:
// entry throws Error, while folder[path] raises KeyError.
const ArchiveEntry* GameFolder::find(const std::string& path) const {
    const std::int32_t index = archives_.findEntryIgnoringCase(path);
    return index < 0 ? nullptr : &archives_.entries()[std::size_t(index)];
}

// An index means something only within the generation it was taken in. With an entry listed at
// index 5 in generation 1, a commit makes the generation 2, and index 5 may then be another file;
// the entry is refused even though the index is still in range.
const ArchiveEntry& GameFolder::listedEntry(const Entry& listed) const {
    if (listed.generation != generation_ || listed.index >= archives_.entries().size())
        throw Error(listed.path +
                    ": the archives changed since this entry was listed; "
                    "take the folder's entries again");
    return archives_.entries()[listed.index];
}

py::bytes GameFolder::readEntry(const Entry& listed) const {
    return read(listedEntry(listed));
}

// The folder goes through Python's repr, so quotes and backslashes in it come out escaped. The
// temporary string behind c_str() lives until the formatting call has returned.
std::string GameFolder::describe() const {
    return formatC("<vestrel.GameFolder %s: %zu archives, %zu entries>",
                   py::repr(py::str(folder_)).cast<std::string>().c_str(),
                   archives_.streams().size(), archives_.entries().size());
}

// The throwing form of find, used where a missing path ends the operation. A folder without
// archives gets its own message, since the likely mistake there is the folder and not the path.
const ArchiveEntry& GameFolder::entry(const std::string& path) const {
    const ArchiveEntry* found = find(path);
    if (!found && archives_.streams().empty())
        throw Error(path + ": no such file: " + folder_ + " holds no .stuff archives");
    if (!found)
        throw Error(path + ": no such file in the archives");
    return *found;
}

py::bytes GameFolder::read(const std::string& path) const {
    return read(entry(path));
}

// All reads end here, whether by path, by listed entry or by folder[path]. An entry cut short is
// an error and not a shorter result: with 600 of 1000 bytes present, the message names both
// numbers and no bytes are returned.
py::bytes GameFolder::read(const ArchiveEntry& found) const {
    bool complete = true;
    ByteSpan bytes = ArchiveSet::entryBytes(found, &complete);
    if (!complete) {
        throw Error(found.path + ": data cut short, the archive holds " +
                    std::to_string(bytes.size()) + " of its " + std::to_string(found.size) +
                    " bytes");
    }
    // py::bytes copies the data. The script may keep the result after a commit has closed the
    // archives, when a view of them would no longer be valid.
    return py::bytes(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Groups the edits by archive and makes them in one call. The caller's vector has to live until
// this returns, because the edits copied below still point into the bytes it owns. An empty list
// returns before anything is closed, so entries listed earlier stay valid.
void GameFolder::commit(const std::vector<PendingEdit>& edits, bool backup) {
    if (edits.empty())
        return;
    std::vector<ArchiveChanges> changes;
    for (const PendingEdit& pending : edits) {
        // Edits for Data1, Data2 and Data1 again give two groups, the first with two edits in the
        // order they were prepared. Archives are matched by exact path text, which works because
        // the prepare methods take that text from the open stream and not from the script.
        auto it = std::find_if(changes.begin(), changes.end(), [&](const ArchiveChanges& c) {
            return c.archivePath == pending.archive;
        });
        if (it == changes.end())
            it = changes.insert(changes.end(), ArchiveChanges{pending.archive, {}, {}});
        it->edits.push_back(pending.edit);
    }
    // The archives are rewritten and renamed over the old ones: nothing may
    // stay mapped (the paths above are copies), and the entries are read
    // again afterwards either way.
    archives_.close();
    // The status is held back until the folder is open again. Throwing at once would leave the
    // object with closed archives after a failed change; this way the script can catch the error
    // and go on using the folder.
    Status status = editArchives(changes, backup);
    reopen();
    check(status);
}

namespace {

// The bytes an edit puts in, kept with it.
std::shared_ptr<const std::vector<std::uint8_t>> keep(ByteSpan bytes, ArchiveEdit& edit) {
    // The copy is needed because the script's buffer is held only while the prepare method runs,
    // while the edit may wait until the end of a changes() block. The span points into the
    // vector's own storage, which stays put when the shared pointer is copied or moved.
    auto owned = std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end());
    edit.bytes = ByteSpan(*owned);
    return owned;
}

}  // namespace

namespace {

// The kinds a reader of the game insists on: a file of one of them in place
// of another is a mistake, not a choice.
bool strictKind(ContentType type) {
    // A mismatch matters if either side is one of these, so this is asked of both the entry and
    // the data. Two differing kinds outside this list may replace each other.
    return type == ContentType::kDdsTexture || type == ContentType::kImage ||
           type == ContentType::kTriModel || type == ContentType::kGltfBinary;
}

}  // namespace

// An image given for a texture goes in converted like it, as vestrel-cli
// replace does; other bytes of a kind the entry is not are refused. raw
// stores the bytes as given.
PendingEdit GameFolder::prepareReplace(const std::string& path, const py::handle& data, bool raw,
                                       bool resize) const {
    // Only prepares: nothing on disk changes here, so any error leaves the folder untouched. The
    // view has to stay in scope to the end, since the kind check, the conversion and the copy all
    // read through its span.
    BytesView bytes(data);
    const ArchiveEntry& found = entry(path);
    ArchiveEdit change = entryEdit(path, ArchiveEdit::Kind::kReplace);
    // What is expected comes from the entry's name, what is given from the data itself. The
    // entry's present contents are not asked, so one that already holds the wrong kind can still
    // be put right.
    const FileKind expected = fileKindOfName(found.path), given = fileKindOf(bytes.span());
    // Builds the error without throwing it, so that both places that refuse the data give the same
    // text.
    const auto mismatch = [&] {
        return Error("the data is " + given.description + ", but " + found.path + " is " +
                     expected.description + "; nothing changed (raw=True stores it as it is)");
    };
    // A TGA image has no mark of its own: bytes of no known kind are tried as one.
    if (!raw && expected.type == ContentType::kDdsTexture &&
        (given.type == ContentType::kImage || given.type == ContentType::kOther)) {
        // The existing texture is the pattern for the new one, so it has to be readable as a
        // texture; if it is not, raw is the way to replace it. Whether it is a normal map is
        // judged from its name.
        TextureTarget target;
        if (Status s = textureTargetLike(ArchiveSet::entryBytes(found), target); !s)
            throw Error(found.path + ": " + s.message() + " (raw=True stores the data as it is)");
        target.normalMap = isNormalMapName(found.path);
        ConvertedTexture texture;
        Status converted = convertImage(bytes.span(), target, resize, BlockQuality::kFast, texture);
        // Bytes of no known kind were only a guess at TGA, so a failed conversion is reported as
        // the wrong kind of data. For a recognised image the converter's own reason is more use,
        // and check adds the resize hint where that would help.
        if (!converted && given.type == ContentType::kOther)
            throw mismatch();
        check(converted);
        // The converted bytes are moved, not copied, and the span is taken only afterwards, from
        // their final place. Returning owned with the edit keeps that span valid.
        auto owned = std::make_shared<const std::vector<std::uint8_t>>(std::move(texture.dds));
        change.bytes = ByteSpan(*owned);
        return {found.stream->path(), change, owned};
    }
    // A DDS file for a .dds entry has equal kinds and passes; a glTF binary for a TriModel entry
    // differs and is refused. Data whose kind is kUnknown passes even here, as there is nothing
    // definite to hold against it.
    if (!raw && expected.type != given.type && given.type != ContentType::kUnknown &&
        (strictKind(expected.type) || strictKind(given.type)))
        throw mismatch();
    auto owned = keep(bytes.span(), change);
    return {found.stream->path(), change, owned};
}

// An image given for a texture goes in converted like it, as vestrel-cli
// replace does; other bytes of a kind the entry is not are refused. raw
// stores the bytes as given.
void GameFolder::replace(const std::string& path, const py::handle& data, bool backup, bool raw,
                         bool resize) {
    // The temporary list lives until commit returns, and with it the bytes the edit points to.
    commit({prepareReplace(path, data, raw, resize)}, backup);
}

// Closes first, so that no old mapping is left when the files are opened again. Entries listed
// before are refused afterwards, even if no file changed.
void GameFolder::reload() {
    archives_.close();
    reopen();
}

// A removal puts nothing in, so its bytes are null. A missing path is already thrown by entryEdit,
// before the second lookup.
PendingEdit GameFolder::prepareRemove(const std::string& path) const {
    ArchiveEdit change = entryEdit(path, ArchiveEdit::Kind::kRemove);
    return {entry(path).stream->path(), change, nullptr};
}

void GameFolder::remove(const std::string& path, bool backup) {
    commit({prepareRemove(path)}, backup);
}

// Starts an edit of the first entry with this path and warns of copies that will stay. After a
// removal, such a copy is what the folder shows under the path, which a script might not expect.
ArchiveEdit GameFolder::entryEdit(const std::string& path, ArchiveEdit::Kind kind) const {
    const ArchiveEntry& found = entry(path);
    for (const ArchiveEntry& other : archives_.entries()) {
        // Comparing addresses picks out the entries after the found one in the list. A second
        // record in the same archive brings no warning: with the path in Data1 twice and in Data3
        // once, only Data3 is named.
        if (&other > &found && other.path == found.path && other.stream != found.stream)
            warn(found.path + " is also in " + other.stream->path() +
                 ", which is left alone: the first, in " + found.stream->path() +
                 ", is the one the game folder shows");
    }
    return editOfEntry(found, kind);
}

void GameFolder::add(const std::string& archive, const std::string& path, const py::handle& data,
                     bool backup, const std::string& separator) {
    commit({prepareAdd(archive, path, data, separator)}, backup);
}

// Checks the separator, archive and name in turn before it looks at the data. The checks here do
// not change the folder; commit does that later.
PendingEdit GameFolder::prepareAdd(const std::string& archive, const std::string& path,
                                   const py::handle& data, const std::string& separator) const {
    if (separator != "\\" && separator != "/")
        throw py::value_error("separator must be '\\\\' or '/', not " + separator);
    namespace fs = std::filesystem;
    std::string target;
    std::error_code ec;
    // The archive is matched by asking the file system whether both paths are the same file, so
    // another spelling of it is accepted. The error code makes a name that does not exist simply
    // fail to match. What is kept is the stream's own path, the text commit groups by.
    const fs::path wanted = platform::fsPath(folder_) / platform::fsPath(archive);
    for (const auto& stream : archives_.streams()) {
        if (fs::equivalent(platform::fsPath(stream->path()), wanted, ec))
            target = stream->path();
    }
    if (target.empty())
        throw Error(archive + ": not an archive of " + folder_);

    std::string text = path;
    // Either separator is accepted in the given path, even mixed: "maps/a\b.txt" with "\" is
    // stored as "maps\a\b.txt". Taking the first character is enough, as the check above leaves
    // only one-character separators.
    for (char& c : text) {
        if (c == '/' || c == '\\')
            c = separator[0];
    }
    // A character the code page lacks stops the addition here, instead of a changed name ending up
    // in the archive.
    std::optional<std::string> name = encodeName(text, archives_.nameCodePage());
    if (!name) {
        throw Error(text + ": the name cannot be written in " +
                    std::string(codePageName(archives_.nameCodePage())) +
                    " (names=\"utf-8\" stores UTF-8 names)");
    }
    // The normalised form serves only the lookup and the warning; the edit gets the encoded name,
    // with its letter case as given. The warning covers a first holder in another archive. One in
    // the target archive itself passes through here without a word.
    const std::string shown = normaliseArchivePath(text);
    std::int32_t existing = archives_.findEntryIgnoringCase(shown);
    if (existing >= 0 && archives_.entries()[std::size_t(existing)].stream->path() != target)
        warn(shown + " is also in " + archives_.entries()[std::size_t(existing)].stream->path() +
             "; the game folder shows the first in list order");

    BytesView bytes(data);
    // The code page travels with the encoded name, so that the bytes in name can still be read as
    // text later on.
    ArchiveEdit change;
    change.kind = ArchiveEdit::Kind::kAdd;
    change.name = *name;
    change.names = archives_.nameCodePage();
    auto owned = keep(bytes.span(), change);
    return {target, change, owned};
}

// Opens the originals in a set of their own and compares it with the open archives, which are left
// as they are. One damaged archive on either side fails the whole comparison, with the reasons
// joined by "; ", since a partial list could pass for a complete one.
std::vector<Change> GameFolder::diffOriginal() const {
    ArchiveSet originals;
    std::vector<ArchivePairing> pairs = openOriginals(archives_, originals);
    const ArchiveComparison result = compareArchives(originals, archives_, pairs);
    if (!result.damaged.empty()) {
        std::string reasons;
        for (const std::string& damaged : result.damaged)
            reasons += (reasons.empty() ? "" : "; ") + damaged;
        throw Error(reasons);
    }
    std::vector<Change> out;
    for (const EntryChange& c : result.changes) {
        // The sizes and the difference start out empty and are filled only where they have a
        // meaning: an added file has just a new size, a removed one just an old size. A file that
        // went from 100 to 120 bytes has both, and the offset of the first differing byte.
        Change change{changeKindName(c.kind), c.path, c.archive, c.copy, {}, {}, {}};
        if (c.kind != ChangeKind::kAdded)
            change.oldSize = c.oldSize;
        if (c.kind != ChangeKind::kRemoved)
            change.newSize = c.newSize;
        if (c.kind == ChangeKind::kChanged)
            change.firstDifference = c.firstDifference;
        out.push_back(std::move(change));
    }
    return out;
}

namespace {

// `with folder.changes() as c:` collects changes and makes them when the
// block ends without an exception, each archive rewritten once, all or
// none; an exception leaves the folder as it was.
class Changes {
public:
    // Holds the Python object and not a C++ reference, so the folder stays alive for as long as
    // changes wait for it.
    Changes(py::object folder, bool backup) : folder_(std::move(folder)), backup_(backup) {}

    // The check in pending() runs before the preparation, since C++17 evaluates the object of a
    // call before its arguments. An edit that fails to prepare is not added; the exception then
    // leaves the block, unless the script catches it, and drops the earlier ones too.
    void replace(const std::string& path, const py::handle& data, bool raw, bool resize) {
        pending().push_back(folder().prepareReplace(path, data, raw, resize));
    }
    void add(const std::string& archive, const std::string& path, const py::handle& data,
             const std::string& separator) {
        pending().push_back(folder().prepareAdd(archive, path, data, separator));
    }
    void remove(const std::string& path) { pending().push_back(folder().prepareRemove(path)); }
    std::size_t size() const { return edits_.size(); }

    // Marked done before the commit, so a failed one cannot be run again with the same edits.
    // Moving the list out leaves the object empty, so its length is 0 afterwards, and the bytes
    // are freed on return, whether the edits were made or dropped.
    void finish(bool commit) {
        if (done_)
            return;
        done_ = true;
        const std::vector<PendingEdit> edits = std::move(edits_);
        if (commit)
            folder().commit(edits, backup_);
    }

private:
    // Casts on each use and keeps no pointer; folder_ guarantees that the object is still there.
    GameFolder& folder() { return folder_.cast<GameFolder&>(); }
    std::vector<PendingEdit>& pending() {
        if (done_)
            throw Error("these changes were made (or dropped) already; start new ones");
        return edits_;
    }

    py::object folder_;
    bool backup_;
    bool done_ = false;
    std::vector<PendingEdit> edits_;
};

}  // namespace

// Entry, Changes and Change are registered before GameFolder, whose methods return them, so that
// pybind11 can show their Python names in the signatures it generates.
void defineGameFolder(py::module_& m) {
    // Without an init, scripts cannot construct an Entry; they get one from a folder, which fills
    // in the hidden index and generation that reading relies on.
    py::class_<Entry>(m, "Entry", "One file of the archives, as the tree shows it.")
        .def_readonly("path", &Entry::path,
                      "The path: decoded to text, lower case, '/' between folders.")
        .def_readonly("size", &Entry::size, "The size in bytes, as the archive's directory says.")
        .def_readonly("archive", &Entry::archive,
                      "The file name of the archive holding it, such as 'Data1.stuff'.")
        .def(
            "read", [](const Entry& e) { return e.folder.cast<const GameFolder&>().readEntry(e); },
            "read() -> bytes\n\nThe bytes of this entry, from its own archive (a path two "
            "archives hold reads each copy through its entry). Raises Error once the archives "
            "changed since the entry was listed.")
        .def_property_readonly(
            "kind",
            [](const Entry& e) {
                // What the archive holds of it, whole or not, as the viewer reads it.
                const ArchiveEntry& listed = e.folder.cast<const GameFolder&>().listedEntry(e);
                // Works from the contents as well as the name, so it reads the archive at each
                // access and raises Error for an entry that has gone stale. Unlike read, it
                // accepts an entry that was cut short.
                switch (contentKindOf(e.path, ArchiveSet::entryBytes(listed))) {
                    case ContentKind::Image:
                        return "texture";
                    case ContentKind::Text:
                        return "text";
                    case ContentKind::Model:
                        return "model";
                    case ContentKind::Sound:
                        return "sound";
                    case ContentKind::Binary:
                        break;
                }
                return "binary";
            },
            "'model', 'texture', 'sound', 'text' or 'binary': what the viewer shows it as.")
        .def("__repr__", [](const Entry& e) {
            return formatC("Entry(path=%s, size=%u, archive=%s)",
                           py::repr(py::str(e.path)).cast<std::string>().c_str(), e.size,
                           py::repr(py::str(e.archive)).cast<std::string>().c_str());
        });

    py::class_<Changes>(m, "Changes",
                        "Changes of a game folder made at once: see GameFolder.changes().")
        .def("replace", &Changes::replace, py::arg("path"), py::arg("data"), py::arg("raw") = false,
             py::arg("resize") = false,
             "replace(path, data, raw=False, resize=False)\n\nAs GameFolder.replace, made with "
             "the others; checked and converted now.")
        .def("add", &Changes::add, py::arg("archive"), py::arg("path"), py::arg("data"),
             py::arg("separator") = "\\",
             "add(archive, path, data, separator='\\\\')\n\nAs GameFolder.add, made with the "
             "others.")
        .def("remove", &Changes::remove, py::arg("path"),
             "remove(path)\n\nAs GameFolder.remove, made with the others.")
        .def("__len__", &Changes::size, "How many changes are waiting.")
        .def("__enter__", [](const py::object& self) { return self; })
        .def("__exit__",
             [](Changes& c, const py::handle& type, const py::handle&, const py::handle&) {
                 // Python passes None as the exception type when the block ended normally, and
                 // only then are the changes made. Returning false lets an exception from the
                 // block carry on to the script.
                 c.finish(type.is_none());
                 return false;
             });

    py::class_<Change>(m, "Change", "One difference between an archive and its original.")
        .def_readonly("kind", &Change::kind, "'added', 'removed' or 'changed'.")
        .def_readonly("path", &Change::path, "The file's path, as Entry.path.")
        .def_readonly("archive", &Change::archive, "The archive's file name.")
        .def_readonly("copy", &Change::copy,
                      "0 for the archive's first record of the path, 1 for its second...")
        .def_readonly("old_size", &Change::oldSize, "Size in the original; None when added.")
        .def_readonly("new_size", &Change::newSize, "Size now; None when removed.")
        .def_readonly("first_difference", &Change::firstDifference,
                      "The first byte that differs; None unless changed.")
        .def("__repr__", [](const Change& c) {
            // The kind is one of three fixed words and is printed bare, while path and archive go
            // through repr for quoting.
            return formatC("Change(kind=%s, path=%s, archive=%s)", c.kind.c_str(),
                           py::repr(py::str(c.path)).cast<std::string>().c_str(),
                           py::repr(py::str(c.archive)).cast<std::string>().c_str());
        });

    py::class_<GameFolder>(m, "GameFolder",
                           R"(The .stuff archives of a game folder, as one list of files.

Archives are the folder's files ending in .stuff (any letter case), in file
name order; a path held by several archives is the first one's. Paths are
matched ignoring letter case, with '/' or '\' between folders.

replace, add and remove rewrite the one archive concerned beside itself and
rename it over the old one only when whole, so a failure leaves it as it was.
The first change of an archive keeps the original as ARCHIVE.orig, unless
backup=False; later changes never overwrite it, and an .orig that is not a
readable archive refuses the change. After a change the entries are read
again.)")
        .def(py::init([](const py::handle& path, const std::string& names) {
                 // pybind11 takes ownership of the new object. The path is converted first, so
                 // str, bytes and os.PathLike all reach the constructor as the same kind of text.
                 return new GameFolder(pathArgument(path), names);
             }),
             py::arg("path"), py::arg("names") = "windows-1250",
             R"(GameFolder(path, names="windows-1250")

Opens the archives of the folder path (str, bytes or os.PathLike).

names is the code page the archives' file names are stored in: the game's
own "windows-1250", or another the command line's --names takes ("utf-8",
"windows-1252", ...). Raises Error for a path that is no folder or an
unknown code page. A damaged archive is listed in damaged, its readable
files still in entries.)")
        .def_property_readonly("path", &GameFolder::folder, "The folder, as given.")
        .def_property_readonly(
            "entries",
            [](const py::object& self) { return self.cast<const GameFolder&>().entries(self); },
            "Every file of the archives, in list order: a list of Entry.")
        .def(
            "__getitem__",
            [](const GameFolder& g, const std::string& path) {
                // Uses find and not entry, because Python code expects a KeyError from a failed
                // subscript. An entry that exists but is cut short still raises vestrel.Error,
                // from read.
                const ArchiveEntry* found = g.find(path);
                if (!found)
                    throw py::key_error(path);
                return g.read(*found);
            },
            py::arg("path"), "folder[path] -> bytes: as read(path); KeyError when there is none.")
        .def("__contains__", &GameFolder::contains, py::arg("path"),
             "path in folder: whether the archives hold path (any case, either separator).")
        .def("__len__", &GameFolder::size, "len(folder): how many entries the archives hold.")
        .def(
            "__iter__",
            [](const py::object& self) {
                // Iterates over a list made at the start. A change inside the loop does not
                // disturb the iteration, but the remaining entries are then stale, and reading one
                // raises Error; collecting the changes with changes() avoids that.
                return py::iter(py::cast(self.cast<const GameFolder&>().entries(self)));
            },
            "for entry in folder: each Entry, in list order.")
        .def("__repr__", &GameFolder::describe)
        .def_property_readonly("damaged", &GameFolder::damaged,
                               "One 'ARCHIVE: reason' per archive that cannot be read whole.")
        .def("read", py::overload_cast<const std::string&>(&GameFolder::read, py::const_),
             py::arg("path"),
             "read(path) -> bytes\n\nThe bytes of the archived file path. Raises Error when there "
             "is none, or when a "
             "damaged archive holds only part of it.")
        .def("replace", &GameFolder::replace, py::arg("path"), py::arg("data"),
             py::arg("backup") = true, py::arg("raw") = false, py::arg("resize") = false,
             "replace(path, data, backup=True, raw=False, resize=False)\n\nReplaces the contents "
             "of the archived file path with data (bytes-like); it keeps its stored name and "
             "place. When several archives hold the path, the first is changed (a warning names "
             "the others). An image (PNG, JPEG, TGA, BMP) given for a .dds texture is converted "
             "like it, as vestrel-cli replace does (resize filters one of another size to the "
             "texture's); data of another kind than the entry's (a texture for a model, text for "
             "a texture) raises Error. raw=True stores data as given.")
        .def(
            "changes", [](const py::object& self, bool backup) { return Changes(self, backup); },
            py::arg("backup") = true,
            "changes(backup=True) -> Changes\n\nMany changes made at once: `with "
            "folder.changes() as c: c.replace(...); c.add(...); c.remove(...)` rewrites each "
            "archive once when the block ends, all of them or none (an interrupted change is "
            "finished or undone the next time the folder is opened); an exception in the block "
            "changes nothing. Paths are looked up in the folder as it was when the block "
            "began.")
        .def("reload", &GameFolder::reload,
             "reload()\n\nReads the archives again: after another program changed them.")
        .def("add", &GameFolder::add, py::arg("archive"), py::arg("path"), py::arg("data"),
             py::arg("backup") = true, py::arg("separator") = "\\",
             "add(archive, path, data, backup=True, separator='\\\\')\n\nAdds data as the file "
             "path to archive, the file name of one of the folder's "
             "archives, after its last file. The name is stored with its letter case as given "
             "and separator ('\\\\', the game's own, or '/') between folders. Raises Error when "
             "the archive holds the path already (in any letter case).")
        .def("remove", &GameFolder::remove, py::arg("path"), py::arg("backup") = true,
             "remove(path, backup=True)\n\nRemoves the archived file path from the (first) archive "
             "holding it.")
        .def("diff_original", &GameFolder::diffOriginal,
             "diff_original() -> list[Change]\n\nWhat the changes did: every archive that has an "
             "original (ARCHIVE.orig) compared "
             "with it, a list of Change, archive by archive, each sorted by path. Empty when "
             "nothing changed or no archive has an original. Raises Error when an archive or "
             "original cannot be read whole.");
}

}  // namespace vestrel::python
