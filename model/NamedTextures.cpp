#include "model/NamedTextures.h"

#include <algorithm>
#include <tuple>

namespace vestrel {

namespace {

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return text;
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::vector<std::int32_t> texturesNamedAfter(const ArchiveSet& archives,
                                             const std::string& modelPath) {
    const std::string model = lower(modelPath);
    std::string stem = nameOf(model);
    stem = stem.substr(0, stem.rfind('.')) + "_";
    const std::string folder = folderOf(model);
    struct Found {
        bool elsewhere;
        std::string path;
        std::int32_t entry;
    };
    std::vector<Found> found;
    const auto& entries = archives.entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string path = lower(entries[i].path);
        if (!path.ends_with(".dds") || !nameOf(path).starts_with(stem))
            continue;
        if (archives.findEntry(entries[i].path) != std::int32_t(i))
            continue;  // a later copy of a path: the window opens the first
        found.push_back({folderOf(path) != folder, path, std::int32_t(i)});
    }
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return std::tie(a.elsewhere, a.path) < std::tie(b.elsewhere, b.path);
    });
    std::vector<std::int32_t> indices;
    for (const Found& f : found) indices.push_back(f.entry);
    return indices;
}

}  // namespace vestrel
