/*
 * Reports how a batch export went, as plain text or as one JSON object per line, and turns the
 * outcome into an exit status. Both forms give kExitFailed if a model failed or an archive was
 * damaged, even when other models were written.
 */
#include "cli/BatchOutput.h"

#include <charconv>
#include <cstdio>
#include <map>

#include "cli/Arguments.h"
#include "cli/JsonOutput.h"
#include "util/TextFormat.h"

namespace vestrel::cli {

// Adds a plain "s" for every count but one: "1 model", "0 models". Nouns with another plural do
// not fit.
std::string counted(std::size_t n, const std::string& noun) {
    return std::to_string(n) + " " + noun + (n == 1 ? "" : "s");
}

bool parseJobs(const std::string& text, unsigned& jobs) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, jobs);
    // The whole text must be a number: "8x" stops before end, "" and "-1" do not parse, and "0" is
    // refused by the last test. jobs may already be overwritten when false is returned.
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

int reportBatchJson(const BatchPlan& plan, const BatchReport& result, std::size_t damaged,
                    const std::string& destination, std::string_view extension) {
    // Points to the messages inside result, which outlives the map. If a path failed twice,
    // emplace keeps the first message.
    std::map<std::string, const std::string*> failed;
    for (const BatchNote& f : result.failures) failed.emplace(f.path, &f.message);
    for (const BatchNote& note : plan.notes)
        printJsonLine({{"path", note.path}, {"note", note.message}});
    // An empty destination stays empty, so that the output path is relative and does not start at
    // "/".
    const std::string base =
        destination.empty() || destination.back() == '/' ? destination : destination + '/';
    for (const BatchModel& model : plan.models) {
        // folder and name are joined without a separator, so a folder that is not empty has to end
        // in one.
        nlohmann::json line = {
            {"path", model.path},
            {"output", base + model.folder + model.name + std::string(extension)}};
        auto it = failed.find(model.path);
        line["ok"] = it == failed.end();
        if (it != failed.end())
            line["error"] = *it->second;
        printJsonLine(line);
    }
    printJsonLine({{"summary",
                    {{"models", plan.models.size()},
                     {"written", result.written},
                     {"failed", result.failures.size()},
                     {"damaged_archives", damaged}}}});
    std::fflush(stdout);
    return result.failures.empty() && damaged == 0 ? kExitOk : kExitFailed;
}

}  // namespace vestrel::cli
