#include "model/ArchiveCheck.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "change/ArchiveChanges.h"
#include "model/DdsImage.h"
#include "model/TriModel.h"
#include "util/TextFormat.h"

namespace vestrel {

namespace {

// Why the entry cannot be read as what its name says; empty when it can.
std::string entryProblem(const ArchiveEntry& entry) {
    bool complete = true;
    const ByteSpan bytes = ArchiveSet::entryBytes(entry, &complete);
    if (!complete)
        return formatC("cut short: the archive holds %zu of its %u bytes", bytes.size(),
                       entry.size);
    if (entry.path.ends_with(".tri")) {
        TriModel model;
        // The reader's own reason may say so already ("not a model: version 0.0").
        if (Status s = model.readStream(bytes); !s)
            return s.message().starts_with("not a model") ? s.message()
                                                          : "not a model: " + s.message();
    } else if (entry.path.ends_with(".dds")) {
        std::vector<DdsImage> levels;
        const Status read = readDdsLevels(bytes, levels);
        if (levels.empty())
            return "not a texture: " + read.message();
        // What keeps the viewer's decoder from showing it, without decoding.
        const DdsImage& image = levels.front();
        const std::size_t need = ddsLevelSize(image.format, image.width, image.height);
        if (image.level0.size() < need)
            return formatC("not a texture: its pixels do not cover %u x %u", image.width,
                           image.height);
        // The window makes a texture of every level the file declares.
        if (!read)
            return "not a texture: " + read.message();
    }
    return {};
}

}  // namespace

CheckReport checkArchives(const ArchiveSet& archives, unsigned jobs) {
    CheckReport report;
    report.archives = archives.streams().size();
    report.entries = archives.entries().size();

    const std::vector<ArchiveEntry>& entries = archives.entries();
    std::vector<std::string> reasons(entries.size());
    std::atomic<std::size_t> next{0};
    auto worker = [&] {
        for (std::size_t i; (i = next++) < entries.size();) reasons[i] = entryProblem(entries[i]);
    };
    const unsigned threads =
        unsigned(std::max<std::size_t>(1, std::min<std::size_t>(jobs, entries.size())));
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t) pool.emplace_back(worker);
    worker();
    for (std::thread& t : pool) t.join();

    // Entries come archive by archive, in the set's order of archives.
    std::size_t i = 0;
    for (const auto& archive : archives.streams()) {
        if (std::string why = archiveDamage(*archive); !why.empty())
            report.problems.push_back({archive->path(), {}, -1, why});
        for (; i < entries.size() && entries[i].stream == archive.get(); ++i) {
            if (!reasons[i].empty())
                report.problems.push_back(
                    {archive->path(), entries[i].path, std::int64_t(i), std::move(reasons[i])});
        }
    }
    return report;
}

}  // namespace vestrel
