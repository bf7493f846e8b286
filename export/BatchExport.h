#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/ArchiveSet.h"
#include "export/ExportFormat.h"
#include "model/TriModel.h"
#include "util/Status.h"

namespace vestrel {

struct BatchModel {
    std::string path;    // the entry's archive path
    std::string folder;  // relative output folder, "" or ending with '/'
    std::string name;    // output base name, without extension
};

struct BatchNote {
    std::string path;     // the entry's archive path
    std::string message;  // what happened to it
};

// The .tri entries of the archives and where each one goes, in entry order.
// An archive path that would leave the destination (an empty, "." or ".."
// component) is written under a safe form of itself, with a note; an entry
// whose output is that of an earlier entry (the same path in two archives)
// is skipped, with a note, since the game reads the first one.
struct BatchPlan {
    std::vector<std::uint32_t> entries;  // indices into the archive set
    std::vector<BatchModel> models;      // one per entry above
    std::vector<BatchNote> notes;
};
// extension: of each model's main output file (".obj", ".png").
BatchPlan planBatch(const ArchiveSet& archives, std::string_view extension);
inline BatchPlan planBatch(const ArchiveSet& archives, const ExportFormat& format) {
    return planBatch(archives, format.extension);
}

struct BatchReport {
    std::size_t written = 0;
    std::vector<BatchNote> failures;  // in entry order
};

// Called after each model, from whichever worker finished it, one call at a
// time: models done so far, models in all, the model's archive path.
using BatchProgress = std::function<void(std::size_t done, std::size_t total, const std::string&)>;

// Writes one loaded model as name in folder (which exists).
using BatchWriter = std::function<Status(const TriModel& model, const std::string& name,
                                         const std::string& folder)>;
// Each worker thread asks for its own writer once, on that thread, before
// its first model (a writer may hold what only one thread may use).
using BatchWriterFactory = std::function<BatchWriter()>;

// Writes every planned model under destination (the models' folders are
// created) with jobs worker threads that read the archives side by side. A
// model that fails is reported with its reason and the others go on.
BatchReport runBatch(const ArchiveSet& archives, const BatchPlan& plan,
                     const BatchWriterFactory& makeWriter, const std::string& destination,
                     unsigned jobs, const BatchProgress& progress = {});
// ... in one of the export formats, each model with its own texture names.
BatchReport runBatch(const ArchiveSet& archives, const BatchPlan& plan, const ExportFormat& format,
                     float scale, const std::string& destination, unsigned jobs,
                     const BatchProgress& progress = {});

}  // namespace vestrel
