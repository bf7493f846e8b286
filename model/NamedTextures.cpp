/*
 * Finds a model's textures by file name alone, in one scan over the entries of all archives.
 * Matches are gathered with a flag for lying outside the model's folder, sorted by that flag and
 * then by path, and reduced to their entry indices.
 */
#include "model/NamedTextures.h"

#include <algorithm>
#include <string_view>
#include <tuple>
#include <unordered_set>

namespace vestrel {

namespace {

std::string_view folderOf(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
}

std::string_view nameOf(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

// Entry paths have their ASCII letters small already: one pass over them,
// copying nothing but the few that match.
std::vector<std::int32_t> texturesNamedAfter(const ArchiveSet& archives,
                                             const std::string& modelPath) {
    const std::string model = normaliseArchivePath(modelPath);
    std::string_view name = nameOf(model);
    // The underscore keeps hull.tri from matching hullside_d.dds. A name without a dot is used
    // whole, since rfind then gives npos.
    const std::string stem = std::string(name.substr(0, name.rfind('.'))) + "_";
    const std::string_view folder = folderOf(model);
    struct Found {
        bool elsewhere;
        std::string_view path;
        std::int32_t entry;
    };
    std::vector<Found> found;
    std::unordered_set<std::string_view>
        seen;  // a later copy of a path: the window opens the first
    const auto& entries = archives.entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string_view path = entries[i].path;
        // The insert comes last, so only matching paths enter the set, and the lowest entry index
        // wins for a repeated path.
        if (!path.ends_with(".dds") || !nameOf(path).starts_with(stem) || !seen.insert(path).second)
            continue;
        found.push_back({folderOf(path) != folder, path, std::int32_t(i)});
    }
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        // false sorts before true, which puts the model's own folder first; a subfolder of it
        // counts as elsewhere.
        return std::tie(a.elsewhere, a.path) < std::tie(b.elsewhere, b.path);
    });
    std::vector<std::int32_t> indices;
    for (const Found& f : found) indices.push_back(f.entry);
    return indices;
}

}  // namespace vestrel
