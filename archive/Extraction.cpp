/*
 * Plans which archive entries go to disk and writes them below a destination folder.
 * planExtraction turns chosen tree items into entry indices, each with the part of the path to
 * leave out; extractPlan takes them in order, asks before replacing a file when given a check, and
 * hands each to extractEntry, which vets the name, makes the folders and writes the bytes. A
 * failed entry goes into the report and the run continues. The tree must have been built from the
 * same entries as the ArchiveSet, since its items refer to them by index.
 */
#include "archive/Extraction.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <unordered_set>

#include "util/Platform.h"

namespace vestrel {

namespace {

std::string osReason(int error) {
    return std::generic_category().message(error);
}

// The name under the destination, always starting with '/'.
std::string relativeName(const ArchiveEntry& entry, const std::string& basePath, bool keepFolders) {
    const std::string& path = entry.path;
    if (!keepFolders)
        return "/" + path.substr(path.rfind('/') + 1);  // npos + 1 == 0
    // basePath serves only as a length and must be a prefix of the path: "a/b/c.txt" with "a/"
    // gives "/b/c.txt". The min keeps substr from throwing when it is longer than the path.
    return "/" + path.substr(std::min(basePath.size(), path.size()));
}

// Why a relative name must not be written, or empty when it may. With its
// leading '/' the name stays below the destination unless a component climbs
// out (".."); empty components ("a//b") only collapse. A name whose last
// component is empty or "." names the destination or a folder, not a file.
// Where the system would alter or misread a component (Windows: a trailing
// dot, "CON", ':'), the file could land elsewhere or over another: refused.
std::string unsafeReason(std::string_view name) {
    for (std::size_t start = 1;;) {
        std::size_t k = name.find('/', start);
        std::string_view component = name.substr(start, k - start);
        // Only a component that is exactly ".." is refused here; "a..b" goes on to the platform's
        // own check.
        if (component == "..")
            return "a \"..\" component would lead out of the destination";
        if (component != "." && !component.empty()) {
            if (const char* reason = platform::unsafeNameReason(std::string(component)))
                return reason;
        }
        if (k == std::string_view::npos) {
            if (component.empty() || component == ".")
                return "it names no file";
            return {};
        }
        start = k + 1;
    }
}

// Creates the folders of the relative name below destination. Existing ones
// are fine; the first other failure is kept to explain a failed open.
std::string createFolders(const std::string& destination, const std::string& name) {
    std::string firstFailure;
    // Index 2 is the earliest place a folder name can end, after "/" and one character.
    // "/a/b/c.txt" makes "/a", then "/a/b", parents first; the last component is left for the
    // file.
    for (std::size_t k = name.find('/', 2); k != std::string::npos; k = name.find('/', k + 1)) {
        std::string folder = destination + name.substr(0, k);
        int error = platform::makeFolder(folder);
        // A failure does not end the loop, since the file may still open; extractEntry uses the
        // text only when the write fails.
        if (error == 0 || error == EEXIST)
            continue;
        if (firstFailure.empty())
            firstFailure = "cannot create folder " + folder + ": " + osReason(error);
    }
    return firstFailure;
}

// Writes the bytes there are, then zeros up to size. The bytes come straight
// from the archive's mapping, so a damaged size never allocates memory.
Status writeEntryFile(const std::string& target, ByteSpan available, std::uint32_t size,
                      std::uint64_t& written) {
    int fd = platform::createFile(target);
    if (fd < 0)
        return Status::failure("cannot create " + target + ": " + osReason(errno));
    static const std::uint8_t kZeros[64 * 1024] = {};
    std::size_t present = std::min<std::size_t>(size, available.size());
    bool ok = platform::writeAll(fd, available.data(), present);
    if (ok)
        written += present;
    // Extending the file gives the zeros without writing them (a damaged size
    // can claim 4 GiB); where that is not possible they are written.
    if (ok && present < size && platform::extendFile(fd, size)) {
        // With size 100 and 60 bytes at hand, 60 are written and the extension brings the count to
        // 100. Setting it outright relies on the caller starting written at 0.
        written = size;
        present = size;
    }
    for (std::uint64_t left = size - present; ok && left > 0;) {
        std::size_t n = std::size_t(std::min<std::uint64_t>(left, sizeof kZeros));
        ok = platform::writeAll(fd, kZeros, n);
        if (ok)
            written += n;
        left -= n;
    }
    // errno is saved before the close, which could overwrite it. The close itself can report a
    // late write error, but an earlier one takes precedence.
    int writeError = ok ? 0 : errno;
    if (platform::closeFile(fd) != 0 && ok) {
        ok = false;
        writeError = errno;
    }
    if (!ok)
        return Status::failure("cannot write " + target + ": " + osReason(writeError));
    return {};
}

}  // namespace

Status extractEntry(const ArchiveEntry& entry, const std::string& destination,
                    const std::string& basePath, bool keepFolders, std::uint64_t* bytesWritten) {
    std::uint64_t written = 0;
    if (bytesWritten != nullptr)
        *bytesWritten = 0;
    if (destination.empty())
        return Status::failure("no destination folder for " + entry.path);
    std::string name = relativeName(entry, basePath, keepFolders);
    // Checked before any folder is made, so a refused entry leaves nothing on disk.
    std::string unsafe = unsafeReason(name);
    if (!unsafe.empty()) {
        return Status::failure("refused to extract \"" + entry.path + "\": " + unsafe);
    }
    std::string folderFailure = keepFolders ? createFolders(destination, name) : std::string();

    std::string target = destination + name;
    ByteSpan available = ArchiveSet::seekEntry(entry);
    Status status = writeEntryFile(target, available, entry.size, written);
    if (bytesWritten != nullptr)
        *bytesWritten = written;
    // A folder that could not be made is the likelier cause, so its message replaces that of the
    // failed open.
    if (!status)
        return folderFailure.empty() ? status : Status::failure(folderFailure);
    // The file has its full size by now, yet this counts as a failure; extractPlan recognises the
    // case by its byte counts.
    if (available.size() < entry.size) {
        return Status::failure(target + ": data cut short, the archive holds " +
                               std::to_string(available.size()) + " of its " +
                               std::to_string(entry.size) + " bytes; the rest is written as zeros");
    }
    return {};
}

// Visits item and its following siblings, so callers wanting a folder's content pass its first
// child. Indices are appended to out depth first, in tree order.
void gatherEntries(const ArchiveTree& tree, TreeItem item, std::vector<std::uint32_t>& out) {
    // An explicit stack of the siblings still to visit: a hostile archive can
    // nest folders deeper than the call stack would allow.
    std::vector<TreeItem> pending;
    for (;;) {
        while (item >= 0 && std::size_t(item) < tree.size()) {
            if (tree.isFolder(item)) {
                // The sibling may be kNoItem; popped later, it fails the loop's range test and the
                // next one is taken.
                pending.push_back(tree.nextSibling(item));
                item = tree.firstChild(item);
            } else {
                out.push_back(tree.node(item).data - 1);
                item = tree.nextSibling(item);
            }
        }
        if (pending.empty())
            return;
        item = pending.back();
        pending.pop_back();
    }
}

std::string basePathOf(const ArchiveTree& tree, TreeItem item) {
    std::vector<std::string_view> names;
    if (item >= 0 && std::size_t(item) < tree.size()) {
        // The item's own name is left out: for folder c in a/b/c this collects b and a, and the
        // reversed loop gives "a/b/". An item directly below the root gives an empty path.
        for (TreeItem p = tree.parent(item); p != kTreeRoot && p != kNoItem; p = tree.parent(p)) {
            names.push_back(tree.name(p));
        }
    }
    std::string base;
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        base += *it;
        base += '/';
    }
    return base;
}

std::vector<ExtractionItem> planExtraction(const ArchiveTree& tree,
                                           std::span<const TreeItem> items) {
    auto valid = [&](TreeItem item) { return item >= 0 && std::size_t(item) < tree.size(); };
    std::vector<bool> chosen(tree.size(), false);
    for (TreeItem item : items)
        if (valid(item))
            chosen[std::size_t(item)] = true;
    // Keeps a file from being planned twice when both it and a folder above it are chosen. The
    // walk starts at the parent, so an item does not exclude itself.
    auto belowChosenFolder = [&](TreeItem item) {
        for (TreeItem p = tree.parent(item); valid(p); p = tree.parent(p))
            if (chosen[std::size_t(p)])
                return true;
        return false;
    };
    std::vector<ExtractionItem> plan;
    std::vector<std::uint32_t> indices;
    for (TreeItem item : items) {
        if (!valid(item) || belowChosenFolder(item))
            continue;
        if (!tree.isFolder(item)) {
            // A file chosen by itself is written under its bare name, without folders.
            plan.push_back({tree.node(item).data - 1, {}, false});
            continue;
        }
        indices.clear();
        gatherEntries(tree, tree.firstChild(item), indices);
        const std::string basePath = basePathOf(tree, item);
        for (std::uint32_t index : indices) plan.push_back({index, basePath, true});
    }
    return plan;
}

std::size_t ExtractionReport::zeroFilled() const {
    return std::size_t(std::count_if(failures.begin(), failures.end(),
                                     [](const ExtractionFailure& f) { return f.zeroFilled; }));
}

ExtractionReport extractPlan(const ArchiveSet& archives, const std::vector<ExtractionItem>& plan,
                             const std::string& destination, const ExtractionProgress& progress,
                             const std::atomic<bool>* cancel, const OverwriteCheck& overwrite) {
    const std::vector<ArchiveEntry>& entries = archives.entries();
    ExtractionReport report;
    report.files = plan.size();
    std::unordered_set<std::string> writtenHere;  // kept only while asking
    for (std::size_t i = 0; i < plan.size(); ++i) {
        // Looked at between files, so one under way is finished. Stopping at i = 4 of 10 leaves 6
        // not started, the current one included.
        if (cancel != nullptr && cancel->load()) {
            report.notStarted = plan.size() - i;
            break;
        }
        const ExtractionItem& item = plan[i];
        if (item.entry >= entries.size()) {
            report.failures.push_back({"", "the tree names an entry the archives do not hold"});
            continue;
        }
        const ArchiveEntry& entry = entries[item.entry];
        if (progress)
            progress(i, plan.size(), entry.path);
        bool replacing = false;
        if (overwrite && !destination.empty()) {
            const std::string name = relativeName(entry, item.basePath, item.keepFolders);
            std::string target = destination + name;
            std::error_code ec;
            // No question is asked for a name that extractEntry will refuse, nor for a file this
            // run has already dealt with, as when two folders hold files of the same name and
            // folders are not kept.
            if (unsafeReason(name).empty() && !writtenHere.contains(target) &&
                std::filesystem::exists(
                    std::filesystem::symlink_status(platform::fsPath(target), ec))) {
                const OverwriteAnswer answer = overwrite(target);
                if (answer == OverwriteAnswer::Cancel) {
                    report.notStarted = plan.size() - i;
                    break;
                }
                if (answer == OverwriteAnswer::Skip) {
                    ++report.skipped;
                    // The target is not remembered after a skip, so a later entry with the same
                    // target is asked about again.
                    continue;
                }
                replacing = true;
            }
            writtenHere.insert(std::move(target));
        }
        std::uint64_t written = 0;
        Status status = extractEntry(entry, destination, item.basePath, item.keepFolders, &written);
        report.bytes += written;
        if (!status) {
            ExtractionFailure failure{entry.path, status.message()};
            const std::size_t held = ArchiveSet::seekEntry(entry).size();
            // A short entry whose full size was still written was filled up with zeros. The old
            // file is gone then, so it counts as replaced although the entry is listed as a
            // failure.
            if (held < entry.size && written == entry.size) {
                failure.zeroFilled = true;
                failure.held = held;
                failure.size = entry.size;
                report.replaced += replacing;
            }
            report.failures.push_back(std::move(failure));
        } else if (replacing) {
            ++report.replaced;
        }
    }
    return report;
}

ExtractionReport extractFolder(const ArchiveSet& archives, const ArchiveTree& tree, TreeItem folder,
                               const std::string& destination, const ExtractionProgress& progress) {
    // kTreeRoot takes in the whole tree, with an empty base path.
    const TreeItem items[] = {folder};
    return extractPlan(archives, planExtraction(tree, items), destination, progress);
}

}  // namespace vestrel
