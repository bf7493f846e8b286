/*
 * Turns a folder into the list of items for a new archive, without writing the archive. planPack
 * walks the folder and hands each entry it does not descend into to take, which records the file,
 * notes why it is left out, or fails the whole plan. The files found are then checked for names
 * that would clash and put in the order of the archive tree. The plan holds paths and sizes but no
 * contents, so the files must stay as they are until the archive is written.
 */
#include "change/Packing.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <unordered_map>

#include "archive/ArchiveSet.h"
#include "archive/ArchiveTree.h"
#include "archive/Extraction.h"
#include "change/ArchiveEdit.h"
#include "util/Platform.h"
#include "util/ReplacingFile.h"

namespace vestrel {

namespace fs = std::filesystem;

namespace {

// name is what goes into the archive; text serves the messages, the clash check and the ordering.
// source is the path as walked, so for a link it is the link itself.
struct Found {
    std::string name;  // the bytes stored
    std::string text;  // the name as UTF-8
    fs::path source;
    std::uint64_t size;
};

// Compares whole components, so /a/bc is not inside /a/b although the text begins alike. The root
// counts as inside itself. Both paths should be canonical, as links and dot components are not
// resolved here.
bool inside(const fs::path& path, const fs::path& root) {
    auto r = root.begin(), p = path.begin();
    for (; r != root.end(); ++r, ++p) {
        if (p == path.end() || *p != *r)
            return false;
    }
    return true;
}

std::string storedName(const fs::path& relative, char separator) {
    std::string name;
    for (const fs::path& component : relative) {
        if (!name.empty())
            name += separator;
        name += platform::utf8Of(component);
    }
    return name;
}

// A regular file to take, or the reason it is left out.
std::string whyLeftOut(const fs::directory_entry& entry, const fs::path& root,
                       const fs::path& output, std::uint64_t& size) {
    std::error_code ec;
    if (isTemporaryName(platform::utf8Of(entry.path().filename())))
        return "a temporary file of an unfinished change";
    fs::file_status own = entry.symlink_status(ec);
    fs::path real = entry.path();
    // A link is judged by the file it finally leads to: it is taken only if that is a regular file
    // within the folder.
    if (fs::is_symlink(own)) {
        real = fs::canonical(entry.path(), ec);
        if (ec || !inside(real, root))
            return "a symbolic link to outside the folder";
        if (!fs::is_regular_file(fs::status(real, ec)))
            return "a symbolic link to something that is not a file";
    } else if (!fs::is_regular_file(own)) {
        return "not a regular file";
    }
    // Compares the files and not their names, so the output is also recognised through a link.
    // output is empty when no such file exists yet.
    if (!output.empty() && fs::equivalent(real, output, ec))
        return "the output archive itself";
    size = fs::file_size(real, ec);
    if (ec)
        return ec.message();
    return {};
}

// Adds the file of entry to found, or names it in skipped when it is left out.
Status take(const fs::directory_entry& entry, const fs::path& root, const fs::path& output,
            char separator, CodePage names, std::vector<Found>& found,
            std::vector<std::string>& skipped) {
    // Taken from the entry and not from a link's target, so a linked file is stored under the
    // link's own name.
    const fs::path relative = entry.path().lexically_relative(root);
    std::uint64_t size = 0;
    if (std::string why = whyLeftOut(entry, root, output, size); !why.empty()) {
        skipped.push_back(platform::utf8Of(relative) + ": " + why);
        return {};
    }
    // Opened only to learn now whether it can be read, before any archive is begun. An unreadable
    // file fails the plan instead of joining the skipped ones, so it cannot go missing unnoticed.
    const int fd = platform::openForReading(platform::utf8Of(entry.path()));
    if (fd < 0)
        return Status::failure(platform::utf8Of(entry.path()) + ": cannot be read (" +
                               std::strerror(errno) + "); nothing packed");
    platform::closeFile(fd);
    const std::string text = storedName(relative, separator);
    std::optional<std::string> encoded = encodeName(text, names);
    if (!encoded) {
        return Status::failure(platform::utf8Of(relative) + ": the name cannot be written in " +
                                   std::string(codePageName(names)),
                               Remedy::kUtf8Names);
    }
    // Checked after encoding, because the length limit counts stored bytes and a character may
    // take a different number of them in UTF-8.
    if (Status s = checkArchiveName(*encoded); !s)
        return s;
    // 4294967295 bytes still pass, one more does not. The casts to 32 bits in planPack rely on
    // this.
    if (size > 0xFFFFFFFFu)
        return Status::failure(platform::utf8Of(relative) +
                               ": 4 GiB or larger, the format's limit");
    found.push_back({std::move(*encoded), text, entry.path(), size});
    return {};
}

bool endsWithStuff(const std::string& path) {
    const std::string tail = path.size() >= 6 ? path.substr(path.size() - 6) : path;
    return normaliseArchivePath(tail) == ".stuff";
}

}  // namespace

Status planPack(const std::string& folder, const std::string& output, char separator,
                CodePage names, PackPlan& plan) {
    plan = {};
    std::error_code ec;
    const fs::path root = fs::canonical(platform::fsPath(folder), ec);
    if (ec || !fs::is_directory(root, ec))
        return Status::failure(folder + ": no such folder");
    const fs::path outPath = platform::fsPath(output);
    fs::path out;
    // Looks at the link itself, so a dangling link counts as existing and is refused below as not
    // being a regular file.
    if (fs::exists(fs::symlink_status(outPath, ec))) {
        if (!fs::is_regular_file(fs::status(outPath, ec)))
            return Status::failure(output + ": not a regular file; not replaced");
        out = fs::canonical(outPath, ec);
        // Only an archive from an earlier pack may lie in the folder: any other
        // file there is an input that would be lost.
        if (inside(out, root) && (!endsWithStuff(output) || !whyNotAWholeArchive(output).empty()))
            return Status::failure(output + ": a file of " + folder +
                                   " that is not an earlier packed archive; it would be "
                                   "packed and overwritten. Write OUT elsewhere");
    }

    std::vector<Found> found;
    fs::recursive_directory_iterator it(root, fs::directory_options::none, ec), end;
    if (ec)
        return Status::failure(folder + ": cannot be read (" + ec.message() + "); nothing packed");
    for (; it != end;) {
        // Copied before the step, since after a failed increment the iterator no longer tells
        // where it was.
        const fs::path at = it->path();
        // A linked folder is not descended into; it goes to take, which lists it as skipped.
        const bool walkedInto = it->is_directory(ec) && !it->is_symlink(ec);  // not a linked one
        if (!walkedInto) {
            if (Status s = take(*it, root, out, separator, names, found, plan.skipped); !s)
                return s;
        }
        it.increment(ec);
        // A failed increment turns the iterator into the end, so without this check a partly read
        // folder would pass for a complete one.
        if (ec) {
            // The folder it could not walk into, or the one it was reading.
            const fs::path unread = walkedInto ? at : at.parent_path();
            return Status::failure(platform::utf8Of(unread) + ": cannot be read (" + ec.message() +
                                   "); nothing packed");
        }
    }

    // The order of the archive tree, from a list of what the reader would
    // make of these names.
    std::vector<ArchiveEntry> entries(found.size());
    std::unordered_map<std::string, std::size_t> seen;
    for (std::size_t i = 0; i < found.size(); ++i) {
        entries[i].path = normaliseArchivePath(found[i].text);
        entries[i].size = std::uint32_t(found[i].size);
        // Letter case ignored over the whole code page, as the game does.
        auto [at, added] = seen.emplace(foldLetterCase(entries[i].path), i);
        if (!added) {
            return Status::failure("\"" + found[at->second].text + "\" and \"" + found[i].text +
                                   "\" would be the same file in the archive (the game ignores "
                                   "letter case)");
        }
    }
    ArchiveTree tree;
    tree.populate(entries);
    std::vector<std::uint32_t> order;
    order.reserve(found.size());
    // order receives positions in entries, which are also positions in found, as both were filled
    // index by index.
    gatherEntries(tree, tree.firstChild(kTreeRoot), order);

    plan.items.reserve(order.size());
    for (std::uint32_t i : order) {
        ArchiveItem item;
        item.name = std::move(found[i].name);
        item.size = std::uint32_t(found[i].size);
        item.sourcePath = platform::utf8Of(found[i].source);
        plan.items.push_back(std::move(item));
    }
    return {};
}

}  // namespace vestrel
