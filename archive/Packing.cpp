/*
 * Turns a folder on disk into an ordered list of files to store, without writing an archive.
 * planPack walks the folder, whyLeftOut decides which files stay out, and storedName with
 * encodeName makes each stored name. The files kept are then checked for clashing names, and a
 * temporary ArchiveTree built from them gives their order. Items are added only after every check
 * has passed, so a failed plan has no items, though it may already list skipped files.
 */
#include "archive/Packing.h"

#include <filesystem>
#include <optional>
#include <unordered_map>

#include "archive/ArchiveSet.h"
#include "archive/ArchiveTree.h"
#include "archive/Extraction.h"
#include "util/Platform.h"

namespace vestrel {

namespace fs = std::filesystem;

namespace {

struct Found {
    std::string name;  // the bytes stored
    std::string text;  // the name as UTF-8
    fs::path source;
    std::uint64_t size;
};

// Compares whole components, not characters: /data/mod2 is not inside /data/mod, though the text
// begins the same. Both paths must be canonical, or a ".." would be compared as a plain name.
bool inside(const fs::path& path, const fs::path& root) {
    auto r = root.begin(), p = path.begin();
    for (; r != root.end(); ++r, ++p) {
        if (p == path.end() || *p != *r)
            return false;
    }
    return true;
}

// Joins by component, so the disk's own separator never reaches the name: maps/a.txt with '\\'
// becomes maps\a.txt.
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
    // symlink_status looks at the link itself; plain status would follow it and hide that it is
    // one.
    fs::file_status own = entry.symlink_status(ec);
    fs::path real = entry.path();
    if (fs::is_symlink(own)) {
        real = fs::canonical(entry.path(), ec);
        if (ec || !inside(real, root))
            return "a symbolic link to outside the folder";
        if (!fs::is_regular_file(fs::status(real, ec)))
            return "a symbolic link to something that is not a file";
    } else if (!fs::is_regular_file(own)) {
        return "not a regular file";
    }
    // An archive left in the folder by an earlier run would otherwise be packed into its
    // successor. output is empty when no such file exists yet.
    if (!output.empty() && fs::equivalent(real, output, ec))
        return "the output archive itself";
    size = fs::file_size(real, ec);
    if (ec)
        return ec.message();
    return {};
}

}  // namespace

Status planPack(const std::string& folder, const std::string& output, char separator,
                CodePage names, PackPlan& plan) {
    plan = {};
    std::error_code ec;
    // Canonical, because whyLeftOut compares resolved link targets with it.
    const fs::path root = fs::canonical(platform::fsPath(folder), ec);
    if (ec || !fs::is_directory(root, ec))
        return Status::failure(folder + ": no such folder");
    const fs::path outPath = platform::fsPath(output);
    const fs::path out = fs::exists(outPath, ec) ? fs::canonical(outPath, ec) : fs::path();

    std::vector<Found> found;
    fs::recursive_directory_iterator it(root, fs::directory_options::none, ec), end;
    if (ec)
        return Status::failure(folder + ": " + ec.message());
    for (; it != end; it.increment(ec)) {
        if (ec)
            return Status::failure(folder + ": " + ec.message());
        // A linked folder goes on to whyLeftOut, which refuses it, so it shows up among the
        // skipped.
        if (it->is_directory(ec) && !it->is_symlink(ec))
            continue;  // walked into; a linked folder is not
        const fs::path relative = it->path().lexically_relative(root);
        std::uint64_t size = 0;
        if (std::string why = whyLeftOut(*it, root, out, size); !why.empty()) {
            plan.skipped.push_back(platform::utf8Of(relative) + ": " + why);
            continue;
        }
        const std::string text = storedName(relative, separator);
        // Unlike a file left out, a name that cannot be encoded ends the whole plan.
        std::optional<std::string> encoded = encodeName(text, names);
        if (!encoded) {
            return Status::failure(platform::utf8Of(relative) + ": the name cannot be written in " +
                                   std::string(codePageName(names)) +
                                   " (--names utf-8 stores UTF-8 names)");
        }
        if (Status s = checkArchiveName(*encoded); !s)
            return s;
        // 4294967295 bytes still passes; the casts to 32 bits below rely on this limit.
        if (size > 0xFFFFFFFFu)
            return Status::failure(platform::utf8Of(relative) +
                                   ": 4 GiB or larger, the format's limit");
        found.push_back({std::move(*encoded), text, it->path(), size});
    }

    // The order of the archive tree, from a list of what the reader would
    // make of these names.
    std::vector<ArchiveEntry> entries(found.size());
    // Maps each normalised path to the first file that had it, so that the message can name both
    // files.
    std::unordered_map<std::string, std::size_t> seen;
    for (std::size_t i = 0; i < found.size(); ++i) {
        entries[i].path = normaliseArchivePath(found[i].text);
        entries[i].size = std::uint32_t(found[i].size);
        auto [at, added] = seen.emplace(entries[i].path, i);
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
    gatherEntries(tree, tree.firstChild(kTreeRoot), order);

    plan.items.reserve(order.size());
    // The entries were built in step with found, so the tree's entry indices serve as indices into
    // found.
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
