#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "export/BatchExport.h"

namespace vestrel::cli {

// "1 file", "2 files": a count and its noun, for summary lines.
std::string counted(std::size_t n, const std::string& noun);

// --jobs: a whole number of 1 or more.
bool parseJobs(const std::string& text, unsigned& jobs);

// The end of a batch command: each note and failure on stderr, then the
// summary ("exported 3 of 3 models as obj"), with "; N failed" when any did.
// Gives the exit status: 1 when a model failed or an archive was damaged
// (its lost models are not even listed).
int reportBatch(const BatchPlan& plan, const BatchReport& result, std::size_t damaged,
                std::string summary);

// The same for --json, on stdout: one object per model and line in entry
// order, {"path", "output", "ok"} with "error" when it failed, one
// {"path", "note"} per note, then {"summary": {"models", "written",
// "failed", "damaged_archives"}}. destination as given to runBatch;
// extension of each model's main output file.
int reportBatchJson(const BatchPlan& plan, const BatchReport& result, std::size_t damaged,
                    const std::string& destination, std::string_view extension);

}  // namespace vestrel::cli
