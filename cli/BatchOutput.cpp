#include "cli/BatchOutput.h"

#include <charconv>
#include <cstdio>

#include "cli/Arguments.h"
#include "util/TextFormat.h"

namespace vestrel::cli {

bool parseJobs(const std::string& text, unsigned& jobs) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, jobs);
    return ec == std::errc() && ptr == end && jobs >= 1;
}

int reportBatch(const BatchPlan& plan, const BatchReport& result, std::size_t damaged,
                std::string summary) {
    for (const BatchNote& note : plan.notes) report(note.path + ": " + note.message);
    for (const BatchNote& failure : result.failures) report(failure.path + ": " + failure.message);
    if (!result.failures.empty())
        summary += formatC("; %zu failed", result.failures.size());
    std::fprintf(stderr, "%s\n", summary.c_str());
    return result.failures.empty() && damaged == 0 ? kExitOk : kExitFailed;
}

}  // namespace vestrel::cli
