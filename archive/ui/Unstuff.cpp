// "&Unstuff..." and "Extract to...": the main window's extraction commands.
#include <algorithm>

#include "app/MainDialog.h"
#include "app/Prompts.h"
#include "app/StatusLine.h"
#include "archive/ui/ProgressDialog.h"
#include "resources/ResourceIds.h"
#include "util/TextFormat.h"

namespace vestrel {

namespace {

constexpr std::size_t kListedFailures = 5;

}  // namespace

std::string unstuffOutcome(const ExtractionReport& report, const std::string& destination) {
    const std::size_t written = report.files - std::min(report.files, report.failures.size());
    std::string text = "Unstuffed " + groupDigits(written) + (written == 1 ? " file" : " files") +
                       " to " + destination;
    if (!report.failures.empty())
        text += "; " + groupDigits(report.failures.size()) + " could not be written";
    return text;
}

std::string unstuffMessage(const ExtractionReport& report, const std::string& destination) {
    std::string text = "Unstuffed done";
    if (!destination.empty()) {
        text += formatC("\n\n%zu of %zu files written to ", report.written(), report.files) +
                destination + ".";
        if (report.notStarted > 0)
            text += formatC("\nCancelled: %zu files not written.", report.notStarted);
    }
    if (report.failures.empty())
        return text;
    std::size_t files = std::max(report.files, report.failures.size());
    text += formatC("\n\n%zu of %zu files could not be written:", report.failures.size(), files);
    for (std::size_t i = 0; i < report.failures.size() && i < kListedFailures; ++i) {
        const ExtractionFailure& f = report.failures[i];
        text += "\n" + f.path + (f.reason.empty() ? "" : " (" + f.reason + ")");
    }
    if (report.failures.size() > kListedFailures)
        text += "\n...";
    return text;
}

// Every selected item in one run. The closing box says how many files were
// written where whenever more than one item was chosen or the run was
// cancelled; for one item it stays as it always was.
std::intptr_t MainDialog::onUnstuff(const Message&) {
    const std::vector<TreeItem> selected = treeSelectedItems(res::kTree);
    ExtractionReport report;
    std::string summaryDestination;
    if (auto destination =
            browseForFolder(this, "Select folder. The files will be unstuffed there:")) {
        if (!selected.empty())
            report = unstuffItems(selected, *destination);
        if (selected.size() > 1 || report.notStarted > 0)
            summaryDestination = *destination;
        if (report.files > 0)
            reportOutcome(unstuffOutcome(report, *destination));
    }
    bool complete = report.failures.empty() && report.notStarted == 0;
    messageBox(this, unstuffMessage(report, summaryDestination), "Information",
               complete ? MessageIcon::Information : MessageIcon::Warning);
    return 0;
}

// One file is written at once, flat; anything more by the progress dialog's
// worker: files flat, folders with their structure from the folder down.
ExtractionReport MainDialog::unstuffItems(const std::vector<TreeItem>& items,
                                          const std::string& destination) {
    std::vector<ExtractionItem> plan = planExtraction(shownTree(), items);
    if (items.size() == 1 && !shownTree().isFolder(items[0]))
        return extractPlan(archives, plan, destination);
    ProgressDialog progress(archives, std::move(plan), destination);
    progress.runModal(res::kProgressDialog, this);
    return progress.report();
}

}  // namespace vestrel
