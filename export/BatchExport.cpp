/*
 * Plans and runs the export of a whole set of archives. planBatch turns entries into output
 * folders and names and settles clashes in entry order; runBatch makes the folders, then lets
 * workers draw plan positions from a shared counter, load each model and pass it to a writer.
 * Results go into the slot of their plan position, so the report keeps entry order whichever
 * worker finishes first. A plan holds indices into the archive set, so it must be run with the set
 * it was made from.
 */
#include "export/BatchExport.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

#include "util/Platform.h"

namespace vestrel {

namespace {

constexpr std::string_view kModelExtension = ".tri";

// One component of an archive path as a file or folder name that stays
// where it is put: control characters become '_', ".." becomes "_".
std::string safeComponent(std::string component, bool& changed) {
    for (char& c : component) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed and would be
        // replaced as control characters, spoiling UTF-8 names.
        if (static_cast<unsigned char>(c) < 0x20) {
            c = '_';
            changed = true;
        }
    }
    if (component == "..") {
        component = "_";
        changed = true;
    }
    return component;
}

// The output folder and name of an archive path; empty and "." components
// are dropped, as they name no folder.
BatchModel modelOf(const std::string& path, bool& changed) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        // With no slash left, min turns npos into the path's length, so the last part is taken and
        // the loop ends. a//../ship.tri gives the parts a, _ and ship.tri.
        std::size_t slash = std::min(path.find('/', start), path.size());
        std::string part = path.substr(start, slash - start);
        if (part.empty() || part == ".")
            changed = true;
        else
            parts.push_back(safeComponent(std::move(part), changed));
        start = slash + 1;
    }
    BatchModel model{path, "", "_"};
    if (parts.empty())
        return model;
    // The path must end in .tri, which planBatch checks first; on a shorter part the unsigned
    // length would wrap. The names .tri and ..tri leave "" and ".", which the next test replaces.
    model.name = parts.back().substr(0, parts.back().size() - kModelExtension.size());
    if (model.name.empty() || model.name == ".") {
        model.name = "_";
        changed = true;
    }
    parts.pop_back();
    for (const std::string& part : parts) model.folder += part + "/";
    return model;
}

// What a worker leaves for the report. The reason is read only when written is false.
struct Outcome {
    bool written = false;
    std::string reason;
};

Outcome exportOne(const ArchiveEntry& entry, const BatchModel& target, const BatchWriter& write,
                  const std::string& destination) {
    // A model that cannot be allocated fails alone; nothing is thrown past here.
    try {
        // The model lives for this call only, so each worker holds at most one loaded model at a
        // time.
        TriModel model;
        if (Status loaded = model.readEntry(entry); !loaded)
            return {false, "not loaded: " + loaded.message()};
        Status s = write(model, target.name, destination + target.folder);
        return {s.ok(), s.message()};
    } catch (const std::exception& e) {
        return {false, std::string("not exported: ") + e.what()};
    }
}

// Every folder is made before the workers start, so no two of them race to
// create the same one.
std::map<std::string, std::string> makeFolders(const BatchPlan& plan,
                                               const std::string& destination) {
    std::map<std::string, std::string> failed;
    std::set<std::string> folders;
    for (const BatchModel& model : plan.models) folders.insert(model.folder);
    for (const std::string& folder : folders) {
        std::error_code ec;
        std::filesystem::create_directories(platform::fsPath(destination + folder), ec);
        // Success is judged by the folder being there, because create_directories also returns
        // false for one that already existed. The key is the relative folder, as the workers look
        // it up.
        if (!std::filesystem::is_directory(platform::fsPath(destination + folder), ec))
            failed[folder] = "cannot create the folder " + destination + folder;
    }
    return failed;
}

}  // namespace

BatchPlan planBatch(const ArchiveSet& archives, std::string_view extension) {
    BatchPlan plan;
    std::set<std::string> outputs;
    const std::vector<ArchiveEntry>& entries = archives.entries();
    for (std::uint32_t i = 0; i < entries.size(); ++i) {
        const std::string& path = entries[i].path;
        if (!path.ends_with(kModelExtension))
            continue;
        bool changed = false;
        BatchModel model = modelOf(path, changed);
        const std::string output = model.folder + model.name + std::string(extension);
        // Clashes can also come from the safe names: a/../x.tri and a/_/x.tri both go to a/_/x.
        // Testing this before the note on changed names gives a skipped entry one note, not two.
        if (!outputs.insert(output).second) {
            plan.notes.push_back({path, "skipped: an earlier entry is written as " + output});
            continue;
        }
        if (changed)
            plan.notes.push_back({path, "not a safe path; written as " + output});
        // Both vectors grow together; runBatch pairs them by position.
        plan.entries.push_back(i);
        plan.models.push_back(std::move(model));
    }
    return plan;
}

BatchReport runBatch(const ArchiveSet& archives, const BatchPlan& plan, const ExportFormat& format,
                     float scale, const std::string& destination, unsigned jobs,
                     const BatchProgress& progress) {
    // Capturing references is enough, since the overload called below joins its threads before it
    // returns.
    auto makeWriter = [&format, &archives, scale]() -> BatchWriter {
        return [&format, &archives, scale](const TriModel& model, const std::string& name,
                                           const std::string& folder) {
            static const TextureSlots noSlots;
            return format.write(model, scale, name, folder, noSlots, archives);
        };
    };
    return runBatch(archives, plan, makeWriter, destination, jobs, progress);
}

BatchReport runBatch(const ArchiveSet& archives, const BatchPlan& plan,
                     const BatchWriterFactory& makeWriter, const std::string& destination,
                     unsigned jobs, const BatchProgress& progress) {
    const std::size_t total = plan.models.size();
    const std::string root =
        destination.empty() || destination.back() == '/' ? destination : destination + '/';
    const std::map<std::string, std::string> folderFailures = makeFolders(plan, root);
    std::vector<Outcome> outcomes(total);
    std::atomic<std::size_t> next{0};
    std::size_t done = 0;
    std::mutex progressLock;
    auto work = [&] {
        // A position is drawn before the writer is made, so a worker that finds nothing left never
        // asks for one.
        std::size_t i = next++;
        if (i >= total)
            return;
        const BatchWriter write = makeWriter();
        for (; i < total; i = next++) {
            const BatchModel& target = plan.models[i];
            auto folderFailure = folderFailures.find(target.folder);
            // This needs no lock: position i belongs to this worker alone, outcomes keeps its size
            // and folderFailures is only read.
            outcomes[i] = folderFailure != folderFailures.end()
                              ? Outcome{false, folderFailure->second}
                              : exportOne(archives.entries()[plan.entries[i]], target, write, root);
            // Counting and reporting under one lock makes done rise by exactly one from call to
            // call.
            std::lock_guard<std::mutex> hold(progressLock);
            ++done;
            if (progress)
                progress(done, total, target.path);
        }
    };
    // Zero jobs still give one worker, and 8 jobs for 3 models give 3. The inner max keeps the
    // upper bound from falling below 1 for an empty plan, which clamp does not allow.
    const std::size_t workers = std::clamp<std::size_t>(jobs, 1, std::max<std::size_t>(total, 1));
    std::vector<std::thread> threads;
    try {
        // Counting starts at 1 because the calling thread is a worker too; its own work() call
        // finishes the batch even if no thread could be started.
        for (std::size_t w = 1; w < workers; ++w) threads.emplace_back(work);
    } catch (const std::system_error&) {
        // Fewer threads than asked for: those that started share the work.
    }
    work();
    for (std::thread& t : threads) t.join();

    BatchReport report;
    for (std::size_t i = 0; i < total; ++i) {
        if (outcomes[i].written)
            ++report.written;
        else
            report.failures.push_back({plan.models[i].path, outcomes[i].reason});
    }
    return report;
}

}  // namespace vestrel
